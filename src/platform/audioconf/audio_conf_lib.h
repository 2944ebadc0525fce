// AudioConfLib: the configuration interface of the headset's audio chip
// (surround, equaliser, microphone and monitoring, voice changer). Endpoints
// sit in two lists (0 playback, 1 recording) and are described by a type and
// a state; every feature is a named property read as text or written as a
// 32-bit integer or float. Three backends: the simulated chip, the ALSA mixer
// of the headset's own USB sound card, and "library absent".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kx::audioconf {

inline constexpr std::size_t kPropertyBufferSize = 1024;

// Result codes of the library: 0 success, anything else a failure.
inline constexpr int kOk = 0;
inline constexpr int kFailed = -1;
inline constexpr int kNotSupported = -2;
inline constexpr int kNoDevice = -3;

enum class Direction : int { Read = 0, Write = 1 };

// Endpoint lists and the endpoint types and state the headset page looks for.
inline constexpr int kPlaybackList = 0;
inline constexpr int kRecordingList = 1;
inline constexpr int kStateActive = 1;
namespace endpoint {
inline constexpr int kSpeakers = 1;
inline constexpr int kHeadphones = 12;
inline constexpr int kDigital = 7;
inline constexpr int kLine = 4;
inline constexpr int kMicrophone = 2;
} // namespace endpoint

struct DeviceDesc {
    int list = -1;
    int index = -1;
    int type = 0;
    int state = 0;
    std::string name;
    bool Valid() const { return list >= 0 && index >= 0; }
};

// A property value: text after a read; for a write the value at the start,
// a 32-bit integer or float (or several integers for a second argument).
class PropertyBuffer {
public:
    void Clear() { m_bytes.fill(0); }
    void SetInt(std::int32_t value);
    void SetFloat(float value);
    void SetInts(std::initializer_list<std::int32_t> values);
    std::int32_t Int(std::size_t at = 0) const;
    float Float() const;
    // The text a read left, up to the first zero byte.
    void SetText(std::string_view text);
    std::string Text() const;
    std::optional<long> TextAsInt() const;
    std::optional<double> TextAsFloat() const;
    const std::uint8_t* Data() const { return m_bytes.data(); }

private:
    std::array<std::uint8_t, kPropertyBufferSize> m_bytes{};
};

class AudioConfLib {
public:
    virtual ~AudioConfLib() = default;
    // The backend's name for the debug output.
    virtual std::string_view BackendName() const = 0;
    // False for the absent library: no operation of it may be called.
    virtual bool Loaded() const { return true; }
    virtual int ConfLibInit() = 0;
    virtual void CreateDeviceList() = 0;
    virtual int GetDeviceCount(int list) = 0;
    // False when the list has no endpoint `index`.
    virtual bool GetDeviceById(int list, int index, DeviceDesc& out) = 0;
    virtual int PropertyControl(const DeviceDesc& device, std::string_view name,
                                PropertyBuffer& value, const PropertyBuffer* second,
                                Direction direction) = 0;
};

// The backends by their setting names: "simulated", "alsa", "none"; an unknown
// name gives the absent library.
std::unique_ptr<AudioConfLib> CreateAudioConfLib(std::string_view backend);
// The backend the user's settings choose ("Headset/AudioConfig" in the
// settings file, `settingsFile` empty: the user's); "simulated" when unset.
std::string ConfiguredBackend(const std::string& settingsFile = {});

} // namespace kx::audioconf
