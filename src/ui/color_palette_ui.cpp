/*
 * Turns mouse and key input into a hue, saturation and brightness triple and paints the picker
 * from it. The triple is the state and the ARGB colour is worked out from it on demand, so the hue
 * survives a pick of grey or black. SquareRect and BarRect derive the layout from the current
 * size, and painting and hit-testing both use them, so the marks agree with the mouse. A press
 * fixes which part is dragged, moves go through PickAt, and the release compares colours before it
 * notifies.
 */
#include "ui/color_palette_ui.h"

#include "ui/ui_attr.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace kx::ui {

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : CControlUI(parent) {
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus); // the pick moves with the arrow keys too
}

QString CColorPaletteUI::GetClass() const {
    return QStringLiteral("ColorPaletteUI");
}

void* CColorPaletteUI::GetInterface(const QString& name) {
    return name == QStringLiteral("ColorPalette") ? this : CControlUI::GetInterface(name);
}

void CColorPaletteUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QStringLiteral("palletheight"))
        SetPalletHeight(attr::ParseInt(value));
    else if (name == QStringLiteral("barheight"))
        SetBarHeight(attr::ParseInt(value, 10));
    else if (name == QStringLiteral("selectcolor") || name == QStringLiteral("color"))
        SetSelectColor(attr::ParseColor(value));
    // Names handled above go to the base class as well.
    CControlUI::SetAttribute(name, value);
}

quint32 CColorPaletteUI::GetSelectColor() const {
    return QColor::fromHsvF(static_cast<float>(m_hue), static_cast<float>(m_sat),
                            static_cast<float>(m_value))
               .rgba() |
           0xFF000000u;
}

void CColorPaletteUI::SetSelectColor(quint32 argb) {
    // The given alpha is overridden, so 0x00FF0000 and 0xFFFF0000 set the same red.
    const QColor c = QColor::fromRgb(argb | 0xFF000000u);
    float h = 0, s = 0, v = 0;
    // Qt reports hue -1 for greys: 0xFF808080 sets saturation 0 and a value of about 0.5 but
    // leaves m_hue where it was.
    c.getHsvF(&h, &s, &v);
    if (h >= 0) // achromatic colours keep the current hue
        m_hue = h;
    m_sat = s;
    m_value = v;
    update();
}

void CColorPaletteUI::SetPalletHeight(int h) {
    m_palletHeight = std::max(0, h);
    update();
}

void CColorPaletteUI::SetBarHeight(int h) {
    m_barHeight = std::max(1, h);
    update();
}

QRect CColorPaletteUI::BarRect() const {
    const int bar = Scale(m_barHeight);
    return QRect(0, height() - bar, width(), bar);
}

QRect CColorPaletteUI::SquareRect() const {
    const int gap = Scale(6);
    // With one pixel per unit, a control 200 high with a strip of 10 and a gap of 6 leaves 184 for
    // the square. A set height of 100 is used as it is, one of 300 is cut to 184.
    const int h = m_palletHeight > 0 ? Scale(m_palletHeight) : height() - BarRect().height() - gap;
    return QRect(0, 0, width(), std::max(1, std::min(h, height() - BarRect().height() - gap)));
}

const QImage& CColorPaletteUI::Square() {
    // Built in device pixels, so a scaled screen shows it sharp.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    const QSize size = (QSizeF(SquareRect().size()) * ratio).toSize();
    // The pixels depend only on size and pixel ratio, as brightness is fixed at 1 here, so moving
    // the pick reuses the image. QImage::size() counts device pixels, like the size computed
    // above.
    if (m_square.size() == size && m_square.devicePixelRatio() == ratio)
        return m_square;
    m_square = QImage(size, QImage::Format_RGB32);
    m_square.setDevicePixelRatio(ratio);
    for (int y = 0; y < size.height(); ++y) {
        // The top row has saturation 1 and the bottom row 0, the same mapping as in PickAt. The
        // max keeps a one-row image from dividing by zero.
        const float s = 1.0f - float(y) / std::max(1, size.height() - 1);
        auto* line = reinterpret_cast<QRgb*>(m_square.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = QColor::fromHsvF(float(x) / size.width(), s, 1.0f).rgb();
    }
    return m_square;
}

void CColorPaletteUI::PaintStatusImage(QPainter& p) {
    const QRect sq = SquareRect();
    const QRect bar = BarRect();
    p.drawImage(sq.topLeft(), Square());
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, Qt::black);
    // The bright end follows the pick in the square, so the strip shows the colours that a drag
    // along it would give.
    g.setColorAt(1, QColor::fromHsvF(float(m_hue), float(m_sat), 1.0f));
    p.fillRect(bar, g);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QPointF mark(sq.left() + m_hue * sq.width(),
                       sq.top() + (1.0 - m_sat) * (sq.height() - 1));
    const double r = Scale(5);
    // A white ring over a wider black one stays visible on light and dark colours alike.
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(mark, r, r);
    p.setPen(QPen(Qt::white, 1));
    p.drawEllipse(mark, r, r);
    const double x = bar.left() + m_value * (bar.width() - 1);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(x, bar.top()), QPointF(x, bar.bottom()));
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.restore();
}

