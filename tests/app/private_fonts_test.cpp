/*
 * Checks that loading the program's fonts from a folder counts only usable files, whether the
 * others are absent or damaged.
 */
#include "app/private_fonts.h"

#include "support/temp_dir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <filesystem>

namespace kx {
namespace {

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(PrivateFonts, MissingAndBrokenFilesAreSkipped) {
    if (!QFile::exists(kSystemFont))
        GTEST_SKIP() << "no DejaVu font to stand in for a program font";
    test::TempDir folder;
    std::filesystem::create_directory(folder / "Font");
    {
        // The Font folder exists but is still empty, so every expected file is missing.
        PrivateFonts none(QString::fromStdString(folder.Path()));
        EXPECT_EQ(none.LoadedCount(), 0);
    }
    std::filesystem::copy_file(kSystemFont, folder / "Font/Halberon-Regular.otf");
    QFile broken(QString::fromStdString(folder / "Font/NotoSansThai-Regular.ttf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();

    PrivateFonts fonts(QString::fromStdString(folder.Path()));
    EXPECT_EQ(fonts.LoadedCount(), 1);
    // The family comes from the font's contents, not from its file name: the copy is named
    // Halberon but reports DejaVu Sans.
    EXPECT_EQ(fonts.Families(), QStringList{"DejaVu Sans"});
}

} // namespace
} // namespace kx
