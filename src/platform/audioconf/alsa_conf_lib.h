// The ALSA mixer backend: the headset's own USB sound card (found by its USB
// id, or named), with the microphone's capture switch and volume and the
// monitoring path (the microphone's playback side) served from its mixer
// controls where the card has them. Every other property is not supported.
#pragma once

#include "platform/audioconf/audio_conf_lib.h"

#include <vector>

struct _snd_mixer;
struct _snd_mixer_elem;

namespace kx::audioconf {

class AlsaConfLib : public AudioConfLib {
public:
    // `card` empty: the card whose USB id is the headset's; else an ALSA card
    // name such as "hw:1".
    explicit AlsaConfLib(std::string card = {});
    ~AlsaConfLib() override;

    std::string_view BackendName() const override { return "alsa"; }
    int ConfLibInit() override;
    void CreateDeviceList() override;
    int GetDeviceCount(int list) override;
    bool GetDeviceById(int list, int index, DeviceDesc& out) override;
    int PropertyControl(const DeviceDesc& device, std::string_view name, PropertyBuffer& value,
                        const PropertyBuffer* second, Direction direction) override;

    // The card in use ("hw:N"), empty without one.
    const std::string& CardName() const { return m_cardName; }
    // The card of the headset (USB id 0c76:1630), empty when none is present.
    static std::string FindHeadsetCard();

private:
    enum class Side { Capture, Playback };
    int Switch(Side side, PropertyBuffer& value, Direction direction);
    int Scalar(Side side, PropertyBuffer& value, Direction direction);
    int Decibels(Side side, PropertyBuffer& value, Direction direction);
    int Range(Side side, int which, PropertyBuffer& value);
    _snd_mixer_elem* Element(Side side) const;
    void Close();

    std::string m_requested;
    std::string m_cardName;
    _snd_mixer* m_mixer = nullptr;
    _snd_mixer_elem* m_capture = nullptr;
    _snd_mixer_elem* m_monitor = nullptr;
    bool m_hasPlayback = false;
    std::vector<DeviceDesc> m_lists[2];
};

} // namespace kx::audioconf
