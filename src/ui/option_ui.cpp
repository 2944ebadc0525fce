#include "ui/option_ui.h"

#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_attr.h"

#include <QPainter>

namespace kx::ui {

COptionUI::COptionUI(QWidget* parent) : CButtonUI(parent) {}

COptionUI::~COptionUI() {
    if (GetManager() && !m_group.isEmpty())
        GetManager()->RemoveOptionGroup(m_group, this);
}

QString COptionUI::GetClass() const {
    return QStringLiteral("OptionUI");
}

// The result is a COptionUI pointer passed as void*, so cast it back to exactly that type.
void* COptionUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Option") ? this : CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CPaintManagerUI* old = GetManager();
    if (old != manager && old && !m_group.isEmpty())
        old->RemoveOptionGroup(m_group, this);
    CButtonUI::SetManager(manager, parent, init);
    // This runs after the base call because UnselectOthers works through GetManager(), which must
    // already return the new manager. An option selected before it had a manager clears the others
    // now.
    if (old != manager && manager && !m_group.isEmpty()) {
        manager->AddOptionGroup(m_group, this);
        if (m_selected)
            UnselectOthers();
    }
}

void COptionUI::SetGroup(const QString& group) {
    if (group == m_group)
        return;
    if (GetManager() && !m_group.isEmpty())
        GetManager()->RemoveOptionGroup(m_group, this);
    m_group = group;
    if (GetManager() && !m_group.isEmpty())
        GetManager()->AddOptionGroup(m_group, this);
    if (m_selected)
        UnselectOthers(); // the group keeps one selection whatever the attribute order
}

void COptionUI::UnselectOthers() {
    if (!GetManager() || m_group.isEmpty())
        return;
    for (COptionUI* other : GetManager()->GetOptionGroup(m_group)) {
        if (other != this && other->m_selected) {
            // The field is set directly, because Selected would by default send a notification.
            other->m_selected = false;
            other->update();
        }
    }
}

void COptionUI::Selected(bool select, bool sendNotify) {
    // Clicking the selected option of a group again ends here, without a notification.
    if (m_selected == select)
        return;
    m_selected = select;
    if (select)
        UnselectOthers();
    update();
    if (sendNotify)
        SendNotify(notify::kSelectChanged);
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate())
        return false;
    Selected(m_group.isEmpty() ? !m_selected : true);
    return true;
}

void COptionUI::SetSelectedImage(const QString& image) {
    m_selectedImage = image;
    update();
}

void COptionUI::SetAttribute(const QString& name, const QString& value) {
    static const QHash<QString, QString COptionUI::*> images = {
        {"selectedimage", &COptionUI::m_selectedImage},
        {"selectedhotimage", &COptionUI::m_selectedHotImage},
        {"selectedpushedimage", &COptionUI::m_selectedPushedImage},
        {"selectedforeimage", &COptionUI::m_selectedForeImage},
        {"selecteddisabledimage", &COptionUI::m_selectedDisabledImage},
    };
    if (const auto it = images.constFind(name); it != images.constEnd()) {
        this->*(*it) = value;
        update();
    } else if (name == QStringLiteral("group")) {
        SetGroup(value);
    } else if (name == QStringLiteral("selected")) {
        Selected(attr::ParseBool(value), false);
    } else if (name == QStringLiteral("selectedtextcolor")) {
        m_selectedTextColor = attr::ParseColor(value);
    } else if (name == QStringLiteral("selectedbkcolor")) {
        m_selectedBkColor = attr::ParseColor(value);
    }
    CButtonUI::SetAttribute(name, value);
}

void COptionUI::PaintBkColor(QPainter& p) {
    if (m_selected && m_selectedBkColor)
        CRenderEngine::DrawColor(p, rect(), m_selectedBkColor, Scale(GetBorderRound()));
    else
        CButtonUI::PaintBkColor(p);
}

void COptionUI::PaintStatusImage(QPainter& p) {
    if (!m_selected) {
        CButtonUI::PaintStatusImage(p);
        return;
    }
    // Selected, enabled or not: a disabled option keeps showing its state
    // (faded unless it has a selected disabled image).
    const QString* image = &m_selectedImage;
    if (!isEnabled()) {
        if (!m_selectedDisabledImage.isEmpty())
            image = &m_selectedDisabledImage;
    } else if (m_pushed && !m_selectedPushedImage.isEmpty()) {
        image = &m_selectedPushedImage;
    } else if (IsHot() && !m_selectedHotImage.isEmpty()) {
        image = &m_selectedHotImage;
    }
    if (image->isEmpty() || !DrawImage(p, *image))
        CButtonUI::PaintStatusImage(p);
    else if (!m_selectedForeImage.isEmpty())
        DrawImage(p, m_selectedForeImage);
}

bool COptionUI::HasDisabledLook() const {
    return m_selected ? !m_selectedDisabledImage.isEmpty() : CButtonUI::HasDisabledLook();
}

quint32 COptionUI::CurrentTextColor() const {
    if (m_selected && m_selectedTextColor && isEnabled())
        return m_selectedTextColor;
    return CButtonUI::CurrentTextColor();
}

QString CCheckBoxUI::GetClass() const {
    return QStringLiteral("CheckBoxUI");
}

// Names other than CheckBox go up the chain, so a check box answers to Option as well.
void* CCheckBoxUI::GetInterface(const QString& name) {
    return name == QStringLiteral("CheckBox") ? this : COptionUI::GetInterface(name);
}

} // namespace kx::ui
