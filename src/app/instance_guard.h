// One running Kestrelix per user session. Owning the well-known name on the
// session bus is the guard; a second start asks the owner to come to the
// front and leaves. Where no session bus exists, a lock file in the runtime
// folder keeps the guard (a second start then simply leaves).
#pragma once

#include "app/bus_names.h"
#include "app/program_bus.h"

#include <QObject>
#include <QString>

namespace kx {

class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Outcome { First, AlreadyRunning };

    explicit InstanceGuard(QObject* parent = nullptr);
    ~InstanceGuard() override;

    // Takes the guard, or (when another instance holds it) asks that one to
    // come to the front.
    Outcome Acquire();
    bool UsesSessionBus() const { return m_onBus; }
    // The object other programs reach on the bus (present without a bus too).
    ProgramBus& Bus() { return m_bus; }

signals:
    void raiseRequested();

private:
    bool AcquireLockFile();
    ProgramBus m_bus;
    bool m_onBus = false;
    int m_lockFd = -1;
};

} // namespace kx
