#include "update/update_info.h"

#include <array>

namespace kx::update {
namespace {

struct StateRow {
    const char* text;
    bool checkable;
    bool busy;
    bool progress;
};

constexpr std::array<StateRow, 9> kStates = {{
    {"LessUpdateText", false, true, false},
    {"NeedUpdateText", true, false, false},
    {"NeedUpdateText", true, false, false},
    {"DownloadWaitText", false, true, false},
    {"DownloadIngText", false, true, true},
    {"DownloadOkText", false, true, false},
    {"UpdateIngText", false, true, true},
    {"UpdateOkText", false, false, false},
    {"UpdateFailText", true, false, false},
}};

const StateRow& Row(RowState s) {
    const auto i = static_cast<std::size_t>(s);
    return kStates[i < kStates.size() ? i : 0];
}

} // namespace

const char* RowStateText(RowState s) {
    return Row(s).text;
}
bool RowCheckable(RowState s) {
    return Row(s).checkable;
}
bool RowBusy(RowState s) {
    return Row(s).busy;
}
bool RowShowsProgress(RowState s) {
    return Row(s).progress;
}

const char* PageStatusText(PageStatus status) {
    switch (status) {
    case PageStatus::Checking:
        return "GetUpdateInfoText";
    case PageStatus::HaveUpdate:
        return "HaveUpdateInfoText";
    case PageStatus::NoServer:
        return "NoUpdateInfoText";
    case PageStatus::Updating:
        return "ISUpdateINGText";
    case PageStatus::AllCurrent:
        return "UpdateIsLastText";
    }
    return "GetUpdateInfoText";
}

} // namespace kx::update
