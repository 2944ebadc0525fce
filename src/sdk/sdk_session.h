// One client's conversation: each whole packet it sends is answered from the
// published device list, and device work is handed to the host. A packet that
// is not what it declares ends the conversation; one addressed to a device,
// zone, LED or mode that is not there is dropped (the list may just have
// changed under the client).
#pragma once

#include "sdk/sdk_controller.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kx::sdk {

// The first mode of every controller: the colours come from the client.
inline constexpr std::int32_t kDirectModeIndex = 0;

struct DeviceList {
    std::uint64_t generation = 0; // changes whenever the devices themselves change
    std::vector<Controller> controllers;
};

// Where the device work goes. Called on the server thread: it must return at
// once and keep no more than it needs (the newest colours win).
class IServerHost {
public:
    // Every LED's colour of the device, in its LED order.
    virtual void TakeColours(std::uint64_t generation, std::uint32_t device,
                             const std::vector<Rgb>& colours) = 0;
    virtual void TakeMode(std::uint64_t generation, std::uint32_t device, std::uint32_t mode,
                          const ModeData& data, bool save) = 0;

protected:
    ~IServerHost() = default;
};

class Session {
public:
    // False when the packet is malformed: the connection is to be closed.
    bool Handle(const Header& header, std::span<const std::uint8_t> body, DeviceList& devices,
                IServerHost& host, std::vector<std::uint8_t>& out);

    std::uint32_t Version() const { return m_version; }
    const std::string& ClientName() const { return m_name; }

private:
    bool SetColours(const Header& header, std::span<const std::uint8_t> body, DeviceList& devices,
                    IServerHost& host);
    bool SetMode(const Header& header, std::span<const std::uint8_t> body, DeviceList& devices,
                 IServerHost& host);

    std::uint32_t m_version = 0; // as negotiated; 0 until the client asks
    std::string m_name;
};

// A whole packet: header and body.
void AppendPacket(std::vector<std::uint8_t>& out, std::uint32_t device, PacketId id,
                  std::span<const std::uint8_t> body);

} // namespace kx::sdk
