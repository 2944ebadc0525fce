// Text entry: CEditUI (one line, on QLineEdit) and CRichEditUI (multi-line,
// on QPlainTextEdit). The Qt editor only draws the text and caret; frame and
// background come from the skin. Notifications: "textchanged" for every edit
// the user makes (not for SetText), "return" on Enter (single line),
// "setfocus" and "killfocus" when the keyboard focus comes and goes.
#pragma once

#include "ui/label_button_ui.h"

class QLineEdit;
class QPlainTextEdit;

namespace kx::ui {

class CEditUI : public CLabelUI {
public:
    explicit CEditUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    // The text as typed (never translated).
    QString GetText() const override;
    void SetText(const QString& text) override;
    void SetMaxChar(int count);
    int GetMaxChar() const;
    // Digits only, as typed or pasted.
    void SetNumberOnly(bool on);
    bool IsNumberOnly() const { return m_numberOnly; }
    void SetReadOnly(bool on);
    bool IsReadOnly() const;
    void SetPasswordMode(bool on);
    // Shown while empty; may be a text id.
    void SetTipValue(const QString& tip);
    void SetSel(int start, int end);
    void SetSelAll();
    void OnLanguageChanged() override;
    void SetEnabled(bool enabled) override;
    // The Qt editor inside (for focus handling and tests).
    QLineEdit* GetNativeEdit() const { return m_edit; }

    void PaintStatusImage(QPainter& p) override;
    void PaintText(QPainter&) override {}

protected:
    bool HasDisabledLook() const override { return !m_disabledImage.isEmpty(); }
    void resizeEvent(QResizeEvent* event) override;
    // A container above it enabled or disabled: the text takes that state's colour.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ApplyLook();

private:
    QLineEdit* m_edit;
    bool m_numberOnly = false;
    QString m_tipValue;
    quint32 m_tipColor = 0xFF808080;
    QString m_normalImage;
    QString m_hotImage;
    QString m_focusedImage;
    QString m_disabledImage;
};

class CRichEditUI : public CLabelUI {
public:
    explicit CRichEditUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    QString GetText() const override;
    void SetText(const QString& text) override;
    void AppendText(const QString& text);
    // Shown while empty; may be a text id.
    void SetTipValue(const QString& tip);
    void OnLanguageChanged() override;
    void SetReadOnly(bool on);
    bool IsReadOnly() const;
    void SetWordWrap(bool on);
    // 0 = no limit; longer text is cut.
    void SetLimitText(int count) { m_limit = count; }
    void SetEnabled(bool enabled) override;
    QPlainTextEdit* GetNativeEdit() const { return m_edit; }

    void PaintText(QPainter&) override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ApplyLook();

private:
    void OnUserChange();
    QPlainTextEdit* m_edit;
    bool m_settingText = false;
    int m_limit = 0;
    QString m_tipValue;
    quint32 m_tipColor = 0xFF808080;
};

} // namespace kx::ui
