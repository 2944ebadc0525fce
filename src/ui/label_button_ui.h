// Text and push-button controls.
#pragma once

#include "ui/control_ui.h"

namespace kx::ui {

// One line of text (or wrapped text with wordbreak) in the control's font and colour.
class CLabelUI : public CControlUI {
public:
    explicit CLabelUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    quint32 GetTextColor() const { return m_textColor; }
    void SetTextColor(quint32 argb);
    quint32 GetDisabledTextColor() const { return m_disabledTextColor; }
    void SetDisabledTextColor(quint32 argb);
    QMargins GetTextPadding() const { return m_textPadding; }
    void SetTextPadding(const QMargins& padding);
    Qt::Alignment GetTextAlign() const { return m_align; }
    void SetTextAlign(Qt::Alignment align);
    void SetWordBreak(bool wrap);
    bool IsWordBreak() const { return m_wordBreak; }
    void SetEndEllipsis(bool elide);
    // Where the text is drawn: the control less its text padding.
    QRect TextRect() const;

    void PaintText(QPainter& p) override;

protected:
    // The colour text is drawn in now (state-dependent in derived controls).
    virtual quint32 CurrentTextColor() const;

    quint32 m_textColor = 0;
    quint32 m_disabledTextColor = 0;
    QMargins m_textPadding;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_wordBreak = false;
    bool m_endEllipsis = false;
};

// Multi-line text: a label that wraps.
class CTextUI : public CLabelUI {
public:
    explicit CTextUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
};

// A label that is clicked: images per state (normal, hot, pushed, focused,
// disabled); "click" on a release inside after a press inside.
class CButtonUI : public CLabelUI {
public:
    explicit CButtonUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    // Sends "click" when the button is visible and enabled.
    bool Activate() override;
    bool IsPushed() const { return m_pushed; }

    QString GetNormalImage() const { return m_normalImage; }
    void SetNormalImage(const QString& image);
    QString GetHotImage() const { return m_hotImage; }
    void SetHotImage(const QString& image);
    QString GetPushedImage() const { return m_pushedImage; }
    void SetPushedImage(const QString& image);
    QString GetDisabledImage() const { return m_disabledImage; }
    void SetDisabledImage(const QString& image);
    QString GetForeImage() const { return m_foreImage; }
    void SetForeImage(const QString& image);
    void SetHotTextColor(quint32 argb) { m_hotTextColor = argb; }
    void SetPushedTextColor(quint32 argb) { m_pushedTextColor = argb; }

    void PaintBkColor(QPainter& p) override;
    void PaintStatusImage(QPainter& p) override;

protected:
    quint32 CurrentTextColor() const override;
    bool HasDisabledLook() const override { return !m_disabledImage.isEmpty(); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    bool m_pushed = false;
    bool m_captured = false;
    QString m_normalImage;
    QString m_hotImage;
    QString m_pushedImage;
    QString m_focusedImage;
    QString m_disabledImage;
    QString m_foreImage;
    QString m_hotForeImage;
    quint32 m_hotTextColor = 0;
    quint32 m_pushedTextColor = 0;
    quint32 m_hotBkColor = 0;
    quint32 m_pushedBkColor = 0;
};

} // namespace kx::ui