void CColorPaletteUI::keyPressEvent(QKeyEvent* event) {
    // Arrows move across hue (left, right) and saturation (up, down); Page Up
    // and Page Down, Home and End set the brightness. Shift takes finer steps.
    enum Axis { Hue, Sat, Value };
    struct KeyMove {
        int key;
        Axis axis;
        int steps; // 0: to the end `to`
        double to;
    };
    static constexpr KeyMove kMoves[] = {
        {Qt::Key_Left, Hue, -1, 0},    {Qt::Key_Right, Hue, 1, 0},
        {Qt::Key_Up, Sat, 1, 0},       {Qt::Key_Down, Sat, -1, 0},
        {Qt::Key_PageUp, Value, 1, 0}, {Qt::Key_PageDown, Value, -1, 0},
        {Qt::Key_Home, Value, 0, 1.0}, {Qt::Key_End, Value, 0, 0.0},
    };
    const auto move = std::find_if(std::begin(kMoves), std::end(kMoves),
                                   [&](const KeyMove& m) { return m.key == event->key(); });
    if (move == std::end(kMoves)) {
        CControlUI::keyPressEvent(event);
        return;
    }
    // From brightness 0.5, Page Up gives 0.53125, and with Shift 0.50390625.
    const double step = event->modifiers() & Qt::ShiftModifier ? 1.0 / 256 : 1.0 / 32;
    double hsv[] = {m_hue, m_sat, m_value};
    // Refers into the local copy, so the members stay untouched until the enabled check has passed
    // and the values are clamped.
    double& v = hsv[move->axis];
    v = move->steps ? v + move->steps * step : move->to;
    const double hue = hsv[Hue], sat = hsv[Sat], value = hsv[Value];
    if (!isEnabled())
        return;
    const quint32 before = GetSelectColor();
    // Hue stops just short of 1, which would be the same red as 0; the arrows do not wrap round.
    m_hue = std::clamp(hue, 0.0, 0.9999);
    m_sat = std::clamp(sat, 0.0, 1.0);
    m_value = std::clamp(value, 0.0, 1.0);
    update();
    // At brightness 0 a hue step moves the mark but leaves the colour black, so nothing is sent.
    if (GetSelectColor() != before)
        SendNotify(notify::kColorChanged, GetSelectColor());
}

void CColorPaletteUI::PickAt(QPoint pos) {
    // The part comes from m_drag and not from the position, so a drag that leaves the square still
    // steers it, held at the edge. In a square 200 wide, x = 50 gives hue 0.25 and x = -10 gives
    // 0.
    if (m_drag == Drag::Square) {
        const QRect sq = SquareRect();
        m_hue = std::clamp(double(pos.x() - sq.left()) / sq.width(), 0.0, 0.9999);
        m_sat =
            std::clamp(1.0 - double(pos.y() - sq.top()) / std::max(1, sq.height() - 1), 0.0, 1.0);
    } else if (m_drag == Drag::Bar) {
        const QRect bar = BarRect();
        m_value = std::clamp(double(pos.x() - bar.left()) / std::max(1, bar.width() - 1), 0.0, 1.0);
    }
    update();
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // A press in the gap between the two parts gives None, and the moves and the release that
    // follow are then ignored.
    m_drag = SquareRect().contains(pos) ? Drag::Square
             : BarRect().contains(pos)  ? Drag::Bar
                                        : Drag::None;
    // Must be read before PickAt moves the pick, or the release would compare against the wrong
    // colour.
    m_colorAtPress = GetSelectColor();
    PickAt(pos);
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag != Drag::None)
        PickAt(event->position().toPoint());
}

void CColorPaletteUI::mouseReleaseEvent(QMouseEvent* event) {
    if (m_drag == Drag::None)
        return;
    PickAt(event->position().toPoint());
    m_drag = Drag::None;
    if (GetSelectColor() != m_colorAtPress)
        SendNotify(notify::kColorChanged, GetSelectColor());
}

} // namespace kx::ui
