// libFuzzer entry for the settings file (INI): the installed version and the
// stored language are read from the input, as the program reads them at start.
#include "app/language_service.h"
#include "fuzz_support.h"
#include "platform/installed_version.h"
#include "ui/resource_context.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static kx::ui::CResourceContext context;
    static const QString table = QStringLiteral(KX_FUZZ_DATA_DIR "/DefaultData/Language.config");
    const std::string file = kx::fuzz::WriteInput("Kestrelix.ini", data, size).string();
    kx::InstalledVersion(file);
    kx::VersionNumberFromText(std::string(reinterpret_cast<const char*>(data), size));
    kx::LanguageService service(context, table, QString::fromStdString(file));
    const int index = service.ReadLanguageIndex();
    static const size_t entries = kx::ReadLanguageTable(table).size();
    kx::fuzz::Check(index >= 0 && static_cast<size_t>(index) < std::max<size_t>(1, entries));
    return 0;
}
