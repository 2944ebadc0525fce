#include "ui/edit_ui.h"

#include "ui/paint_manager.h"
#include "ui/ui_attr.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>

namespace kx::ui {
namespace {

// Transparent editors: the control paints everything but the text.
const char* const kLineStyle = "QLineEdit{background:transparent;border:none;padding:0;}";
const char* const kTextStyle = "QPlainTextEdit{background:transparent;border:none;}"
                               "QScrollBar:vertical{background:transparent;width:6px;margin:0;}"
                               "QScrollBar::handle:vertical{background:rgba(255,255,255,90);border-"
                               "radius:3px;min-height:16px;}"
                               "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"
                               "QScrollBar::add-page,QScrollBar::sub-page{background:none;}";

// setColor without a group covers active, inactive and disabled alike, so the caller passes the
// colour for the present state and calls again when it changes.
QPalette EditorPalette(QPalette pal, quint32 text, quint32 tip) {
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, attr::ToQColor(text));
    pal.setColor(QPalette::PlaceholderText, attr::ToQColor(tip));
    pal.setColor(QPalette::Highlight, QColor(0, 120, 215));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    return pal;
}

} // namespace

CEditUI::CEditUI(QWidget* parent) : CLabelUI(parent), m_edit(new QLineEdit(this)) {
    m_edit->setFrame(false);
    m_edit->setStyleSheet(QString::fromLatin1(kLineStyle));
    // The proxy sends keyboard focus on to the editor, so the control learns of focus changes
    // through this filter.
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    // textEdited fires for the user's changes only; textChanged would also fire for SetText.
    QObject::connect(m_edit, &QLineEdit::textEdited, this,
                     [this] { SendNotify(notify::kTextChanged); });
    QObject::connect(m_edit, &QLineEdit::returnPressed, this,
                     [this] { SendNotify(notify::kReturn); });
    setCursor(Qt::IBeamCursor);
}

QString CEditUI::GetClass() const {
    return QStringLiteral("EditUI");
}

void* CEditUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Edit") ? this : CLabelUI::GetInterface(name);
}

void CEditUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QStringLiteral("maxchar"))
        SetMaxChar(attr::ParseInt(value, 32767));
    else if (name == QStringLiteral("numberonly"))
        SetNumberOnly(attr::ParseBool(value));
    else if (name == QStringLiteral("readonly"))
        SetReadOnly(attr::ParseBool(value));
    else if (name == QStringLiteral("password"))
        SetPasswordMode(attr::ParseBool(value));
    else if (name == QStringLiteral("tipvalue"))
        SetTipValue(value);
    else if (name == QStringLiteral("tipvaluecolor"))
        m_tipColor = attr::ParseColor(value);
    else if (name == QStringLiteral("normalimage"))
        m_normalImage = value;
    else if (name == QStringLiteral("hotimage"))
        m_hotImage = value;
    else if (name == QStringLiteral("focusedimage"))
        m_focusedImage = value;
    else if (name == QStringLiteral("disabledimage"))
        m_disabledImage = value;
    // The label gets every attribute, even those handled above. It may change what the editor
    // copies, such as the font, so ApplyLook has to come after it.
    CLabelUI::SetAttribute(name, value);
    ApplyLook();
}

QString CEditUI::GetText() const {
    return m_edit->text();
}

void CEditUI::SetText(const QString& text) {
    m_edit->setText(text);
}

void CEditUI::SetMaxChar(int count) {
    // Zero or less means 32767, which is Qt's own default. Lowering the limit cuts text already in
    // the editor.
    m_edit->setMaxLength(count > 0 ? count : 32767);
}

int CEditUI::GetMaxChar() const {
    return m_edit->maxLength();
}

void CEditUI::SetNumberOnly(bool on) {
    m_numberOnly = on;
    if (on) {
        // The star lets the field be empty. setValidator does not take ownership, so the editor is
        // made the validator's parent. Typing and pasting are checked, while SetText goes past the
        // validator.
        static const QRegularExpression digits(QStringLiteral("[0-9]*"));
        m_edit->setValidator(new QRegularExpressionValidator(digits, m_edit));
    } else {
        m_edit->setValidator(nullptr);
    }
}

