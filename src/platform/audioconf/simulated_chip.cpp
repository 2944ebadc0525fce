#include "platform/audioconf/simulated_chip.h"

#include <charconv>
#include <cstdio>

namespace kx::audioconf {
namespace {

using Kind = SimulatedChip::Kind;

std::string FloatText(float v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// The microphone's volume in dB follows its scalar level over the chip's range.
constexpr float kMicMinDb = -12.0f;
constexpr float kMicMaxDb = 30.0f;
constexpr float kMonitorMinDb = -40.0f;
constexpr float kMonitorMaxDb = 0.0f;

} // namespace

SimulatedChip::SimulatedChip() {
    // The PC's own speakers are unplugged: the headset's earphone is the
    // active playback endpoint the page should find.
    SetEndpoints(kPlaybackList,
                 {{kPlaybackList, 0, endpoint::kDigital, kStateActive, "Digital Output"},
                  {kPlaybackList, 1, endpoint::kSpeakers, 0, "Speakers"},
                  {kPlaybackList, 2, endpoint::kHeadphones, kStateActive, "Headset Earphone"}});
    SetEndpoints(kRecordingList,
                 {{kRecordingList, 0, endpoint::kMicrophone, kStateActive, "Headset Microphone"}});
}

SimulatedChip::Store SimulatedChip::PlaybackProperties() {
    Store s = {
        {"GetSupportFeature", {Kind::ReadOnly, "1,0,0,0,1,0,1"}},
        {"VirtualSurroundEffectControl", {Kind::Int, "1"}},
        {"Enable_EQ_GFX", {Kind::Int, "0"}},
        {"Enable_RFX_GFX", {Kind::Int, "0"}},
        {"RFX_ENVIRONMENT", {Kind::Int, "0"}},
        {"RFX_ROOMSIZE", {Kind::Int, "0"}},
    };
    for (int i = 1; i <= 10; ++i)
        s["EQ_Slider" + std::to_string(i)] = {Kind::Int, "0"};
    return s;
}

SimulatedChip::Store SimulatedChip::RecordingProperties() {
    return {
        // 0x20000 in the first field: the chip has a voice changer.
        {"GetSupportFeature", {Kind::ReadOnly, "131073,0,0,0,1,0,1"}},
        {"Enable_ENC_LFX", {Kind::Int, "0"}},
        {"GetMaxVol", {Kind::ReadOnly, FloatText(kMicMaxDb)}},
        {"GetMinVol", {Kind::ReadOnly, FloatText(kMicMinDb)}},
        {"GetVolStep", {Kind::ReadOnly, "0.5"}},
        {"VolumeControl", {Kind::Float, FloatText(kMicMinDb + 0.8f * (kMicMaxDb - kMicMinDb))}},
        {"MuteControl", {Kind::Int, "0"}},
        {"VolumeScalarControl", {Kind::Float, "0.8"}},
        {"GetAAMaxVol", {Kind::ReadOnly, FloatText(kMonitorMaxDb)}},
        {"GetAAMinVol", {Kind::ReadOnly, FloatText(kMonitorMinDb)}},
        {"GetAAVolStep", {Kind::ReadOnly, "1"}},
        {"AAVolumeControl",
         {Kind::Float, FloatText(kMonitorMinDb + 0.5f * (kMonitorMaxDb - kMonitorMinDb))}},
        {"AAMuteControl", {Kind::Int, "1"}},
        {"AAVolumeScalarControl", {Kind::Float, "0.5"}},
        {"Enable_MAGICVOICE", {Kind::Int, "0"}},
        {"Enable_MICECHO", {Kind::Int, "0"}},
        {"MagicVoice_Selection", {Kind::Int, "0"}},
    };
}

void SimulatedChip::SetEndpoints(int list, std::vector<DeviceDesc> endpoints) {
    if (list != kPlaybackList && list != kRecordingList)
        return;
    auto& target = m_lists[static_cast<std::size_t>(list)];
    target.clear();
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        Endpoint e{std::move(endpoints[i]),
                   list == kPlaybackList ? PlaybackProperties() : RecordingProperties()};
        e.desc.list = list;
        e.desc.index = static_cast<int>(i);
        target.push_back(std::move(e));
    }
}

int SimulatedChip::ConfLibInit() {
    m_initialised = m_initResult == kOk;
    return m_initResult;
}

void SimulatedChip::CreateDeviceList() {
    m_listed = m_initialised;
}

int SimulatedChip::GetDeviceCount(int list) {
    if (!m_listed || (list != kPlaybackList && list != kRecordingList))
        return 0;
    return static_cast<int>(m_lists[static_cast<std::size_t>(list)].size());
}

bool SimulatedChip::GetDeviceById(int list, int index, DeviceDesc& out) {
    const Endpoint* e = m_listed ? Find(list, index) : nullptr;
    if (!e)
        return false;
    out = e->desc;
    return true;
}

SimulatedChip::Endpoint* SimulatedChip::Find(int list, int index) {
    if (list != kPlaybackList && list != kRecordingList)
        return nullptr;
    auto& l = m_lists[static_cast<std::size_t>(list)];
    return index >= 0 && index < static_cast<int>(l.size()) ? &l[static_cast<std::size_t>(index)]
                                                            : nullptr;
}

const SimulatedChip::Endpoint* SimulatedChip::Find(int list, int index) const {
    return const_cast<SimulatedChip*>(this)->Find(list, index);
}

int SimulatedChip::PropertyControl(const DeviceDesc& device, std::string_view name,
                                   PropertyBuffer& value, const PropertyBuffer* second,
                                   Direction direction) {
    ++m_calls;
    Endpoint* e = m_listed ? Find(device.list, device.index) : nullptr;
    if (!e)
        return kNoDevice;
    if (m_failures.count(std::pair(std::string(name), direction)))
        return kFailed;
    auto it = e->props.find(name);
    if (it == e->props.end())
        return kNotSupported;
    Property& p = it->second;
    if (direction == Direction::Read) {
        value.SetText(p.value);
        return kOk;
    }
    if (p.kind == Kind::ReadOnly)
        return kNotSupported;
    p.value = p.kind == Kind::Float ? FloatText(value.Float()) : std::to_string(value.Int());
    Write w{device.list, std::string(name), p.value, {}, second != nullptr};
    if (second)
        w.second = {second->Int(0), second->Int(1), second->Int(2)};
    m_writes.push_back(std::move(w));
    // The chip keeps its dB volumes in step with the scalar levels.
    auto follow = [&](const char* volume, float minDb, float maxDb) {
        if (auto v = e->props.find(volume); v != e->props.end())
            v->second.value = FloatText(minDb + value.Float() * (maxDb - minDb));
    };
    if (name == "VolumeScalarControl")
        follow("VolumeControl", kMicMinDb, kMicMaxDb);
    else if (name == "AAVolumeScalarControl")
        follow("AAVolumeControl", kMonitorMinDb, kMonitorMaxDb);
    return kOk;
}

void SimulatedChip::FailProperty(const std::string& name, Direction direction) {
    m_failures.emplace(name, direction);
}

std::string SimulatedChip::Value(int list, int index, const std::string& name) const {
    const Endpoint* e = Find(list, index);
    if (!e)
        return {};
    auto it = e->props.find(name);
    return it == e->props.end() ? std::string() : it->second.value;
}

void SimulatedChip::SetValue(int list, int index, const std::string& name,
                             const std::string& value) {
    if (Endpoint* e = Find(list, index)) {
        auto it = e->props.find(name);
        if (it != e->props.end())
            it->second.value = value;
        else
            e->props[name] = {Kind::Int, value};
    }
}

void SimulatedChip::RemoveProperty(int list, int index, const std::string& name) {
    if (Endpoint* e = Find(list, index))
        if (auto it = e->props.find(name); it != e->props.end())
            e->props.erase(it);
}

std::string SimulatedChip::LastWrite(const std::string& name) const {
    for (auto it = m_writes.rbegin(); it != m_writes.rend(); ++it)
        if (it->name == name)
            return it->value;
    return {};
}

} // namespace kx::audioconf
