// COptionUI: a button with a selected state. Options sharing a group name in
// one window are exclusive: selecting one unselects the others (silently);
// clicking a grouped option selects it, clicking an ungrouped one toggles it.
// CCheckBoxUI is the same control under its own class name.
#pragma once

#include "ui/label_button_ui.h"

namespace kx::ui {

class COptionUI : public CButtonUI {
public:
    explicit COptionUI(QWidget* parent = nullptr);
    ~COptionUI() override;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;

    // "click", then the selection change ("selectchanged").
    bool Activate() override;
    bool IsSelected() const { return m_selected; }
    // Sends "selectchanged" when the state changed and sendNotify is true.
    void Selected(bool select, bool sendNotify = true);

    QString GetGroup() const { return m_group; }
    void SetGroup(const QString& group);
    QString GetSelectedImage() const { return m_selectedImage; }
    void SetSelectedImage(const QString& image);

    void PaintBkColor(QPainter& p) override;
    void PaintStatusImage(QPainter& p) override;

protected:
    quint32 CurrentTextColor() const override;
    bool HasDisabledLook() const override;

private:
    void UnselectOthers();
    bool m_selected = false;
    QString m_group;
    QString m_selectedImage;
    QString m_selectedHotImage;
    QString m_selectedPushedImage;
    QString m_selectedForeImage;
    QString m_selectedDisabledImage;
    quint32 m_selectedTextColor = 0;
    quint32 m_selectedBkColor = 0;
};

class CCheckBoxUI : public COptionUI {
public:
    using COptionUI::COptionUI;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
};

} // namespace kx::ui