void CEditUI::SetReadOnly(bool on) {
    m_edit->setReadOnly(on);
}

bool CEditUI::IsReadOnly() const {
    return m_edit->isReadOnly();
}

void CEditUI::SetPasswordMode(bool on) {
    m_edit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void CEditUI::SetTipValue(const QString& tip) {
    // The tip is kept untranslated, so that OnLanguageChanged can look it up again.
    m_tipValue = tip;
    m_edit->setPlaceholderText(GetManager() ? GetManager()->GetText(tip) : tip);
}

void CEditUI::SetSel(int start, int end) {
    // setSelection takes a length, not an end. In a text of 6 characters, (2, 5) selects 3 and (2,
    // -1) selects the remaining 4.
    m_edit->setSelection(start, end < 0 ? m_edit->text().size() - start : end - start);
}

void CEditUI::SetSelAll() {
    m_edit->selectAll();
}

void CEditUI::OnLanguageChanged() {
    SetTipValue(m_tipValue);
    CLabelUI::OnLanguageChanged();
}

void CEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    ApplyLook();
}

void CEditUI::ApplyLook() {
    m_edit->setPalette(EditorPalette(m_edit->palette(), CurrentTextColor(), m_tipColor));
    m_edit->setFont(ResolveFont(GetFont()));
    // Only the horizontal bits are passed, and none of them means left: right with top gives
    // right, top alone gives left. Without vertical bits Qt centres the line in its height.
    m_edit->setAlignment(m_align & Qt::AlignHorizontal_Mask ? (m_align & Qt::AlignHorizontal_Mask)
                                                            : Qt::AlignLeft);
    m_edit->setGeometry(TextRect());
}

void CEditUI::resizeEvent(QResizeEvent* event) {
    CLabelUI::resizeEvent(event);
    ApplyLook();
}

void CEditUI::changeEvent(QEvent* event) {
    CLabelUI::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        ApplyLook();
}

bool CEditUI::eventFilter(QObject* watched, QEvent* event) {
    // The frame image depends on focus, so a repaint is asked for as well. The base filter's
    // answer decides whether the editor still receives the event.
    if (watched == m_edit && event->type() == QEvent::FocusIn) {
        update();
        SendNotify(notify::kSetFocus);
    } else if (watched == m_edit && event->type() == QEvent::FocusOut) {
        update();
        SendNotify(notify::kKillFocus);
    }
    return CLabelUI::eventFilter(watched, event);
}

void CEditUI::PaintStatusImage(QPainter& p) {
    const QString* image = &m_normalImage;
    // The first match wins. A state without an image of its own falls through, so a focused edit
    // with no focused image shows the hot one under the mouse, or else the normal one.
    if (!isEnabled() && !m_disabledImage.isEmpty())
        image = &m_disabledImage;
    else if (m_edit->hasFocus() && !m_focusedImage.isEmpty())
        image = &m_focusedImage;
    else if (IsHot() && !m_hotImage.isEmpty())
        image = &m_hotImage;
    DrawImage(p, *image);
}

CRichEditUI::CRichEditUI(QWidget* parent) : CLabelUI(parent), m_edit(new QPlainTextEdit(this)) {
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setStyleSheet(QString::fromLatin1(kTextStyle));
    // The text is drawn on the viewport, a widget of its own, which must not fill its background
    // over the skin.
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar only where the layout asks for one ("vscrollbar").
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->document()->setDocumentMargin(0);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    m_align = Qt::AlignLeft | Qt::AlignTop;
    QObject::connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { OnUserChange(); });
}

QString CRichEditUI::GetClass() const {
    return QStringLiteral("RichEditUI");
}

void* CRichEditUI::GetInterface(const QString& name) {
    return name == QStringLiteral("RichEdit") ? this : CLabelUI::GetInterface(name);
}

void CRichEditUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QStringLiteral("readonly"))
        SetReadOnly(attr::ParseBool(value));
    else if (name == QStringLiteral("wordwrap"))
        SetWordWrap(attr::ParseBool(value));
    else if (name == QStringLiteral("maxchar") || name == QStringLiteral("limittext"))
        SetLimitText(attr::ParseInt(value));
    else if (name == QStringLiteral("vscrollbar"))
        m_edit->setVerticalScrollBarPolicy(attr::ParseBool(value) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    else if (name == QStringLiteral("tipvalue"))
        SetTipValue(value);
    else if (name == QStringLiteral("tipvaluecolor"))
        m_tipColor = attr::ParseColor(value);
    CLabelUI::SetAttribute(name, value);
    ApplyLook();
}

QString CRichEditUI::GetText() const {
    return m_edit->toPlainText();
}

void CRichEditUI::SetText(const QString& text) {
    // setPlainText signals before it returns, so the flag must be up around the call. With a limit
    // of 5, "abcdefg" is stored as "abcde"; a limit of 0 stores everything.
    m_settingText = true;
    m_edit->setPlainText(m_limit > 0 ? text.left(m_limit) : text);
    m_settingText = false;
}

void CRichEditUI::AppendText(const QString& text) {
    m_settingText = true;
    // insertPlainText works at the cursor and replaces a selection; moving to the end first drops
    // the selection, so nothing is lost.
    m_edit->moveCursor(QTextCursor::End);
    m_edit->insertPlainText(text);
    m_settingText = false;
}

void CRichEditUI::SetTipValue(const QString& tip) {
    m_tipValue = tip;
    m_edit->setPlaceholderText(GetManager() ? GetManager()->GetText(tip) : tip);
}

void CRichEditUI::OnLanguageChanged() {
    SetTipValue(m_tipValue);
    CLabelUI::OnLanguageChanged();
}

void CRichEditUI::SetReadOnly(bool on) {
    m_edit->setReadOnly(on);
}

bool CRichEditUI::IsReadOnly() const {
    return m_edit->isReadOnly();
}

void CRichEditUI::SetWordWrap(bool on) {
    // Unwrapped lines run past the edge without a scroll bar, as the constructor turns the
    // horizontal one off.
    m_edit->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void CRichEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    ApplyLook();
}

void CRichEditUI::OnUserChange() {
    if (m_settingText)
        return;
    // The editor already holds the new text, so it is cut afterwards, from its tail: with a limit
    // of 5, pasting "xy" before "abcde" leaves "xyabc". SetText puts the cursor at the start,
    // hence the move. Its own signal is ignored, so the change gives one notification.
    if (m_limit > 0 && m_edit->toPlainText().size() > m_limit) {
        SetText(m_edit->toPlainText()); // cut to the limit
        m_edit->moveCursor(QTextCursor::End);
    }
    SendNotify(notify::kTextChanged);
}

void CRichEditUI::ApplyLook() {
    m_edit->setPalette(EditorPalette(m_edit->palette(), CurrentTextColor(), m_tipColor));
    m_edit->setFont(ResolveFont(GetFont()));
    m_edit->setGeometry(TextRect());
}

void CRichEditUI::resizeEvent(QResizeEvent* event) {
    CLabelUI::resizeEvent(event);
    ApplyLook();
}

void CRichEditUI::changeEvent(QEvent* event) {
    CLabelUI::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        ApplyLook();
}

bool CRichEditUI::eventFilter(QObject* watched, QEvent* event) {
    // No repaint here, unlike CEditUI, since this class adds no image that depends on focus.
    if (watched == m_edit && event->type() == QEvent::FocusIn)
        SendNotify(notify::kSetFocus);
    else if (watched == m_edit && event->type() == QEvent::FocusOut)
        SendNotify(notify::kKillFocus);
    return CLabelUI::eventFilter(watched, event);
}

} // namespace kx::ui
