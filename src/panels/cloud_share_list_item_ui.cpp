#include "panels/cloud_share_list_item_ui.h"

#include "ui/render_engine.h"

namespace kx::panels {

void* CCloudShareListItemUI::GetInterface(const QString& name) {
    if (name == QLatin1String("CloudShareListItemUI"))
        return this;
    return CListContainerElementUI::GetInterface(name);
}

bool CCloudShareListItemUI::FrameShown() const {
    const ui::CListUI* owner = GetOwner();
    return IsHot() && IsEnabled() && !IsSelected() && owner &&
           const_cast<ui::CListUI*>(owner)->GetListInfo()->hotTextColor != 0;
}

void CCloudShareListItemUI::DoPaint(QPainter& p) {
    CListContainerElementUI::DoPaint(p);
    if (FrameShown())
        ui::CRenderEngine::DrawBorder(p, rect(), 1, GetOwner()->GetListInfo()->hotTextColor);
}

} // namespace kx::panels
