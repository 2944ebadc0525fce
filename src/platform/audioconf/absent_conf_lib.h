// The library absent: nothing loads, so the headset's audio features stay
// still while its lamps and profiles work on.
#pragma once

#include "platform/audioconf/audio_conf_lib.h"

namespace kx::audioconf {

class AbsentConfLib : public AudioConfLib {
public:
    std::string_view BackendName() const override { return "none"; }
    bool Loaded() const override { return false; }
    int ConfLibInit() override { return kFailed; }
    void CreateDeviceList() override {}
    int GetDeviceCount(int) override { return 0; }
    bool GetDeviceById(int, int, DeviceDesc&) override { return false; }
    int PropertyControl(const DeviceDesc&, std::string_view, PropertyBuffer&, const PropertyBuffer*,
                        Direction) override {
        return kNotSupported;
    }
};

} // namespace kx::audioconf
