// libFuzzer entry for skin XML: the first byte picks the reader and the rest
// is the XML text: 0 a layout built by the dialog builder into a container of
// a window, 1 a menu. Layouts may include the shipped skin's files. One
// QApplication on the offscreen platform serves every run.
#include "fuzz_support.h"
#include "ui/kx_ui.h"

#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace {

using namespace kx::ui;

struct Skin {
    int argc = 1;
    char name[8] = "kxfuzz";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<CResourceContext> context;
    Skin() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        context = std::make_unique<CResourceContext>();
        context->SetResourcePath(QStringLiteral(KX_FUZZ_DATA_DIR "/skin"));
        context->Resources().LoadResource(QStringLiteral("res.xml"));
    }
};

Skin& Shared() {
    static Skin skin;
    return skin;
}

void Layout(const QString& xml) {
    QWidget host;
    CPaintManagerUI manager(Shared().context.get());
    manager.Init(&host);
    auto* container = new CVerticalLayoutUI;
    CDialogBuilder builder;
    builder.Create(xml, nullptr, &manager, container);
    delete container; // and every control built into it
}

void Menu(const QString& xml) {
    QWidget host;
    CPaintManagerUI manager(Shared().context.get());
    manager.Init(&host);
    auto* menu = new CMenuWnd;
    if (menu->Init(&manager, xml, QPoint(10, 10))) {
        menu->ChooseItem(QStringLiteral("exit"));
        menu->DestroyMenu();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    Shared();
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                          static_cast<qsizetype>(size - 1));
    if (!xml.trimmed().startsWith(u'<'))
        return 0; // anything else is taken as a file name
    if (data[0] % 2 == 0)
        Layout(xml);
    else
        Menu(xml);
    return 0;
}
