#include "platform/audioconf/alsa_conf_lib.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

namespace kx::audioconf {
namespace {

constexpr const char* kHeadsetUsbId = "0c76:1630";
constexpr const char* kCaptureNames[] = {"Mic", "Headset", "Capture"};
constexpr const char* kMonitorNames[] = {"Mic", "Sidetone", "Headset"};
constexpr const char* kPlaybackNames[] = {"PCM", "Headphone", "Speaker", "Headset"};
constexpr int kFeatureFields = 7;

std::string Number(double v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

snd_mixer_elem_t* FindElement(snd_mixer_t* mixer, const char* const* names, std::size_t count,
                              int (*has)(snd_mixer_elem_t*)) {
    for (std::size_t i = 0; i < count; ++i) {
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, names[i]);
        snd_mixer_elem_t* e = snd_mixer_find_selem(mixer, id);
        if (e && has(e))
            return e;
    }
    return nullptr;
}

int HasCapture(snd_mixer_elem_t* e) {
    return snd_mixer_selem_has_capture_volume(e) || snd_mixer_selem_has_capture_switch(e);
}

int HasPlayback(snd_mixer_elem_t* e) {
    return snd_mixer_selem_has_playback_volume(e) || snd_mixer_selem_has_playback_switch(e);
}

} // namespace

AlsaConfLib::AlsaConfLib(std::string card) : m_requested(std::move(card)) {}

AlsaConfLib::~AlsaConfLib() {
    Close();
}

void AlsaConfLib::Close() {
    if (m_mixer)
        snd_mixer_close(m_mixer);
    m_mixer = nullptr;
    m_capture = m_monitor = nullptr;
}

std::string AlsaConfLib::FindHeadsetCard() {
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        std::ifstream usbid("/proc/asound/card" + std::to_string(card) + "/usbid");
        std::string id;
        if (usbid >> id && id == kHeadsetUsbId)
            return "hw:" + std::to_string(card);
    }
    return {};
}

int AlsaConfLib::ConfLibInit() {
    Close();
    m_cardName = m_requested.empty() ? FindHeadsetCard() : m_requested;
    if (m_cardName.empty())
        return kOk; // no headset card: the lists stay empty
    if (snd_mixer_open(&m_mixer, 0) < 0) {
        m_mixer = nullptr;
        return kFailed;
    }
    if (snd_mixer_attach(m_mixer, m_cardName.c_str()) < 0 ||
        snd_mixer_selem_register(m_mixer, nullptr, nullptr) < 0 || snd_mixer_load(m_mixer) < 0) {
        Close();
        return kFailed;
    }
    m_capture = FindElement(m_mixer, kCaptureNames, std::size(kCaptureNames), HasCapture);
    m_monitor = FindElement(m_mixer, kMonitorNames, std::size(kMonitorNames), HasPlayback);
    m_hasPlayback = FindElement(m_mixer, kPlaybackNames, std::size(kPlaybackNames), HasPlayback);
    return kOk;
}

void AlsaConfLib::CreateDeviceList() {
    m_lists[0].clear();
    m_lists[1].clear();
    if (!m_mixer)
        return;
    if (m_hasPlayback)
        m_lists[0].push_back({kPlaybackList, 0, endpoint::kHeadphones, kStateActive, m_cardName});
    if (m_capture)
        m_lists[1].push_back({kRecordingList, 0, endpoint::kMicrophone, kStateActive, m_cardName});
}

int AlsaConfLib::GetDeviceCount(int list) {
    return list == kPlaybackList || list == kRecordingList ? static_cast<int>(m_lists[list].size())
                                                           : 0;
}

bool AlsaConfLib::GetDeviceById(int list, int index, DeviceDesc& out) {
    if ((list != kPlaybackList && list != kRecordingList) || index < 0 ||
        index >= static_cast<int>(m_lists[list].size()))
        return false;
    out = m_lists[list][static_cast<std::size_t>(index)];
    return true;
}

snd_mixer_elem_t* AlsaConfLib::Element(Side side) const {
    return side == Side::Capture ? m_capture : m_monitor;
}

int AlsaConfLib::Switch(Side side, PropertyBuffer& value, Direction direction) {
    snd_mixer_elem_t* e = Element(side);
    const bool capture = side == Side::Capture;
    if (!e ||
        !(capture ? snd_mixer_selem_has_capture_switch(e) : snd_mixer_selem_has_playback_switch(e)))
        return kNotSupported;
    if (direction == Direction::Read) {
        int on = 0;
        const int r = capture
                          ? snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on)
                          : snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
        if (r < 0)
            return kFailed;
        value.SetText(on ? "0" : "1"); // the property is the mute, the switch is "on"
        return kOk;
    }
    const int on = value.Int() ? 0 : 1;
    const int r = capture ? snd_mixer_selem_set_capture_switch_all(e, on)
                          : snd_mixer_selem_set_playback_switch_all(e, on);
    return r < 0 ? kFailed : kOk;
}

