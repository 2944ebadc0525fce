// The result of one check and the states a row and the page go through.
#pragma once

#include <string>

namespace kx::update {

enum class RowState {
    NotChecked = 0,
    NeedUpdate = 1,
    NeedUpdate2 = 2,
    DownloadWait = 3,
    Downloading = 4,
    Downloaded = 5,
    Updating = 6,
    UpToDate = 7,
    Failed = 8,
};

enum class PageStatus { Checking = 0, HaveUpdate = 1, NoServer = 2, Updating = 3, AllCurrent = 4 };

struct UpdateInfo {
    RowState state = RowState::NotChecked;
    long long deviceId = 0;
    std::string name;          // the download's file name (a plain name or empty)
    std::string installedText; // "V0102"
    std::string versionName;
    std::string offeredText; // empty when nothing newer is offered
    std::string path;        // https URL of the update, or empty
    std::string localFile;   // where the updater would keep it
};

// Text keys of the language files.
const char* RowStateText(RowState state);
const char* PageStatusText(PageStatus status);
// Whether the row's check box may be ticked in this state.
bool RowCheckable(RowState state);
// Whether the row is waiting for or in the middle of an update (the window
// then refuses to close).
bool RowBusy(RowState state);
bool RowShowsProgress(RowState state);

} // namespace kx::update
