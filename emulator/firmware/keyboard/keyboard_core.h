// The keyboard's memory and its answers to the command protocol, free of any
// transport: a request frame in, a reply frame out. Shared by the wired
// keyboard firmware and by the receiver that relays to it; thread-safe.
#pragma once

#include "device/protocol/protocol_defs.h"
#include "firmware/keyboard/keyboard_layout.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace kx::emu {

enum class Link { Wired, Wireless };
enum class MemoryArea {
    Info,
    KeyDefaults,
    KeyMap,
    LedIndexes,
    Profile,
    Colors,
    Frame,
    Macro,
    Shoot,
    Power
};

inline constexpr int kColorGroups = 8;
inline constexpr int kKeyboardProfiles = 8;
inline constexpr size_t kLiveFrameSize = 512; // room for the program's 170 lights
inline constexpr size_t kShootMemorySize = 1024;
// Record byte the onboard profile switch with a mark (event 0x11XY) sets to X.
inline constexpr size_t kProfileEventByte = 17;
inline constexpr size_t kRecordModeByte = 1; // the light mode of a profile record
inline constexpr uint8_t kMacroUnits = 16;   // 2048 bytes

// What sets one family's memory apart: its key order, its information block
// and its onboard profile records.
struct CoreModel {
    const KeyboardLayout* layout = nullptr;
    void (*initInfo)(std::vector<uint8_t>& info) = nullptr; // after the common bytes
    int profiles = 0;
    size_t stride = 0;
    size_t recordSize = 0;
    void (*initRecord)(uint8_t* record, int profile) = nullptr;
    size_t markByte = 0; // the record byte a marked profile switch (0x11XY) sets to X
    // What the onboard profile switch sends; 0: 0x10XY, or 0x11XY with a mark.
    // A family with a fixed event takes no mark.
    uint16_t profileEvent = 0;
    // The power status block as the device starts; null: a charging battery.
    void (*initPower)(std::vector<uint8_t>& power) = nullptr;
    bool battery = true; // the power state byte follows the link
    size_t shootMemory = kShootMemorySize; // bytes WriteShootData may fill
};
const CoreModel& KeyboardModel();

class KeyboardCore {
public:
    explicit KeyboardCore(const KeyboardLayout& layout = FullSizeLayout());
    explicit KeyboardCore(const CoreModel& model);

    // The reply to one output report; nullopt for a report that is no command
    // (another report id, or too short to hold a header).
    std::optional<proto::Frame> Handle(const uint8_t* request, size_t length, Link link);

    // Copies of the memory; `group` only for Colors.
    std::vector<uint8_t> Area(MemoryArea area, int group = 0) const;
    int KeyCount() const { return static_cast<int>(m_layout.defaults.size()); }
    bool LightControl() const;
    bool InConfig() const;
    // While asleep (or out of range) the keyboard does not answer its receiver.
    bool Awake() const;
    void SetAwake(bool awake);

    // Switches the onboard profile, as the keyboard's own profile key does: the
    // current index (profile byte 0) becomes `profile`, and with a mark the
    // profile's record byte 17 takes it. The event code to send, or nothing
    // for a profile the keyboard does not have.
    std::optional<uint16_t> SelectProfile(int profile, std::optional<uint8_t> mark);
    // The user switches the light mode on the keyboard itself (its Fn keys): the
    // current profile's record takes the mode value; the event to send is returned.
    uint16_t SwitchLightMode(uint8_t value);
    int CurrentProfile() const;
    // One byte of the power status block, as the device's sensors set it; false
    // outside the block.
    bool SetPowerByte(size_t index, uint8_t value);

    // A keyboard with `units` × 128 bytes of macro memory, as its information
    // block announces; the memory starts empty.
    void SetMacroUnits(uint8_t units);

private:
    struct Request {
        uint8_t command;
        uint8_t length;
        uint16_t offset;
        const uint8_t* payload;
        Link link;
    };
    // The part of one memory area a chunk addresses: `size` bytes from `base`.
    struct Window {
        std::vector<uint8_t>* bytes = nullptr;
        size_t base = 0;
        size_t size = 0;
        size_t offset = 0; // of the chunk, inside the window
    };
    enum class Access { Read, Write };
    struct Route {
        uint8_t command;
        Access access;
        Window (KeyboardCore::*window)(const Request&);
    };
    static const Route kRoutes[];

    uint8_t Run(const Request& request, proto::Frame& reply);
    uint8_t RunAction(const Request& request, proto::Frame& reply);
    static uint8_t Transfer(const Window& window, Access access, const Request& request,
                            proto::Frame& reply);
    Window Whole(std::vector<uint8_t>& bytes, const Request& request);
    Window InfoWindow(const Request& r) { return Whole(m_info, r); }
    Window DefaultsWindow(const Request& r) { return Whole(m_defaults, r); }
    Window KeyMapWindow(const Request& r) { return Whole(m_keyMap, r); }
    Window LedWindow(const Request& r) { return Whole(m_ledIndexes, r); }
    Window ProfileWindow(const Request& r) { return Whole(m_profile, r); }
    Window FrameWindow(const Request& r) { return Whole(m_frame, r); }
    Window MacroWindow(const Request& r) { return Whole(m_macro, r); }
    Window ShootWindow(const Request& r) { return Whole(m_shoot, r); }
    Window PowerWindow(const Request& r);
    Window ColorWindow(const Request& r);

    void InitInfo();
    void InitProfiles();
    void InitColors();

    mutable std::mutex m_mutex;
    CoreModel m_model;
    const KeyboardLayout& m_layout;
    std::vector<uint8_t> m_info;
    std::vector<uint8_t> m_defaults;
    std::vector<uint8_t> m_keyMap;
    std::vector<uint8_t> m_ledIndexes;
    std::vector<uint8_t> m_profile;
    std::vector<uint8_t> m_colors; // kColorGroups slots of the group stride
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_macro;
    std::vector<uint8_t> m_shoot;
    std::vector<uint8_t> m_power;
    bool m_inConfig = false;
    bool m_lightControl = false;
    bool m_awake = true;
};

} // namespace kx::emu