int AlsaConfLib::Scalar(Side side, PropertyBuffer& value, Direction direction) {
    snd_mixer_elem_t* e = Element(side);
    const bool capture = side == Side::Capture;
    if (!e ||
        !(capture ? snd_mixer_selem_has_capture_volume(e) : snd_mixer_selem_has_playback_volume(e)))
        return kNotSupported;
    long min = 0, max = 0;
    if ((capture ? snd_mixer_selem_get_capture_volume_range(e, &min, &max)
                 : snd_mixer_selem_get_playback_volume_range(e, &min, &max)) < 0 ||
        max <= min)
        return kFailed;
    if (direction == Direction::Read) {
        long v = 0;
        if ((capture ? snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v)
                     : snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v)) < 0)
            return kFailed;
        value.SetText(Number(static_cast<double>(v - min) / static_cast<double>(max - min)));
        return kOk;
    }
    const double scalar = std::clamp(static_cast<double>(value.Float()), 0.0, 1.0);
    const long v = min + std::lround(scalar * static_cast<double>(max - min));
    const int r = capture ? snd_mixer_selem_set_capture_volume_all(e, v)
                          : snd_mixer_selem_set_playback_volume_all(e, v);
    return r < 0 ? kFailed : kOk;
}

int AlsaConfLib::Decibels(Side side, PropertyBuffer& value, Direction direction) {
    snd_mixer_elem_t* e = Element(side);
    if (!e || direction != Direction::Read)
        return kNotSupported;
    long db = 0;
    const int r = side == Side::Capture
                      ? snd_mixer_selem_get_capture_dB(e, SND_MIXER_SCHN_FRONT_LEFT, &db)
                      : snd_mixer_selem_get_playback_dB(e, SND_MIXER_SCHN_FRONT_LEFT, &db);
    if (r < 0)
        return kNotSupported;
    value.SetText(Number(static_cast<double>(db) / 100.0));
    return kOk;
}

// which: 0 the maximum, 1 the minimum, 2 the step (dB).
int AlsaConfLib::Range(Side side, int which, PropertyBuffer& value) {
    snd_mixer_elem_t* e = Element(side);
    if (!e)
        return kNotSupported;
    long minDb = 0, maxDb = 0, min = 0, max = 0;
    const bool capture = side == Side::Capture;
    if ((capture ? snd_mixer_selem_get_capture_dB_range(e, &minDb, &maxDb)
                 : snd_mixer_selem_get_playback_dB_range(e, &minDb, &maxDb)) < 0 ||
        (capture ? snd_mixer_selem_get_capture_volume_range(e, &min, &max)
                 : snd_mixer_selem_get_playback_volume_range(e, &min, &max)) < 0 ||
        max <= min)
        return kNotSupported;
    const double values[] = {maxDb / 100.0, minDb / 100.0,
                             (maxDb - minDb) / 100.0 / static_cast<double>(max - min)};
    value.SetText(Number(values[which]));
    return kOk;
}

int AlsaConfLib::PropertyControl(const DeviceDesc& device, std::string_view name,
                                 PropertyBuffer& value, const PropertyBuffer* second,
                                 Direction direction) {
    (void)second; // the mixer needs no channel argument: every channel is set
    if (!m_mixer || !device.Valid() || device.index >= GetDeviceCount(device.list))
        return kNoDevice;
    snd_mixer_handle_events(m_mixer); // changes made elsewhere since the last call
    if (name == "GetSupportFeature") {
        if (direction != Direction::Read)
            return kNotSupported;
        std::string fields = "0";
        for (int i = 1; i < kFeatureFields; ++i)
            fields += ",0";
        value.SetText(fields);
        return kOk;
    }
    if (device.list != kRecordingList)
        return kNotSupported;
    struct Row {
        std::string_view name;
        Side side;
        int what; // 0 switch, 1 scalar, 2 dB, 3.. range 0..2
    };
    static constexpr Row kRows[] = {
        {"MuteControl", Side::Capture, 0},      {"VolumeScalarControl", Side::Capture, 1},
        {"VolumeControl", Side::Capture, 2},    {"GetMaxVol", Side::Capture, 3},
        {"GetMinVol", Side::Capture, 4},        {"GetVolStep", Side::Capture, 5},
        {"AAMuteControl", Side::Playback, 0},   {"AAVolumeScalarControl", Side::Playback, 1},
        {"AAVolumeControl", Side::Playback, 2}, {"GetAAMaxVol", Side::Playback, 3},
        {"GetAAMinVol", Side::Playback, 4},     {"GetAAVolStep", Side::Playback, 5},
    };
    for (const Row& row : kRows) {
        if (row.name != name)
            continue;
        switch (row.what) {
        case 0:
            return Switch(row.side, value, direction);
        case 1:
            return Scalar(row.side, value, direction);
        case 2:
            return Decibels(row.side, value, direction);
        default:
            return direction == Direction::Read ? Range(row.side, row.what - 3, value)
                                                : kNotSupported;
        }
    }
    return kNotSupported;
}

} // namespace kx::audioconf
