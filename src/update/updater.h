// The updater: a program outside Kestrelix that fetches and installs what the
// settings window confirms and reports back through the program bus
// (UpdaterProgress). Named by "Updater" in Kestrelix.ini or by the environment
// variable KESTRELIX_UPDATER; without one no update can be started.
#pragma once

#include <string>
#include <vector>

namespace kx::update {

// The updater's executable (a bare name is looked up on PATH); empty when none
// is configured or what is named is not an executable file.
// settingsFile empty: the user's settings file.
std::string FindUpdater(const std::string& settingsFile = {});

// One confirmed row: where the update is fetched from and where it is kept.
struct UpdateJob {
    std::string url;
    std::string localFile;
};

// Starts the updater on its own, outliving the window, with the arguments
// URL LOCAL_FILE for each job in row order; false when it could not be started.
bool StartUpdater(const std::string& program, const std::vector<UpdateJob>& jobs);

} // namespace kx::update
