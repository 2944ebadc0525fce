#include "app/instance_guard.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Without a session bus the guard is a lock in the runtime folder.
TEST(InstanceGuard, LockFileKeepsASecondInstanceOutUntilTheFirstEnds) {
    test::TempDir runtime;
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QByteArray::fromStdString(runtime / "nobus"));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.Path()));
    {
        InstanceGuard first;
        ASSERT_EQ(first.Acquire(), InstanceGuard::Outcome::First);
        EXPECT_FALSE(first.UsesSessionBus());
        InstanceGuard second;
        EXPECT_EQ(second.Acquire(), InstanceGuard::Outcome::AlreadyRunning);
    }
    InstanceGuard later;
    EXPECT_EQ(later.Acquire(), InstanceGuard::Outcome::First);
}

} // namespace
} // namespace kx
