// The simulated audio chip: the headset's endpoints in their two lists and a
// property store per endpoint, answering as the chip's configuration library
// would: values read back as text, read-only properties refuse writes,
// unknown ones are not supported. Failures can be injected per property and
// direction, and every write is logged, so the page can be tested without the
// chip and the demo has one to drive.
#pragma once

#include "platform/audioconf/audio_conf_lib.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace kx::audioconf {

class SimulatedChip : public AudioConfLib {
public:
    enum class Kind { Int, Float, ReadOnly };
    struct Property {
        Kind kind = Kind::Int;
        std::string value;
    };
    struct Write {
        int list = -1;
        std::string name;
        std::string value;                    // as the chip stores it
        std::array<std::int32_t, 3> second{}; // the second buffer's first integers
        bool hasSecond = false;
    };

    SimulatedChip();

    std::string_view BackendName() const override { return "simulated"; }
    int ConfLibInit() override;
    void CreateDeviceList() override;
    int GetDeviceCount(int list) override;
    bool GetDeviceById(int list, int index, DeviceDesc& out) override;
    int PropertyControl(const DeviceDesc& device, std::string_view name, PropertyBuffer& value,
                        const PropertyBuffer* second, Direction direction) override;

    // --- For tests and the demo --------------------------------------------------------
    void SetInitResult(int result) { m_initResult = result; }
    // Replaces a list's endpoints (each gets the property set of its list).
    void SetEndpoints(int list, std::vector<DeviceDesc> endpoints);
    // Every call of `name` in `direction` on any endpoint fails.
    void FailProperty(const std::string& name, Direction direction);
    void ClearFailures() { m_failures.clear(); }
    // The value text of a property of endpoint `index` in `list`; empty when absent.
    std::string Value(int list, int index, const std::string& name) const;
    void SetValue(int list, int index, const std::string& name, const std::string& value);
    void RemoveProperty(int list, int index, const std::string& name);
    const std::vector<Write>& Writes() const { return m_writes; }
    void ClearWrites() { m_writes.clear(); }
    // The last value written to `name`; empty when none was.
    std::string LastWrite(const std::string& name) const;
    int PropertyCalls() const { return m_calls; }
    bool Initialised() const { return m_initialised; }

private:
    using Store = std::map<std::string, Property, std::less<>>;
    struct Endpoint {
        DeviceDesc desc;
        Store props;
    };
    static Store PlaybackProperties();
    static Store RecordingProperties();
    Endpoint* Find(int list, int index);
    const Endpoint* Find(int list, int index) const;

    std::array<std::vector<Endpoint>, 2> m_lists;
    std::set<std::pair<std::string, Direction>, std::less<>> m_failures;
    std::vector<Write> m_writes;
    int m_initResult = kOk;
    bool m_initialised = false;
    bool m_listed = false;
    int m_calls = 0;
};

} // namespace kx::audioconf
