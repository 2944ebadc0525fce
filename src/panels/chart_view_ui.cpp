/*
 * Collects named values and paints them as pie slices or as bars, each in a colour derived from
 * its position. Layout attributes pick the view and its measures, and adding or clearing items
 * requests a repaint. PaintStatusImage handles the empty list and sets aside the text strip before
 * it hands the remaining area to one of the two painters.
 */
#include "panels/chart_view_ui.h"

#include "ui/paint_manager.h"

#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <numeric>

namespace kx::panels {
namespace {

constexpr int kTextHeight = 18;
constexpr int kFullCircle = 360 * 16; // Qt's angles are sixteenths of a degree

bool IsTrue(const QString& v) {
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

void* CChartViewUI::GetInterface(const QString& name) {
    if (name == QLatin1String("ChartView"))
        return this;
    return CControlUI::GetInterface(name);
}

void CChartViewUI::SetAttribute(const QString& name, const QString& value) {
    // The spelling is matched exactly; every other value selects the pie.
    if (name == QLatin1String("view"))
        m_view = value == QLatin1String("histpgram") ? View::Histogram : View::Pie;
    else if (name == QLatin1String("shadowimage"))
        m_shadowImage = value;
    else if (name == QLatin1String("shadowimageheight"))
        m_shadowHeight = value.toInt();
    else if (name == QLatin1String("pillarimage"))
        m_pillarImage = value;
    else if (name == QLatin1String("pillarimagewidth"))
        m_pillarWidth = value.toInt();
    else if (name == QLatin1String("showhtml"))
        m_showHtml = IsTrue(value);
    else if (name == QLatin1String("showtext"))
        m_showText = IsTrue(value);
    else if (name == QLatin1String("font"))
        m_font = value.toInt();
    else
        CControlUI::SetAttribute(name, value);
}

void CChartViewUI::AddItem(const QString& name, double value) {
    // Negative values are stored as 0, so the pie's sum and the bars' maximum never meet one.
    m_items.push_back({name, std::max(0.0, value)});
    Invalidate();
}

void CChartViewUI::ClearItems() {
    m_items.clear();
    Invalidate();
}

QColor CChartViewUI::ItemColor(std::size_t i) const {
    // Evenly spread hues, so neighbouring items never look alike.
    const int hue = static_cast<int>((i * 137) % 360);
    return QColor::fromHsv(hue, 170, 230);
}

void CChartViewUI::PaintStatusImage(QPainter& p) {
    // PaintBars relies on this: with no items it would dereference the end iterator and divide by
    // zero.
    if (m_items.empty())
        return;
    QRect area = rect();
    if (m_showText)
        area.setBottom(area.bottom() - kTextHeight);
    if (m_view == View::Pie)
        PaintPie(p, area);
    else
        PaintBars(p, area);
}

void CChartViewUI::PaintPie(QPainter& p, const QRect& area) {
    const double total = std::accumulate(m_items.begin(), m_items.end(), 0.0,
                                         [](double s, const Item& i) { return s + i.value; });
    // When all values are 0 there is no share to compute, and the division below would be by zero.
    if (total <= 0)
        return;
    const int side = std::min(area.width(), area.height());
    const QRect circle(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Starts at twelve o'clock; the negative spans run clockwise. Values 1 and 3 give spans of
    // -1440 and -4320, a quarter and three quarters of the circle.
    int start = 90 * 16;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const int span = -static_cast<int>(m_items[i].value / total * kFullCircle);
        p.setBrush(ItemColor(i));
        p.setPen(Qt::NoPen);
        p.drawPie(circle, start, span);
        start += span;
    }
    p.restore();
}

void CChartViewUI::PaintBars(QPainter& p, const QRect& area) {
    const double top =
        std::max_element(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
            return a.value < b.value;
        })->value;
    if (top <= 0)
        return;
    // Whole pixels only: width 100 with three items gives slots of 33, and without a set pillar
    // width bars of 22, inset by 5. The minimum of 1 keeps bars visible when slots shrink to
    // nothing.
    const int slot = area.width() / static_cast<int>(m_items.size());
    const int bar = m_pillarWidth > 0 ? std::min(m_pillarWidth, slot) : std::max(1, slot * 2 / 3);
    ui::CPaintManagerUI* pm = GetManager();
    if (pm && m_showText)
        p.setFont(pm->GetFont(m_font));
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Heights are relative to the largest value, whose bar fills the area above the shadow
        // height.
        const int h = static_cast<int>(m_items[i].value / top * (area.height() - m_shadowHeight));
        // QRect's bottom is its last row inside, so the + 1 makes the pillar end exactly on the
        // base line.
        const QRect pillar(area.left() + static_cast<int>(i) * slot + (slot - bar) / 2,
                           area.bottom() - m_shadowHeight - h + 1, bar, h);
        p.fillRect(pillar, ItemColor(i));
        if (!m_showText)
            continue;
        // Begins one row below the area, in the strip PaintStatusImage cut off, and spans the
        // whole slot rather than the bar.
        const QRect text(area.left() + static_cast<int>(i) * slot, area.bottom() + 1, slot,
                         kTextHeight);
        if (m_showHtml) {
            QTextDocument doc;
            doc.setHtml(m_items[i].name);
            // The document draws from its own origin, so the painter is moved to the slot;
            // restoring it keeps the shift from adding up across items.
            p.save();
            p.translate(text.topLeft());
            doc.drawContents(&p, QRectF(0, 0, text.width(), text.height()));
            p.restore();
        } else {
            p.setPen(QColor(0xC9, 0xCF, 0xDA));
            p.drawText(text, Qt::AlignCenter, m_items[i].name);
        }
    }
}

} // namespace kx::panels
