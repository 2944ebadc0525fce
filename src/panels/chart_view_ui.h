// "ChartView": named values drawn as a pie or as a bar chart ("histpgram"),
// with their texts. Layout attributes: view, shadowimage, shadowimageheight,
// pillarimage, pillarimagewidth, showhtml, showtext, font.
#pragma once

#include "ui/control_ui.h"

#include <vector>

namespace kx::panels {

class CChartViewUI : public ui::CControlUI {
public:
    enum class View { Pie, Histogram };
    struct Item {
        QString name;
        double value = 0;
    };

    explicit CChartViewUI(QWidget* parent = nullptr) : CControlUI(parent) {}
    QString GetClass() const override { return QStringLiteral("ChartViewUI"); }
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    void AddItem(const QString& name, double value);
    void ClearItems();
    const std::vector<Item>& Items() const { return m_items; }
    View GetView() const { return m_view; }
    bool ShowsText() const { return m_showText; }

    void PaintStatusImage(QPainter& p) override;

private:
    void PaintPie(QPainter& p, const QRect& area);
    void PaintBars(QPainter& p, const QRect& area);
    QColor ItemColor(std::size_t i) const;

    std::vector<Item> m_items;
    View m_view = View::Pie;
    QString m_shadowImage;
    int m_shadowHeight = 0;
    QString m_pillarImage;
    int m_pillarWidth = 0;
    bool m_showHtml = false;
    bool m_showText = false;
    int m_font = -1;
};

} // namespace kx::panels
