// Suspend and resume of the computer, from logind's PrepareForSleep signal
// on the system bus. Without a system bus or logind nothing is reported.
#pragma once

#include <QObject>
#include <functional>

namespace kx {

class SleepWatcher : public QObject {
    Q_OBJECT

public:
    // sleeping(true) before a suspend, sleeping(false) after the resume.
    explicit SleepWatcher(std::function<void(bool)> sleeping);
    bool Watching() const { return m_watching; }

private slots:
    void PrepareForSleep(bool start);

private:
    std::function<void(bool)> m_sleeping;
    bool m_watching = false;
};

} // namespace kx
