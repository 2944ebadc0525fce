/*
 * Runs the update check for the command line and prints its rows as tab-separated text.
 * PageVersionsOf turns claimed device collections into one version per page, InterfaceTexts builds
 * the lookup for the status words, and RunCheckUpdates puts the targets through the check and
 * makes the exit status from the answers.
 */
#include "app/check_updates_command.h"

#include "app/language_service.h"
#include "platform/app_paths.h"
#include "ui/resource_context.h"

#include <memory>
#include <ostream>

namespace kx {
namespace {

// Page and link of a device type; -1 for the headset, which has no update row.
std::pair<int, bool> PageOfType(unsigned type) {
    switch (type) {
    case kTypeMouse:
        return {kPageMouse, false};
    case kTypeMouseReceiver:
        return {kPageMouse, true};
    case kTypeKeyboard:
        return {kPageKeyboard, false};
    case kTypeKeyboardReceiver:
        return {kPageKeyboard, true};
    case kTypeMousePad:
        return {kPageMousePad, false};
    default:
        return {-1, false};
    }
}

} // namespace

std::array<update::PageVersion, kPageCount>
PageVersionsOf(const hid::HidSystem& system,
               const std::vector<std::pair<int, DeviceIdentity>>& claimed) {
    std::array<update::PageVersion, kPageCount> pages{};
    for (const auto& [index, identity] : claimed) {
        const auto [page, wireless] = PageOfType(identity.deviceType);
        // The first collection of a page that opens wins. A later one for the same page is tried
        // only if the earlier ones were skipped or could not be opened.
        if (page < 0 || identity.role != 0 || pages[static_cast<std::size_t>(page)].open)
            continue;
        const auto connection = system.Open(identity.path, {true, false, false});
        if (connection)
            pages[static_cast<std::size_t>(page)] = {true, connection->Attributes().versionNumber,
                                                     wireless};
    }
    return pages;
}

TextLookup InterfaceTexts() {
    // The returned lookup holds a share in this context, so the loaded texts live as long as any
    // copy of the lookup.
    auto context = std::make_shared<ui::CResourceContext>();
    context->SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
    const QString table =
        QString::fromStdString((paths::DefaultDataFolder() / "Language.config").string());
    const std::vector<LanguageEntry> languages = ReadLanguageTable(table);
    // Read only: the window's language service would also store the choice.
    const auto index =
        static_cast<std::size_t>(LanguageService(*context, table).ReadLanguageIndex());
    // A negative index becomes a huge number in the cast, so this one test catches it as well as
    // an empty table; no language file is loaded then.
    if (index < languages.size())
        context->Resources().LoadLanguage(languages[index].file);
    return [context](const char* key) {
        return context->Resources().GetText(QString::fromLatin1(key)).toStdString();
    };
}

int RunCheckUpdates(const std::vector<update::UpdateTarget>& targets,
                    const update::CheckOptions& options, const TextLookup& text, std::ostream& out,
                    std::ostream& err) {
    // A missing address is only reported; the check still runs and its rows are printed.
    if (options.baseUrl.empty())
        err << "kestrelix: no update server configured (UpdateUrl in Kestrelix.ini or "
               "KESTRELIX_UPDATE_URL)\n";
    std::vector<update::UpdateRow> rows;
    update::UpdateCheckSink sink;
    // The rows are read right after RunUpdateCheck returns, so this has to be called before that.
    sink.finished = [&rows](const std::vector<update::UpdateRow>& r, update::PageStatus) {
        rows = r;
    };
    update::RunUpdateCheck(targets, options, sink);
    int unanswered = 0;
    for (const update::UpdateRow& row : rows) {
        const update::UpdateInfo& info = row.info;
        const char* key = update::RowText(row);
        out << row.shortName << "\t" << info.installedText << "\t"
            << (info.offeredText.empty() ? "-" : info.offeredText) << "\t"
            << (text ? text(key) : std::string(key)) << "\n";
        // One unanswered row is enough for status 1; with no rows at all the status is 0.
        unanswered += row.answered ? 0 : 1;
    }
    return unanswered == 0 ? 0 : 1;
}

} // namespace kx
