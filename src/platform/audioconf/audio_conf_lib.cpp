#include "platform/audioconf/audio_conf_lib.h"

#include "platform/audioconf/absent_conf_lib.h"
#include "platform/audioconf/alsa_conf_lib.h"
#include "platform/audioconf/simulated_chip.h"
#include "platform/settings_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kx::audioconf {

void PropertyBuffer::SetInt(std::int32_t value) {
    Clear();
    std::memcpy(m_bytes.data(), &value, sizeof value);
}

void PropertyBuffer::SetFloat(float value) {
    Clear();
    std::memcpy(m_bytes.data(), &value, sizeof value);
}

void PropertyBuffer::SetInts(std::initializer_list<std::int32_t> values) {
    Clear();
    std::size_t at = 0;
    for (std::int32_t v : values) {
        if (at + sizeof v > m_bytes.size())
            break;
        std::memcpy(m_bytes.data() + at, &v, sizeof v);
        at += sizeof v;
    }
}

std::int32_t PropertyBuffer::Int(std::size_t at) const {
    std::int32_t v = 0;
    if (at < m_bytes.size() / sizeof v)
        std::memcpy(&v, m_bytes.data() + at * sizeof v, sizeof v);
    return v;
}

float PropertyBuffer::Float() const {
    float v = 0;
    std::memcpy(&v, m_bytes.data(), sizeof v);
    return v;
}

void PropertyBuffer::SetText(std::string_view text) {
    Clear();
    // The last byte stays zero so the text always ends inside the buffer.
    std::copy_n(text.begin(), std::min(text.size(), m_bytes.size() - 1), m_bytes.begin());
}

std::string PropertyBuffer::Text() const {
    const auto end = std::find(m_bytes.begin(), m_bytes.end() - 1, std::uint8_t{0});
    return std::string(m_bytes.begin(), end);
}

std::optional<long> PropertyBuffer::TextAsInt() const {
    const std::string text = Text();
    long v = 0;
    const char* first = text.data();
    while (first < text.data() + text.size() && *first == ' ')
        ++first;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    if (ec != std::errc() || end == first)
        return std::nullopt;
    return v;
}

std::optional<double> PropertyBuffer::TextAsFloat() const {
    const std::string text = Text();
    double v = 0;
    const char* first = text.data();
    while (first < text.data() + text.size() && *first == ' ')
        ++first;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    if (ec != std::errc() || end == first)
        return std::nullopt;
    return v;
}

std::unique_ptr<AudioConfLib> CreateAudioConfLib(std::string_view backend) {
    if (backend == "simulated")
        return std::make_unique<SimulatedChip>();
    if (backend == "alsa")
        return std::make_unique<AlsaConfLib>();
    return std::make_unique<AbsentConfLib>();
}

std::string ConfiguredBackend(const std::string& settingsFile) {
    const SettingsFile settings(SettingsFileOrUser(settingsFile));
    const QString name =
        settings.Value(QStringLiteral("Headset/AudioConfig"), QStringLiteral("simulated"))
            .toString()
            .trimmed()
            .toLower();
    return name.isEmpty() ? std::string("simulated") : name.toStdString();
}

} // namespace kx::audioconf
