#include "firmware/keyboard/keyboard_core.h"

#include "firmware/keyboard/keyboard_events.h"

#include <algorithm>
#include <cstring>

namespace kx::emu {

using namespace proto;

const KeyboardCore::Route KeyboardCore::kRoutes[] = {
    {kCmdReadDeviceInfo, Access::Read, &KeyboardCore::InfoWindow},
    {kCmdWriteDeviceInfo, Access::Write, &KeyboardCore::InfoWindow},
    {kCmdReadProfileData, Access::Read, &KeyboardCore::ProfileWindow},
    {kCmdWriteProfileData, Access::Write, &KeyboardCore::ProfileWindow},
    {kCmdReadKeyDefaults, Access::Read, &KeyboardCore::DefaultsWindow},
    {kCmdWriteKeyMap, Access::Write, &KeyboardCore::KeyMapWindow},
    {kCmdReadCustomColors, Access::Read, &KeyboardCore::ColorWindow},
    {kCmdWriteCustomColors, Access::Write, &KeyboardCore::ColorWindow},
    {kCmdStreamLiveColors, Access::Write, &KeyboardCore::FrameWindow},
    {kCmdWriteMacroData, Access::Write, &KeyboardCore::MacroWindow},
    {kCmdWriteShootData, Access::Write, &KeyboardCore::ShootWindow},
    {kCmdReadPowerStatus, Access::Read, &KeyboardCore::PowerWindow},
    {kCmdReadLedIndexes, Access::Read, &KeyboardCore::LedWindow},
};

namespace {

void InitKeyboardRecord(uint8_t* r, int p) {
    for (size_t i = 0; i < kKeyboardProfileRecordSize; ++i)
        r[i] = static_cast<uint8_t>(0x5A + 7 * i + p); // bytes kept opaque
    r[0] = static_cast<uint8_t>(p);                    // record 0: the current profile
    const uint8_t light[] = {static_cast<uint8_t>(1 + p), 4, 2, 0, 1, 0xFF, 0x40, 0x00};
    std::memcpy(r + 1, light, sizeof light);
    r[16] = 0;
    r[18] = 0;
    r[22] = 0;
    r[34] = 0x2C; // sleep after 300 s
    r[35] = 0x01;
    r[47] = 0;
    r[54] = 0;
    r[56] = 1;
    r[57] = 1;
    r[58] = 0;
}

CoreModel WithLayout(const KeyboardLayout& layout) {
    CoreModel model = KeyboardModel();
    model.layout = &layout;
    return model;
}

} // namespace

const CoreModel& KeyboardModel() {
    static const CoreModel model{&FullSizeLayout(),          nullptr,
                                 kKeyboardProfiles,          kKeyboardProfileStride,
                                 kKeyboardProfileRecordSize, &InitKeyboardRecord,
                                 kProfileEventByte};
    return model;
}

KeyboardCore::KeyboardCore(const KeyboardLayout& layout) : KeyboardCore(WithLayout(layout)) {}

KeyboardCore::KeyboardCore(const CoreModel& model) : m_model(model), m_layout(*model.layout) {
    const size_t keys = m_layout.defaults.size();
    for (const KeyCode& code : m_layout.defaults)
        m_defaults.insert(m_defaults.end(), {code.type, code.value1, code.value2});
    m_keyMap = m_defaults;
    m_ledIndexes = m_layout.ledOfSlot;
    m_ledIndexes.resize(keys);
    m_frame.assign(kLiveFrameSize, 0);
    m_macro.assign(size_t{kMacroUnits} * kMacroUnitBytes, 0);
    m_shoot.assign(m_model.shootMemory, 0);
    m_power = {87, kPowerStateCharging, 0, 0, 0, 0};
    if (m_model.initPower)
        m_model.initPower(m_power);
    InitInfo();
    InitProfiles();
    InitColors();
}

void KeyboardCore::InitInfo() {
    // Bytes the program does not interpret carry recognisable values, so that a
    // program that fails to carry them back is caught.
    m_info.assign(kInfoSize, 0);
    const uint8_t head[] = {0x4B, 0x58, 0x01, 0x05, 0x02};
    std::memcpy(m_info.data(), head, sizeof head);
    m_info[kInfoKeyCount] = static_cast<uint8_t>(KeyCount());
    m_info[kInfoMacroUnits] = kMacroUnits;
    m_info[kInfoLinkState] = 0;
    m_info[8] = 0x03;
    for (size_t i = 16; i < kInfoSize; ++i)
        m_info[i] = static_cast<uint8_t>(0xA0 + i);
    if (m_model.initInfo)
        m_model.initInfo(m_info);
}

void KeyboardCore::InitProfiles() {
    m_profile.assign(size_t(m_model.profiles) * m_model.stride, 0);
    for (int p = 0; p < m_model.profiles; ++p)
        m_model.initRecord(&m_profile[p * m_model.stride], p);
}

void KeyboardCore::InitColors() {
    m_colors.assign(size_t{kColorGroups} * kColorGroupStride, 0);
    // A keyboard claiming more keys than a group holds still keeps to its memory.
    const int leds = std::min<int>(KeyCount(), kColorGroupStride / kColorSize);
    for (int g = 0; g < kColorGroups; ++g)
        for (int led = 0; led < leds; ++led) {
            uint8_t* c = &m_colors[g * kColorGroupStride + led * kColorSize];
            c[0] = static_cast<uint8_t>(led * 2);
            c[1] = static_cast<uint8_t>(g * 32);
            c[2] = static_cast<uint8_t>(255 - led);
        }
}

std::optional<Frame> KeyboardCore::Handle(const uint8_t* data, size_t length, Link link) {
    if (length <= kOffStatus || data[kOffReportId] != kReportId)
        return std::nullopt;
    Frame request{};
    std::memcpy(request.data(), data, std::min(length, kFrameSize));
    Frame reply{};
    reply[kOffReportId] = kReportId;
    std::memcpy(&reply[kOffCommand], &request[kOffCommand], kOffStatus - kOffCommand);
    if (!ChecksumMatches(request.data())) {
        reply[kOffStatus] = kStatusFailed;
    } else {
        const Request r{request[kOffCommand], request[kOffLength], FrameOffset(request.data()),
                        &request[kOffPayload], link};
        std::lock_guard lock(m_mutex);
        reply[kOffStatus] = Run(r, reply);
    }
    StoreChecksum(reply.data());
    return reply;
}

uint8_t KeyboardCore::Run(const Request& request, Frame& reply) {
    for (const Route& route : kRoutes)
        if (route.command == request.command)
            return Transfer((this->*route.window)(request), route.access, request, reply);
    return RunAction(request, reply);
}

uint8_t KeyboardCore::RunAction(const Request& request, Frame& reply) {
    switch (request.command) {
    case kCmdStartConfig:
        m_inConfig = true;
        return kStatusOk;
    case kCmdEndConfig:
        m_inConfig = false;
        return kStatusOk;
    case kCmdTakeLightControl:
        m_lightControl = true;
        return kStatusOk;
    case kCmdQueryWirelessLink:
        reply[kOffPayload] = kLinkUp;
        return kStatusOk;
    default:
        return kStatusFailed; // a command this keyboard does not know
    }
}

uint8_t KeyboardCore::Transfer(const Window& w, Access access, const Request& request,
                               Frame& reply) {
    // Only the chunk's own length counts; the rest of the payload is ignored.
    const size_t length = request.length;
    if (!w.bytes || length > kPayloadCapacity || w.offset + length > w.size)
        return kStatusRejected;
    uint8_t* at = w.bytes->data() + w.base + w.offset;
    if (access == Access::Read)
        std::memcpy(&reply[kOffPayload], at, length);
    else
        std::memcpy(at, request.payload, length);
    return kStatusOk;
}

KeyboardCore::Window KeyboardCore::Whole(std::vector<uint8_t>& bytes, const Request& request) {
    return {&bytes, 0, bytes.size(), request.offset};
}

KeyboardCore::Window KeyboardCore::PowerWindow(const Request& request) {
    // On its cable the keyboard charges; through the receiver it runs on its battery.
    if (m_model.battery)
        m_power[kPowerState] =
            request.link == Link::Wired ? kPowerStateCharging : kPowerStateBattery;
    return Whole(m_power, request);
}

KeyboardCore::Window KeyboardCore::ColorWindow(const Request& request) {
    const size_t group = size_t{request.offset} / kColorGroupStride;
    if (group >= kColorGroups)
        return {};
    return {&m_colors, group * kColorGroupStride, m_defaults.size(),
            size_t{request.offset} % kColorGroupStride};
}

std::vector<uint8_t> KeyboardCore::Area(MemoryArea area, int group) const {
    std::lock_guard lock(m_mutex);
    switch (area) {
    case MemoryArea::Info:
        return m_info;
    case MemoryArea::KeyDefaults:
        return m_defaults;
    case MemoryArea::KeyMap:
        return m_keyMap;
    case MemoryArea::LedIndexes:
        return m_ledIndexes;
    case MemoryArea::Profile:
        return m_profile;
    case MemoryArea::Frame:
        return m_frame;
    case MemoryArea::Macro:
        return m_macro;
    case MemoryArea::Shoot:
        return m_shoot;
    case MemoryArea::Power:
        return m_power;
    case MemoryArea::Colors:
        if (group < 0 || group >= kColorGroups)
            return {};
        const auto first = m_colors.begin() + group * kColorGroupStride;
        return {first, first + static_cast<long>(m_defaults.size())};
    }
    return {};
}

bool KeyboardCore::LightControl() const {
    std::lock_guard lock(m_mutex);
    return m_lightControl;
}

bool KeyboardCore::InConfig() const {
    std::lock_guard lock(m_mutex);
    return m_inConfig;
}

bool KeyboardCore::Awake() const {
    std::lock_guard lock(m_mutex);
    return m_awake;
}

void KeyboardCore::SetAwake(bool awake) {
    std::lock_guard lock(m_mutex);
    m_awake = awake;
}

std::optional<uint16_t> KeyboardCore::SelectProfile(int profile, std::optional<uint8_t> mark) {
    if (profile < 0 || profile >= m_model.profiles || (mark && *mark > 0x0F) ||
        (mark && m_model.profileEvent))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    m_profile[kProfileCurrentIndex] = static_cast<uint8_t>(profile);
    if (mark)
        m_profile[profile * m_model.stride + m_model.markByte] = *mark;
    if (m_model.profileEvent)
        return m_model.profileEvent;
    return events::ProfileSwitch(static_cast<uint8_t>(profile), mark);
}

uint16_t KeyboardCore::SwitchLightMode(uint8_t value) {
    std::lock_guard lock(m_mutex);
    const int current = m_profile[kProfileCurrentIndex];
    m_profile[current * m_model.stride + kRecordModeByte] = value;
    return events::kRefresh;
}

void KeyboardCore::SetMacroUnits(uint8_t units) {
    std::lock_guard lock(m_mutex);
    m_info[kInfoMacroUnits] = units;
    m_macro.assign(size_t{units} * kMacroUnitBytes, 0);
}

bool KeyboardCore::SetPowerByte(size_t index, uint8_t value) {
    std::lock_guard lock(m_mutex);
    if (index >= m_power.size())
        return false;
    m_power[index] = value;
    return true;
}

int KeyboardCore::CurrentProfile() const {
    std::lock_guard lock(m_mutex);
    return m_profile[kProfileCurrentIndex];
}

} // namespace kx::emu
