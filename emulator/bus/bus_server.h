// Server side of the virtual HID bus: publishes collections as sockets in the
// bus folder, accepts connections, delivers output reports to a handler and
// input reports to every connection. One I/O thread serves the whole bus;
// handlers and posted tasks run on it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kx::emu {

class VirtualCollection;

class ReportHandler {
public:
    virtual ~ReportHandler() = default;
    // An output report arrived on `from` (byte 0 the report id). Runs on the bus thread.
    virtual void OnOutputReport(VirtualCollection& from, const uint8_t* report, size_t length) = 0;
};

struct CollectionDesc {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
    int interfaceNo = -1; // -1: no "&mi_" tag
    int collection = -1;  // -1: no "&col" tag
    std::string serial;
    std::vector<uint8_t> reportDescriptor;
};

class BusServer {
public:
    // Creates the bus folder (mode 0700) when missing.
    explicit BusServer(std::string busDir);
    ~BusServer();
    BusServer(const BusServer&) = delete;
    BusServer& operator=(const BusServer&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& BusDir() const { return m_busDir; }

    // Creates the collection and makes it present; null when the socket cannot be made.
    VirtualCollection* Publish(const CollectionDesc& desc, ReportHandler* handler);
    // Removes the socket file and closes every connection; the collection can be replugged.
    void Unplug(VirtualCollection* collection);
    bool Replug(VirtualCollection* collection);

    // Runs `task` on the bus thread after `delay` (zero: as soon as possible).
    void Post(std::function<void()> task,
              std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Waits until every task already due has run.
    void Flush();

private:
    friend class VirtualCollection;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_busDir;
    bool m_ok = false;
};

class VirtualCollection {
public:
    const CollectionDesc& Desc() const { return m_desc; }
    const std::string& Path() const { return m_path; }
    bool Present() const;
    int ConnectionCount() const;
    // Sends one input report to every open connection. A connection whose queue is
    // full loses the report, as a real device's input queue would.
    void SendInput(const uint8_t* report, size_t length);
    void SendInput(const std::vector<uint8_t>& report) { SendInput(report.data(), report.size()); }
    ReportHandler* Handler() const { return m_handler; }
    void SetHandler(ReportHandler* handler) { m_handler = handler; }

private:
    friend class BusServer;
    friend struct BusServer::Impl;
    VirtualCollection(BusServer::Impl& bus, CollectionDesc desc, std::string path,
                      ReportHandler* handler)
        : m_bus(bus), m_desc(std::move(desc)), m_path(std::move(path)), m_handler(handler) {}
    BusServer::Impl& m_bus;
    CollectionDesc m_desc;
    std::string m_path;
    ReportHandler* m_handler;
    int m_listenFd = -1;
    std::vector<int> m_connections;
};

} // namespace kx::emu
