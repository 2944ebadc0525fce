#include "app/sdk_bridge.h"

#include "app/light_change.h"
#include "device/model/base/corvanta_usb_device.h"
#include "ui/ui_thread.h"

#include <algorithm>

namespace kx::sdk {
namespace {

using namespace std::chrono_literals;

// The live frame's cadence: the selector entry's push period on each link.
constexpr auto kFramePeriodWired = 10ms;
constexpr auto kFramePeriodWireless = 50ms;

QVariantMap ChangesOf(int familyMode, const ModeData& m) {
    QVariantMap changes{{QStringLiteral("mode"), familyMode},
                        {QStringLiteral("speed"), static_cast<int>(std::min(m.speed, 4u))},
                        {QStringLiteral("direction"),
                         m.direction == static_cast<std::uint32_t>(Direction::Right) ? 1 : 0},
                        {QStringLiteral("multicolor"),
                         m.colourMode == static_cast<std::uint32_t>(ColourMode::Random)}};
    // A client of protocol 2 or older sends no brightness: it keeps its level.
    if (m.brightnessMax > 0)
        changes.insert(QStringLiteral("brightness"), static_cast<int>(std::min(m.brightness, 4u)));
    if (!m.colours.empty())
        changes.insert(QStringLiteral("color"),
                       api::ColorText(m.colours[0].red, m.colours[0].green, m.colours[0].blue));
    return changes;
}

} // namespace

SdkBridge::SdkBridge(Devices devices) : m_devices(std::move(devices)) {
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, [this] { Refresh(); });
}

SdkBridge::~SdkBridge() {
    Stop();
}

bool SdkBridge::Start(const ServerOptions& options, std::string* why) {
    if (!m_server.Start(options, why))
        return false;
    m_shown.clear();
    Refresh();
    m_watch.start();
    return true;
}

void SdkBridge::Stop() {
    m_watch.stop();
    m_server.Stop();
    Release();
    m_shown.clear();
    m_described.clear();
}

// Devices a client drove show their own light again.
void SdkBridge::Release() {
    for (const Shown& s : m_shown)
        if (model::CCorvantaUSBDevice* d = m_devices.device(s.index))
            d->SetExternallyDriven(false);
}

void SdkBridge::Refresh() {
    std::vector<Shown> shown;
    for (int index : m_devices.connected())
        if (model::CCorvantaUSBDevice* d = m_devices.device(index))
            shown.push_back({index, d->GetIdentity().path});
    std::vector<Described> described;
    for (const Shown& s : shown)
        if (const auto view = m_devices.view(s.index))
            described.push_back(Describe(*m_devices.device(s.index), *view, m_devices.label));
    if (described.size() != shown.size())
        return; // one went while we looked: the next watch sees it settled
    const bool listChanged = shown != m_shown;
    bool changed = listChanged || described.size() != m_described.size();
    for (std::size_t i = 0; !changed && i < described.size(); ++i)
        changed = described[i].controller.modes != m_described[i].controller.modes ||
                  described[i].controller.activeMode != m_described[i].controller.activeMode;
    if (!changed)
        return;
    if (listChanged) {
        for (const Shown& old : m_shown)
            if (std::find(shown.begin(), shown.end(), old) == shown.end())
                if (model::CCorvantaUSBDevice* d = m_devices.device(old.index))
                    d->SetExternallyDriven(false);
        ++m_generation;
        m_lastFrame.assign(shown.size(), Clock::time_point{});
        m_frameDue.assign(shown.size(), false);
    }
    m_shown = std::move(shown);
    m_described = std::move(described);
    DeviceList list{m_generation, {}};
    for (const Described& d : m_described)
        list.controllers.push_back(d.controller);
    m_server.Publish(std::move(list));
}

// --- Server thread -------------------------------------------------------------------

