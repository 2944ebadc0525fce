// The standard file dialogs: the program's dark palette, one filter label,
// and an owner closed while the dialog runs.
#include "ui_test_support.h"

#include "support/modal_wait.h"
#include "ui/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kx::ui::test {
namespace {

struct TempDirForDialogs {
    QString Path() const { return dir.path(); }
    QTemporaryDir dir;
};

TEST(FileDialog, DrawnDarkWithTheGivenFilterAndCancelledWithItsOwner) {
    const QPalette before = QApplication::palette();
    ApplyProgramPalette();
    auto* owner = new QWidget;
    owner->show();
    bool dark = false;
    QStringList filters;
    kx::test::WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
        dark = dialog->palette().color(QPalette::Window).lightness() < 64 &&
               dialog->palette().color(QPalette::WindowText).lightness() > 192;
        filters = dialog->nameFilters();
        delete owner; // the window that asked goes away meanwhile
    });
    EXPECT_EQ(PickFile(owner, FileDialogMode::Open, QStringLiteral("Profile Files(*.json)")),
              QString());
    EXPECT_TRUE(dark);
    EXPECT_EQ(filters, QStringList{QStringLiteral("Profile Files(*.json)")});
    QApplication::setPalette(before);
}

// A name typed into the save dialog without an extension gets the filter's;
// one with an extension keeps it.
TEST(FileDialog, ASavedNameGetsTheFiltersExtension) {
    TempDirForDialogs folder;
    const struct {
        const char* filter;
        const char* typed;
        const char* saved;
    } cases[] = {
        {"Profile Files(*.json)", "fpsaim", "fpsaim.json"},
        {"Shoot Files(*.shoot)", "gun1", "gun1.shoot"},
        {"Macro Files(*.mac)", "mymacro", "mymacro.mac"},
        {"Macro Files(*.mac)", "kept.mac", "kept.mac"},
    };
    for (const auto& c : cases) {
        kx::test::WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(folder.Path());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClicks(name, QString::fromLatin1(c.typed));
            QTest::keyClick(name, Qt::Key_Return);
        });
        const QString file = PickFile(nullptr, FileDialogMode::Save, QString::fromLatin1(c.filter));
        EXPECT_EQ(QFileInfo(file).fileName(), QString::fromLatin1(c.saved)) << c.typed;
    }
}

} // namespace
} // namespace kx::ui::test
