// A list row that draws a 1-pixel frame while the pointer is over it and it
// is not selected (in the list's hot text colour).
#pragma once

#include "ui/list_ui.h"

namespace kx::panels {

class CCloudShareListItemUI : public ui::CListContainerElementUI {
public:
    QString GetClass() const override { return QStringLiteral("CloudShareListItemUI"); }
    void* GetInterface(const QString& name) override;
    void DoPaint(QPainter& p) override;
    // Whether the frame shows now.
    bool FrameShown() const;
};

} // namespace kx::panels