void SdkBridge::Post(std::uint32_t device, std::uint64_t generation,
                     const std::function<void(Pending&)>& fill) {
    std::lock_guard lock(m_mutex);
    Pending& p = m_pending[device]; // devices the server knows: a handful at most
    if (p.generation != generation)
        p = Pending{generation, {}, {}};
    fill(p);
    if (!std::exchange(m_posted, true))
        ui::PostToUiThread(this, [this] { ApplyPending(); });
}

void SdkBridge::TakeColours(std::uint64_t generation, std::uint32_t device,
                            const std::vector<Rgb>& colours) {
    Post(device, generation, [&](Pending& p) { p.colours = colours; });
}

void SdkBridge::TakeMode(std::uint64_t generation, std::uint32_t device, std::uint32_t mode,
                         const ModeData& data, bool) {
    // Saving and applying are one here: the lighting panel's path stores,
    // saves and writes the onboard record whichever the client asked for.
    Post(device, generation, [&](Pending& p) {
        p.mode = ModeWish{mode, data};
        if (mode != static_cast<std::uint32_t>(kDirectModeIndex))
            p.colours.reset(); // a mode after the colours ends them
    });
}

// --- UI thread -----------------------------------------------------------------------

void SdkBridge::ApplyPending() {
    std::map<std::uint32_t, Pending> pending;
    {
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
        m_posted = false;
    }
    for (auto& [slot, p] : pending) {
        if (p.generation != m_generation || slot >= m_shown.size())
            continue; // asked of a device list that has changed since
        if (p.mode)
            ApplyMode(slot, *p.mode);
        if (p.colours)
            ApplyColours(slot, *p.colours);
    }
}

void SdkBridge::Take(std::size_t slot) {
    model::CCorvantaUSBDevice* d = m_devices.device(m_shown[slot].index);
    if (d && !d->IsExternallyDriven()) {
        d->SetExternallyDriven(true);
        m_devices.taken(m_shown[slot].index);
    }
}

void SdkBridge::ApplyMode(std::size_t slot, const ModeWish& wish) {
    const Described& described = m_described[slot];
    if (wish.mode >= described.familyModes.size())
        return;
    const int familyMode = described.familyModes[wish.mode];
    if (familyMode == kNoFamilyMode)
        return Take(slot);
    if (model::CCorvantaUSBDevice* d = m_devices.device(m_shown[slot].index))
        d->SetExternallyDriven(false);
    m_devices.setLight(m_shown[slot].index, ChangesOf(familyMode, wish.data));
    Refresh();
}

void SdkBridge::ApplyColours(std::size_t slot, const std::vector<Rgb>& colours) {
    model::CCorvantaUSBDevice* d = m_devices.device(m_shown[slot].index);
    if (!d)
        return;
    Take(slot);
    const std::vector<int>& lights = m_described[slot].lights;
    for (std::size_t k = 0; k < lights.size() && k < colours.size(); ++k)
        d->SetPreviewColor(lights[k], {colours[k].red, colours[k].green, colours[k].blue, 255});
    SendFrame(slot);
}

// At most one frame per cadence period; one asked for sooner goes out when
// the period ends, with the colours of that moment.
void SdkBridge::SendFrame(std::size_t slot) {
    model::CCorvantaUSBDevice* d = m_devices.device(m_shown[slot].index);
    if (!d)
        return;
    const auto period = d->CommandTransport().IsWireless() ? Clock::duration(kFramePeriodWireless)
                                                           : Clock::duration(kFramePeriodWired);
    const Clock::time_point now = Clock::now();
    if (now >= m_lastFrame[slot] + period) {
        m_lastFrame[slot] = now;
        d->SendPreviewColours();
        return;
    }
    if (m_frameDue[slot])
        return;
    m_frameDue[slot] = true;
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(m_lastFrame[slot] + period - now);
    const std::uint64_t generation = m_generation;
    QTimer::singleShot(wait, this, [this, slot, generation] {
        if (generation != m_generation || slot >= m_frameDue.size())
            return;
        m_frameDue[slot] = false;
        SendFrame(slot);
    });
}

} // namespace kx::sdk
