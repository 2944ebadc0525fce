// The keyboard and its receiver emulated on a private virtual bus, with the
// frames their firmware sees and sends recorded, and a transport opened on
// either link the way the device layer opens one.
#pragma once

#include "support/virtual_bus_fixture.h"

#include "device/protocol/report_transport.h"
#include "firmware/firmware_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace kx::test {

class FrameLog {
public:
    void Add(emu::TraceKind kind, const proto::Frame& frame) {
        std::lock_guard lock(m_mutex);
        (kind == emu::TraceKind::Request ? m_requests : m_replies).push_back(frame);
    }
    std::vector<proto::Frame> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::vector<proto::Frame> Replies() const {
        std::lock_guard lock(m_mutex);
        return m_replies;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
        m_replies.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<proto::Frame> m_requests;
    std::vector<proto::Frame> m_replies;
};

// A bus peer that answers every report with the report itself and keeps what it got.
class EchoPeer : public emu::ReportHandler {
public:
    void OnOutputReport(emu::VirtualCollection& from, const uint8_t* report,
                        size_t length) override {
        {
            std::lock_guard lock(m_mutex);
            m_reports.emplace_back(report, report + length);
        }
        from.SendInput(report, length);
    }
    std::vector<std::vector<uint8_t>> Reports() const {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_reports;
};

struct EmulatedDevice {
    emu::VirtualDevice* device = nullptr;
    emu::DeviceFirmware* firmware = nullptr;
    std::shared_ptr<emu::KeyboardCore> core;
    std::shared_ptr<FrameLog> log = std::make_shared<FrameLog>();
};

class EmulatedKeyboardTest : public VirtualBusFixture {
protected:
    // A keyboard-like command collection answered by `peer` instead of firmware.
    std::string PublishPeer(emu::ReportHandler* peer) {
        for (const emu::CollectionDesc& desc :
             emu::CollectionsOf(emu::DeviceModel::Keyboard, "peer"))
            if (emu::RoleOf(emu::DeviceModel::Keyboard, desc) == emu::CollectionRole::Command)
                if (emu::VirtualCollection* c = m_bus.Publish(desc, peer))
                    return c->Path();
        ADD_FAILURE() << "cannot publish the peer";
        return {};
    }

    EmulatedDevice Emulate(emu::DeviceModel model,
                           std::shared_ptr<emu::KeyboardCore> core = nullptr) {
        EmulatedDevice d;
        d.device = &Plug(model);
        auto firmware = emu::CreateFirmware(*d.device, std::move(core));
        d.firmware = firmware.get();
        d.core = emu::KeyboardCoreOf(firmware.get());
        firmware->SetTrace([log = d.log](const std::string&, emu::TraceKind kind,
                                         const proto::Frame& frame) { log->Add(kind, frame); });
        d.device->SetFirmware(std::move(firmware));
        return d;
    }

    // A transport on the device's command collection: link 1 wired, 2 the receiver.
    std::unique_ptr<CReportTransport> Connect(const EmulatedDevice& d, int link) {
        return ConnectPath(CommandPath(*d.device), link);
    }

    std::unique_ptr<CReportTransport> ConnectPath(const std::string& path, int link) {
        auto t = std::make_unique<CReportTransport>(m_system);
        CHidDevice& handle = link == proto::kLinkWireless ? t->WirelessDevice() : t->WiredDevice();
        EXPECT_TRUE(handle.Open(path, true, true, true, false));
        t->SetLinkType(link);
        t->SetOpen(true);
        return t;
    }
};

} // namespace kx::test
