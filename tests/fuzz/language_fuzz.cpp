// libFuzzer entry for the language files. The first byte picks the reader and
// the rest is its file: 0 a language text file ("lan_en.xml"), 1 the skin's
// resource table ("res.xml"), 2 the language table ("Language.config").
#include "app/language_service.h"
#include "fuzz_support.h"
#include "ui/resource_context.h"

#include <QString>
#include <cstdint>

namespace {

QString Write(const char* name, const std::uint8_t* data, std::size_t size) {
    return QString::fromStdString(kx::fuzz::WriteInput(name, data, size).string());
}

void Texts(kx::ui::CResourceContext& context, const QString& file) {
    kx::ui::CResourceManager& r = context.Resources();
    if (!r.LoadLanguage(file))
        return;
    r.GetText(QStringLiteral("message_text_17"));
    r.HasText(QStringLiteral("app_name"));
}

void Table(kx::ui::CResourceContext& context, const QString& file) {
    kx::ui::CResourceManager& r = context.Resources();
    if (!r.LoadResource(file))
        return;
    r.GetXmlPath(QStringLiteral("XML_MAIN"));
    r.GetImagePath(QStringLiteral("logo"));
    r.GetText(QStringLiteral("app_name"));
    context.ResolveXml(QStringLiteral("XML_MAIN"));
    context.ResolveImage(QStringLiteral("logo"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static kx::ui::CResourceContext context;
    switch (data[0] % 3) {
    case 0:
        Texts(context, Write("lan.xml", data + 1, size - 1));
        break;
    case 1:
        Table(context, Write("res.xml", data + 1, size - 1));
        break;
    default:
        kx::ReadLanguageTable(Write("Language.config", data + 1, size - 1));
        break;
    }
    return 0;
}
