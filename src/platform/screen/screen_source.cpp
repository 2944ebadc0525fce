#include "platform/screen/screen_source.h"

#include "platform/debug_out.h"
#include "platform/screen/portal_screencast.h"
#include "platform/screen/screen_sampler.h"

#include <cstdlib>
#include <cstring>

namespace kx::audio {

SessionKind SessionFrom(const char* sessionType, const char* waylandDisplay) {
    if (sessionType && *sessionType)
        return std::strcmp(sessionType, "wayland") == 0 ? SessionKind::Wayland : SessionKind::X11;
    return waylandDisplay && *waylandDisplay ? SessionKind::Wayland : SessionKind::X11;
}

SessionKind CurrentSession() {
    return SessionFrom(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
}

std::unique_ptr<ScreenSource> MakeScreenSource(SessionKind session,
                                               ScreenSource::ColoursFn onColours,
                                               const std::string& tokenFile) {
    std::unique_ptr<ScreenSource> source;
    if (session == SessionKind::Wayland)
        source = std::make_unique<PortalScreenCast>(std::move(onColours), tokenFile);
    else
        source = std::make_unique<ScreenSampler>(std::move(onColours));
    DebugOut::Line(std::string("screen sampler: ") + source->Name() + " backend");
    return source;
}

} // namespace kx::audio
