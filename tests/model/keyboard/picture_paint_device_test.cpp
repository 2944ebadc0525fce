// The keyboard picture keeps a frame between paints and blends only the
// lights that changed into it. What it shows must stay what drawing its
// layers one after another shows: the composition under the lights, each lit
// key's tinted light, the composition over them, the selection on top.
#include "keyboard_page_fixture.h"

#include <QColor>
#include <QPainter>
#include <QtTest/QTest>

#include <cstdio>
#include <string>

namespace kx::model::test {
namespace {

// Keys come back in the order of the panel's items, with the other controls left out, so keys[20]
// below means the twenty-first key and not item 20 of the panel.
std::vector<CDeviceKeyButtonUI*> Keys(CSelectPanelUI& panel) {
    std::vector<CDeviceKeyButtonUI*> keys;
    for (int i = 0; i < panel.GetCount(); ++i)
        if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(panel.GetItemAt(i)); key)
            keys.push_back(key);
    return keys;
}

// The layers as plain painter calls draw them, on an image like the shot.
QImage Reference(CSelectPanelUI& panel, const QImage& shot) {
    // Size, format and pixel ratio are taken from the shot, so both images round and blend alike.
    // The fill is needed because a new QImage starts with undefined pixels.
    QImage out(shot.size(), shot.format());
    out.setDevicePixelRatio(shot.devicePixelRatio());
    out.fill(Qt::black);
    QPainter p(&out);
    const QImage& under = panel.UnderComposition();
    // The source rectangle of drawImage counts the image's own pixels while the target counts
    // logical ones. At a ratio of 1.5, a panel 800 wide reads 1200 source pixels.
    const qreal r = under.devicePixelRatio();
    const QRectF whole(QPointF(0, 0), QSizeF(panel.size()));
    p.drawImage(whole, under, QRectF(0, 0, whole.width() * r, whole.height() * r));
    for (CDeviceKeyButtonUI* key : Keys(panel)) {
        if (!key->isVisible() || !key->IsLightOn())
            continue;
        // The key's light is painted from the key's own corner. Moving back by the same amount
        // keeps the offsets from adding up from key to key.
        p.translate(key->pos());
        key->PaintLight(p);
        p.translate(-key->pos());
    }
    const QImage& over = panel.OverComposition();
    if (!over.isNull())
        p.drawImage(whole, over, QRectF(0, 0, whole.width() * r, whole.height() * r));
    if (!panel.GetSelection().isEmpty()) {
        p.setPen(QColor(0x3D, 0xA5, 0xFF, 220));
        p.setBrush(QColor(0x3D, 0xA5, 0xFF, 40));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the right
        // and bottom edges are pulled in by one to stay inside the selection.
        p.drawRect(panel.GetSelection().adjusted(0, 0, -1, -1));
    }
    return out;
}

// Empty when the two are the same pixel for pixel.
std::string Difference(const QImage& shot, const QImage& reference) {
    const QImage a = shot.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.size() != b.size())
        return "sizes differ";
    // The counter rises only where pixels differ, so the text keeps the first mismatch in row
    // order while the count runs on to the total.
    int count = 0;
    char first[96] = "";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                std::snprintf(first, sizeof first, " first at %d,%d: %08x for %08x", x, y,
                              a.pixel(x, y), b.pixel(x, y));
    return count ? std::to_string(count) + " pixels differ," + first : std::string();
}

// A wave of colours across the keys, some keys dark and some dimmed, moving on each step.
void SetWave(const std::vector<CDeviceKeyButtonUI*>& keys, int step) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int n = static_cast<int>(i);
        // Neighbouring keys are 7 degrees of hue apart and a step turns them all by 23: key 3 at
        // step 2 gets 21 + 46 = 67.
        const QColor c = QColor::fromHsv((n * 7 + step * 23) % 360, 255, 255);
        // The light word holds red in the low byte, blue in the second and green in the third, so
        // pure green is 0xFF0000 and 0x00FF00 is blue.
        const std::uint32_t word = static_cast<std::uint32_t>(c.red()) |
                                   static_cast<std::uint32_t>(c.blue()) << 8 |
                                   static_cast<std::uint32_t>(c.green()) << 16;
        // The dimmed case is tested first: key 0 at step 0 gets 90 although 0 is also a multiple
        // of 11. Key 11 gets 300 there, so an alpha above 255 is compared too.
        const int alpha = (n + step) % 7 == 0 ? 90 : (n % 11 == 0 ? 300 : 255);
        keys[i]->SetLight(word, alpha, (n + step) % 5 != 0, false);
    }
}

// The two scales are independent: dpi lays the page out again, while ratio changes only the image
// the panel is painted on.
struct Case {
    int dpi;
    qreal ratio; // of the device painted on
};

