// The user's running programs, for the automatic profiles where no desktop
// says which window has the focus: the kernel's process connector announces
// each exec and exit where the program may listen to it (it needs
// CAP_NET_ADMIN on most kernels); otherwise /proc is scanned once a second.
#pragma once

#include "platform/desktop/program_watch.h"

#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>

namespace kx::desktop {

class ProcessWatch : public ProgramWatch {
public:
    enum class Source { Connector, Scan };
    // Null when the source cannot be used (the connector refused).
    static std::unique_ptr<ProcessWatch> Start(Source source);
    ~ProcessWatch() override;
    const char* Name() const override;

    static constexpr int kScanMs = 1000;

private:
    explicit ProcessWatch(Source source) : m_source(source) {}
    bool OpenConnector();
    void OnConnectorReadable();
    void Scan();
    void Publish();
    void Seen(int pid);

    Source m_source;
    std::map<int, ProgramInfo> m_running;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace kx::desktop
