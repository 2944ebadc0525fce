// An in-process HID backend for fuzzing device replies: one collection with a
// given descriptor whose reads hand out the input, one report at a time. A
// report is a control byte and 64 bytes; control bit 0 copies the command,
// length and offset of the last request into the reply so the transport
// takes it as the answer, and the fuzzer still reaches the rest.
#pragma once

#include "platform/hid/hid_backend.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kx::fuzz {

inline constexpr const char* kFuzzPath = "fuzz#vid_1a2b&pid_3c4d&mi_01&col01#0";

struct ReplyFeed {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::uint8_t lastRequest[64] = {};
};

class FeedConnection : public hid::HidConnection {
public:
    FeedConnection(std::vector<std::uint8_t> descriptor, ReplyFeed& feed)
        : m_descriptor(std::move(descriptor)), m_feed(feed) {}
    const hid::DeviceAttributes& Attributes() const override { return m_attributes; }
    const std::vector<std::uint8_t>& ReportDescriptor() const override { return m_descriptor; }
    hid::IoStatus Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& received, int,
                       int) override {
        received = 0;
        if (m_feed.size == 0)
            return hid::IoStatus::Timeout; // never waits: the input is all there is
        const std::uint8_t control = m_feed.data[0];
        const std::size_t n = std::min({m_feed.size - 1, capacity, std::size_t{64}});
        std::memcpy(buffer, m_feed.data + 1, n);
        if ((control & 1) && capacity >= 7)
            std::memcpy(buffer + 3, m_feed.lastRequest + 3, 4);
        m_feed.data += 1 + n;
        m_feed.size -= 1 + n;
        received = n;
        return hid::IoStatus::Ok;
    }
    hid::IoStatus Write(const std::uint8_t* report, std::size_t length, std::size_t& sent, int,
                        int) override {
        std::memcpy(m_feed.lastRequest, report, std::min(length, sizeof m_feed.lastRequest));
        sent = length;
        return hid::IoStatus::Ok;
    }

private:
    hid::DeviceAttributes m_attributes{0x1a2b, 0x3c4d, 0x0100};
    std::vector<std::uint8_t> m_descriptor;
    ReplyFeed& m_feed;
};

class FeedBackend : public hid::HidBackend {
public:
    FeedBackend(std::vector<std::uint8_t> descriptor, ReplyFeed& feed)
        : m_descriptor(std::move(descriptor)), m_feed(feed) {}
    const char* Name() const override { return "fuzz"; }
    bool Enumerate(std::vector<std::string>& paths) override {
        paths.push_back(kFuzzPath);
        return true;
    }
    bool OwnsPath(const std::string& path) const override { return path == kFuzzPath; }
    std::unique_ptr<hid::HidConnection> Open(const std::string&, hid::OpenMode) override {
        return std::make_unique<FeedConnection>(m_descriptor, m_feed);
    }
    bool Probe(const std::string& path) override { return path == kFuzzPath; }

private:
    std::vector<std::uint8_t> m_descriptor;
    ReplyFeed& m_feed;
};

} // namespace kx::fuzz
