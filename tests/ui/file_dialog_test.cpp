// The standard file dialogs: the program's dark palette, one filter label,
// and an owner closed while the dialog runs.
#include "ui_test_support.h"

#include "support/modal_wait.h"
#include "ui/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <gtest/gtest.h>

namespace kx::ui::test {
namespace {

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

} // namespace
} // namespace kx::ui::test
