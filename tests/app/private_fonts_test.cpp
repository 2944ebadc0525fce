#include "app/private_fonts.h"

#include "platform/app_paths.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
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
        PrivateFonts none(QString::fromStdString(folder.Path()));
        EXPECT_EQ(none.LoadedCount(), 0);
    }
    std::filesystem::copy_file(kSystemFont, folder / "Font/Halberon-Regular.otf");
    QFile broken(QString::fromStdString(folder / "Font/NotoSansThai-Regular.ttf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();

    // A second name leading to the same file registers it once.
    std::filesystem::create_symlink(folder / "Font/Halberon-Regular.otf",
                                    folder / "Font/Simplified_Chinese.ttf");

    PrivateFonts fonts(QString::fromStdString(folder.Path()));
    EXPECT_EQ(fonts.LoadedCount(), 1);
    EXPECT_EQ(fonts.Families(), QStringList{"DejaVu Sans"});
    EXPECT_EQ(fonts.InterfaceFace(), "DejaVu Sans");
}

TEST(PrivateFonts, WithoutFontsTheFallbackFaceIsUsed) {
    test::TempDir folder;
    PrivateFonts none(QString::fromStdString(folder.Path()));
    EXPECT_EQ(none.InterfaceFace("Fallback Sans"), "Fallback Sans");
}

// One character drawn in the interface face as a label draws it.
QImage Draw(const QString& face, QChar c) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    QFont font(face);
    font.setPixelSize(24);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, QString(c));
    return image;
}

// The program's own Font/ folder: the interface face and its substitutes draw
// every script of the language files. A missing glyph draws the same box (or
// nothing) for every character, so distinct characters must draw distinct,
// non-empty pictures, unlike a character no font has.
TEST(PrivateFonts, ProgramFacesDrawChineseAndThaiGlyphs) {
    const QString program = QString::fromStdString(paths::ProgramFolder().string());
    PrivateFonts fonts(program);
    ASSERT_GE(fonts.LoadedCount(), 2)
        << "Font/ in " << program.toStdString() << " lacks the faces the set-up installs";
    const QString face = fonts.InterfaceFace();
    EXPECT_TRUE(fonts.Families().join(',').contains("CJK SC"))
        << fonts.Families().join(',').toStdString();
    const QImage missing = Draw(face, QChar(0xE000)); // private use: no face has it
    const QString samples = QStringLiteral("设备灯光键盘鼠标宏确定ภษทยกAb");
    std::vector<QImage> drawn;
    for (QChar c : samples) {
        const QImage image = Draw(face, c);
        EXPECT_NE(image, missing) << "U+" << std::hex << int(c.unicode())
                                  << " draws as a missing glyph";
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                lit += qRed(image.pixel(x, y)) > 128;
        EXPECT_GT(lit, 10) << "U+" << std::hex << int(c.unicode()) << " draws nothing";
        for (const QImage& other : drawn)
            EXPECT_NE(image, other)
                << "U+" << std::hex << int(c.unicode()) << " draws like another character";
        drawn.push_back(image);
    }
}

} // namespace
} // namespace kx
