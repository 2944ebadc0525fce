// The hook without any GUI application: what a headless process gets.
#include "platform/input/device_hook.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(DeviceHookModes, EachModeSendsItsMessages) {
    struct Case {
        int mode;
        HookMessage key;
        HookMessage button;
    } cases[] = {
        {1, HookMessage::KeySingleKey, HookMessage::None},
        {4, HookMessage::KeyKbMacro, HookMessage::KeyMsMacro},
        {8, HookMessage::KeyKbMacroPrevious, HookMessage::KeyMsMacroPrevious},
        {16, HookMessage::KeyKbMacroLater, HookMessage::KeyMsMacroLater},
        {32, HookMessage::KeyKbMacroSingle, HookMessage::KeyMsMacroSingle},
        {1024, HookMessage::MouKbMacro, HookMessage::None},
        {3, HookMessage::None, HookMessage::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyMessageOfMode(c.mode), c.key) << c.mode;
        EXPECT_EQ(ButtonMessageOfMode(c.mode), c.button) << c.mode;
    }
}

TEST(DeviceHookInstall, FailsWhereNothingCanCapture) {
    // No X server at this name and no windows of our own to watch.
    CDeviceHook hook;
    hook.SetDisplay("/nonexistent/kx-no-display:7");
    EXPECT_FALSE(hook.Install(4));
    EXPECT_FALSE(hook.Installed());
    EXPECT_EQ(hook.Mode(), 0);
    hook.Uninstall(); // harmless when nothing runs
    EXPECT_STREQ(CDeviceHook::kUnavailableTextId, "macro_record_unavailable_text");
}

} // namespace
} // namespace kx
