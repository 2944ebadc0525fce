// Attribute values and drawing: colours, rectangles, image strings, the image
// cache, plain, nine-patch, SVG and tinted drawing.
#include "ui/ui_attr.h"
#include "ui_test_support.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kx::ui::test {
namespace {

// Eight hex digits carry alpha first, six get an opaque FF in front, and bare digits are read as
// decimal: 4278190335 is 0xFF000000 + 255, so 0xFF0000FF. A failed parse returns 0, the same value
// as the valid "#00000000", so only the ok flag tells the two apart.
TEST(Attributes, Colours) {
    struct Case {
        const char* text;
        quint32 value;
        bool ok;
    } cases[] = {
        {"#FF102030", 0xFF102030, true},
        {"0xFF102030", 0xFF102030, true},
        {"0X80FFFFFF", 0x80FFFFFF, true},
        {"#102030", 0xFF102030, true},
        {"#00000000", 0, true},
        {"4278190335", 0xFF0000FF, true},
        {"#GG0000", 0, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        // Starts as false, so a parser that forgot to set it on success would fail the valid rows.
        bool ok = false;
        EXPECT_EQ(attr::ParseColor(QString::fromLatin1(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(Attributes, RectsSizesAndLists) {
    // The four numbers are edges, not a size: left 10, top 20, right 50, bottom 30 give width 50 -
    // 10 = 40 and height 30 - 20 = 10.
    EXPECT_EQ(attr::ParseRect(QStringLiteral("10,20,50,30")), QRect(10, 20, 40, 10));
    EXPECT_EQ(attr::ParseMargins(QStringLiteral("1, 2,3 ,4")), QMargins(1, 2, 3, 4));
    // Margins that are left out count as 0, and a lone number goes to the left side.
    EXPECT_EQ(attr::ParseMargins(QStringLiteral("5")), QMargins(5, 0, 0, 0));
    EXPECT_EQ(attr::ParseSize(QStringLiteral("800,572")), QSize(800, 572));
    // Mixes both quote styles and a double gap between attributes, because either may occur in one
    // string.
    const attr::AttributeList list =
        attr::ParseAttributeList(QStringLiteral("text=\"a b\" height='30'  bkcolor=\"#FF000000\""));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], std::make_pair(QStringLiteral("text"), QStringLiteral("a b")));
    EXPECT_EQ(list[1], std::make_pair(QStringLiteral("height"), QStringLiteral("30")));
    // A value without quotes yields no entry at all, not a name with an empty value.
    EXPECT_TRUE(attr::ParseAttributeList(QStringLiteral("broken=")).isEmpty());
    // The second argument is the fallback for each axis. Here both axes are named, so neither Left
    // nor Top survives; "right" below names only the horizontal one and Top stays.
    EXPECT_EQ(attr::ParseAlign(QStringLiteral("center,vcenter"), Qt::AlignLeft | Qt::AlignTop),
              Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(attr::ParseAlign(QStringLiteral("right"), Qt::AlignLeft | Qt::AlignTop),
              Qt::AlignRight | Qt::AlignTop);
}

TEST(Attributes, ImageStrings) {
    // Text without name='value' pairs is taken whole as the file name. The backslash survives at
    // this stage; turning it into a slash is the job of path resolution.
    const attr::ImageSpec plain = attr::ParseImage(QStringLiteral("common\\btn.png"));
    EXPECT_EQ(plain.file, QStringLiteral("common\\btn.png"));
    EXPECT_FALSE(plain.hasCorner);
    const attr::ImageSpec full = attr::ParseImage(QStringLiteral(
        "file='a.png' source='0,0,20,10' corner='2,3,4,5' dest='1,1,9,9' fade='128'"));
    EXPECT_EQ(full.file, QStringLiteral("a.png"));
    EXPECT_EQ(full.source, QRect(0, 0, 20, 10));
    // The corner holds four widths and is kept as written, whereas source and dest are edges: dest
    // '1,1,9,9' becomes an 8 by 8 rectangle at (1,1).
    EXPECT_EQ(full.corner, QMargins(2, 3, 4, 5));
    EXPECT_TRUE(full.hasCorner);
    EXPECT_EQ(full.dest, QRect(1, 1, 8, 8));
    EXPECT_EQ(full.fade, 128);
    EXPECT_FALSE(attr::ParseImage(QString()).valid());
}

// A skin folder with generated images.
struct TempSkin {
    // Writes real files because the engine loads images by path through the resource context. The
    // members are already built when this body runs, so the folder exists before its path is
    // handed over.
    TempSkin() {
        ctx.SetResourcePath(dir.path());
        // 9x9: red 3-pixel border, blue centre.
        QImage patch(9, 9, QImage::Format_ARGB32);
        patch.fill(Qt::red);
        for (int y = 3; y < 6; ++y)
            for (int x = 3; x < 6; ++x)
                patch.setPixel(x, y, qRgb(0, 0, 255));
        patch.save(dir.filePath(QStringLiteral("patch.png")));
        QFile svg(dir.filePath(QStringLiteral("green.svg")));
        svg.open(QIODevice::WriteOnly);
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                  "<rect width='10' height='10' fill='#00ff00'/></svg>");
        // Closed before any drawing, so the buffered text is on disk when the engine reads the
        // file.
        svg.close();
        QImage mask(4, 4, QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        // A single opaque pixel on a transparent image lets a test tell the tinted shape from its
        // surroundings.
        mask.setPixel(0, 0, qRgba(255, 255, 255, 255));
        mask.save(dir.filePath(QStringLiteral("mask.png")));
        pm.Init(&host);
    }
    // The canvas starts black, so a pixel that nothing painted reads as black. The engine's result
    // goes into drawn, which each call overwrites; check it before the next Draw.
    QImage Draw(const QString& image, QSize size = QSize(30, 30)) {
        QImage out(size, QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        drawn = CRenderEngine::DrawImage(p, &pm, out.rect(), image);
        return out;
    }
    // The member order matters: members are destroyed in reverse, so pm goes before the host and
    // context it points to, and the folder is removed last.
    QTemporaryDir dir;
    CResourceContext ctx;
    QWidget host;
    CPaintManagerUI pm{&ctx};
    bool drawn = false;
};

// Stretching 9 pixels to 30 widens the red border from 3 to 10, so (5,5) maps back to about pixel
// 1.5 and is red. With fixed corners the border stays 3 wide and the centre covers 3 to 26, which
// makes (5,5) blue and leaves (28,28) in the red corner.
TEST(Drawing, NinePatchKeepsCornersWhereStretchingDoesNot) {
    TempSkin skin;
    const QImage stretched = skin.Draw(QStringLiteral("patch.png"));
    ASSERT_TRUE(skin.drawn);
    const QImage patched = skin.Draw(QStringLiteral("file='patch.png' corner='3,3,3,3'"));
    ASSERT_TRUE(skin.drawn);
    // Pixel (5,5): inside the stretched corner, but in the nine-patch centre.
    EXPECT_EQ(QColor(stretched.pixel(5, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(patched.pixel(5, 5)), QColor(Qt::blue));
    EXPECT_EQ(QColor(patched.pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(patched.pixel(28, 28)), QColor(Qt::red));
    EXPECT_EQ(QColor(patched.pixel(15, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(patched.pixel(15, 15)), QColor(Qt::blue));
}

TEST(Drawing, SourceRectanglePicksPartOfTheImage) {
    TempSkin skin;
    // Edges 3 to 6 select just the 3 by 3 blue centre. Testing opposite corners of the output
    // shows that no red from outside the source rectangle bleeds in.
    const QImage centre = skin.Draw(QStringLiteral("file='patch.png' source='3,3,6,6'"));
    ASSERT_TRUE(skin.drawn);
    EXPECT_EQ(QColor(centre.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(centre.pixel(29, 29)), QColor(Qt::blue));
}

TEST(Drawing, SvgAndMissingFiles) {
    TempSkin skin;
    const QImage svg = skin.Draw(QStringLiteral("green.svg"));
    EXPECT_TRUE(skin.drawn);
    EXPECT_EQ(QColor(svg.pixel(15, 15)), QColor(Qt::green));
    // A missing file must be reported as not drawn and leave the canvas untouched; the cache
    // answers with null instead of an empty entry.
    const QImage none = skin.Draw(QStringLiteral("missing.png"));
    EXPECT_FALSE(skin.drawn);
    EXPECT_EQ(QColor(none.pixel(15, 15)), QColor(Qt::black));
    EXPECT_EQ(skin.ctx.Images().Get(skin.ctx.ResolveImage(QStringLiteral("missing.png"))), nullptr);
    // The size comes from the width and height in the SVG itself, not from the 30 by 30 area it
    // was drawn into.
    EXPECT_EQ(CRenderEngine::ImageSize(&skin.pm, QStringLiteral("green.svg")), QSize(10, 10));
}

// Comparing entry pointers shows that the second lookup returns the same entry. The two draws
// differ only in their corner attribute, yet the size stays 1, so the cache goes by file and not
// by the whole image string.
TEST(Drawing, CacheDecodesEachFileOnce) {
    TempSkin skin;
    const QString path = skin.ctx.ResolveImage(QStringLiteral("patch.png"));
    const CImageCache::Entry* first = skin.ctx.Images().Get(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(skin.ctx.Images().Get(path), first);
    skin.Draw(QStringLiteral("patch.png"));
    skin.Draw(QStringLiteral("file='patch.png' corner='3,3,3,3'"));
    EXPECT_EQ(skin.ctx.Images().Size(), 1);
}

TEST(Drawing, TintKeepsTheShapeAndTakesTheColour) {
    TempSkin skin;
    struct Case {
        QColor colour;
        int alpha;
        QColor expected; // on black
    };
    // On black, the result is colour times alpha / 255: 200 * 128 / 255 is about 100 and 100 * 128
    // / 255 about 50. Rounding on the way explains the tolerance of 1 in the checks.
    const Case cases[] = {
        {QColor(255, 128, 0), 255, QColor(255, 128, 0)},
        {QColor(200, 100, 0), 128, QColor(100, 50, 0)},
        {QColor(0, 0, 255), 0, QColor(Qt::black)},
        {QColor(10, 20, 30), 255, QColor(10, 20, 30)}, // the same shape again: no stale tint
    };
    for (const Case& c : cases) {
        QImage out(8, 8, QImage::Format_ARGB32);
        out.fill(Qt::black);
        {
            // The inner scope ends the painter before the pixels are read. The target is 4 by 4
            // like the mask, so mask pixels map one to one: (0,0) takes the tint and (2,2) stays
            // transparent.
            QPainter p(&out);
            ASSERT_TRUE(CRenderEngine::DrawTintedImage(p, &skin.pm, QRect(0, 0, 4, 4),
                                                       QStringLiteral("mask.png"), c.colour,
                                                       c.alpha));
        }
        const QColor got(out.pixel(0, 0));
        EXPECT_NEAR(got.red(), c.expected.red(), 1) << c.colour.name().toStdString();
        EXPECT_NEAR(got.green(), c.expected.green(), 1) << c.colour.name().toStdString();
        EXPECT_NEAR(got.blue(), c.expected.blue(), 1) << c.colour.name().toStdString();
        EXPECT_EQ(QColor(out.pixel(2, 2)), QColor(Qt::black)) << "transparent parts stay so";
    }
}

} // namespace
} // namespace kx::ui::test