class PicturePaintTest : public KeyboardPageTest {
protected:
    QImage Shot(CSelectPanelUI& panel, qreal ratio) {
        if (ratio == 1.0)
            return panel.grab().toImage();
        // At 1.5 a panel of 800 by 300 needs 1200 by 450 pixels. With the ratio set on the image,
        // the panel still paints in its logical coordinates.
        QImage image((QSizeF(panel.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        panel.render(&image);
        return image;
    }
    // The shot is taken first because the reference copies its size, format and ratio. An empty
    // difference means equal, so a failure prints the first wrong pixel.
    void ExpectAsLayered(CSelectPanelUI& panel, qreal ratio, const char* what) {
        const QImage shot = Shot(panel, ratio);
        EXPECT_EQ(Difference(shot, Reference(panel, shot)), "") << what;
    }
};

// One page runs through all the scales, and its changes pile up without a rebuild. Comparing after
// each change shows which kind of change left something stale in the kept frame.
TEST_F(PicturePaintTest, PictureShowsWhatItsLayersShow) {
    auto* panel = dynamic_cast<CSelectPanelUI*>(m_page->GetSelectPanel());
    ASSERT_TRUE(panel);
    const std::vector<CDeviceKeyButtonUI*> keys = Keys(*panel);
    // The steps below index keys up to 41, so a page that built too few must stop here.
    ASSERT_GT(keys.size(), 100u);
    m_host.show();
    for (const Case& c : {Case{96, 1.0}, Case{144, 1.0}, Case{96, 1.5}}) {
        SCOPED_TRACE("dpi " + std::to_string(c.dpi) + " ratio " + std::to_string(c.ratio));
        const QRect before = keys[0]->geometry();
        // When the DPI is already the wanted one the keys do not move, and waiting for a new
        // geometry would time out. The third case does move them, back from 144 to 96.
        const bool rescaled = m_pm.GetDPI() != c.dpi;
        m_pm.SetDPI(c.dpi);
        ASSERT_TRUE(WaitUntil([&] { return !rescaled || keys[0]->geometry() != before; }));
        // Once the picture has taken what lies beneath it, it paints from its frame.
        ASSERT_TRUE(WaitUntil([&] {
            panel->grab();
            return panel->testAttribute(Qt::WA_OpaquePaintEvent);
        }));
        for (int step = 0; step < 6; ++step) {
            SetWave(keys, step);
            panel->update();
            ExpectAsLayered(*panel, c.ratio, "wave step");
        }
        ExpectAsLayered(*panel, c.ratio, "nothing changed");
        // The nudges flip the low bit of red, the two low bits of red and the low bit of green, so
        // a channel moves by at most 3. A change this small must still reach the frame.
        for (std::uint32_t nudge : {1u, 3u, 0x010000u}) { // colours that move by little
            for (CDeviceKeyButtonUI* key : keys)
                key->SetLight(key->GetLightColor() ^ nudge, key->GetLightAlpha(), key->IsLightOn(),
                              false);
            ExpectAsLayered(*panel, c.ratio, "colours moved by little");
        }
        for (int i : {3, 40, 41})
            keys[static_cast<std::size_t>(i)]->SetLight(0x00FF00, 255, true);
        ExpectAsLayered(*panel, c.ratio, "a few keys changed");

        CDeviceKeyButtonUI* key = keys[20];
        key->SetText(QStringLiteral("WWW"));
        ExpectAsLayered(*panel, c.ratio, "a key's text changed");
        // The mouse events are sent to the host's window, so positions in the key or panel are
        // first mapped to the host.
        const QPoint middle = key->mapTo(&m_host, key->rect().center());
        QTest::mouseMove(m_host.windowHandle(), middle);
        ASSERT_TRUE(WaitUntil([&] { return key->IsHot(); }));
        ExpectAsLayered(*panel, c.ratio, "a key under the pointer");
        QTest::mousePress(m_host.windowHandle(), Qt::LeftButton, {}, middle);
        // The colours change while the button is held, so the pressed look and new lights have to
        // come together in one paint.
        SetWave(keys, 7);
        ExpectAsLayered(*panel, c.ratio, "a key pressed");
        QTest::mouseRelease(m_host.windowHandle(), Qt::LeftButton, {}, middle);
        ExpectAsLayered(*panel, c.ratio, "a key released");

        // A drag from the picture's corner, over the keys.
        const QPoint corner = panel->mapTo(&m_host, QPoint(2, 2));
        // The press must land beside the keys, or a key would take it and no selection would
        // start.
        ASSERT_FALSE(dynamic_cast<CDeviceKeyButtonUI*>(m_host.childAt(corner)));
        QTest::mousePress(m_host.windowHandle(), Qt::LeftButton, {}, corner);
        QTest::mouseMove(m_host.windowHandle(),
                         panel->mapTo(&m_host, keys[30]->geometry().center()));
        // With an empty selection the reference draws no rectangle, and the comparisons that
        // follow would say nothing about it.
        ASSERT_FALSE(panel->GetSelection().isEmpty());
        SetWave(keys, 8);
        ExpectAsLayered(*panel, c.ratio, "a selection being drawn");
        QTest::mouseRelease(m_host.windowHandle(), Qt::LeftButton, {},
                            panel->mapTo(&m_host, keys[30]->geometry().center()));
        ExpectAsLayered(*panel, c.ratio, "the selection made");
        // The text is cleared and the pointer leaves the key, so the next scale does not start
        // with key 20 still hot.
        key->SetText(QString());
        QTest::mouseMove(m_host.windowHandle(), QPoint(1, 1));
    }
}

} // namespace
} // namespace kx::model::test
