// The desktop session's key repeat: the panel's values converted, and set on
// a real X server where the session allows it.
#include "platform/desktop/session_key_repeat.h"

#include "support/xvfb.h"

#include <gtest/gtest.h>

namespace kx::desktop {
namespace {

TEST(KeyRepeatOf, PanelValuesBecomeDelayAndInterval) {
    struct Case {
        int rate, delayIndex;
        KeyRepeat expected;
    };
    const Case cases[] = {
        {0, 0, {250, 400}},   {100, 3, {1000, 33}}, {50, 1, {500, 62}},
        {-5, -1, {250, 400}}, {900, 9, {1000, 33}}, // outside: the nearest end
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyRepeatOf(c.rate, c.delayIndex), c.expected) << c.rate << " " << c.delayIndex;
}

// What the panel shows for a session's repeat comes back as that repeat, and
// a repeat set elsewhere shows as the nearest panel values.
TEST(KeyRepeatOf, TheSessionsRepeatShowsAsThePanelsValues) {
    for (int rate : {0, 5, 37, 82, 100})
        for (int delay : {0, 1, 2, 3}) {
            const PanelRepeat shown = PanelRepeatOf(KeyRepeatOf(rate, delay));
            EXPECT_EQ(shown.rate, rate) << rate << "/" << delay;
            EXPECT_EQ(shown.delayIndex, delay) << rate << "/" << delay;
        }
    const struct {
        KeyRepeat session;
        int rate, delayIndex;
    } cases[] = {{{660, 40}, 82, 2}, {{100, 10}, 100, 0}, {{5000, 2000}, 0, 3}, {{0, 0}, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PanelRepeatOf(c.session).rate, c.rate) << c.session.intervalMs;
        EXPECT_EQ(PanelRepeatOf(c.session).delayIndex, c.delayIndex) << c.session.delayMs;
    }
}

TEST(SessionKeyRepeat, AnX11SessionTakesTheValues) {
    test::XvfbServer x;
    if (x.Display().empty())
        GTEST_SKIP() << "Xvfb did not start";
    SessionKeyRepeat session(x.Display());
    ASSERT_TRUE(session.Available());
    for (const KeyRepeat& r : {KeyRepeatOf(100, 0), KeyRepeatOf(0, 3), KeyRepeatOf(40, 2)}) {
        ASSERT_TRUE(session.Apply(r));
        EXPECT_EQ(session.Read(), r);
    }
    EXPECT_FALSE(session.Apply({0, 0}));
}

TEST(SessionKeyRepeat, WithoutADisplayNothingIsSet) {
    SessionKeyRepeat none(":9999"); // no server answers there
    EXPECT_FALSE(none.Available());
    EXPECT_FALSE(none.Apply(KeyRepeatOf(50, 1)));
    EXPECT_EQ(none.Read(), std::nullopt);
}

} // namespace
} // namespace kx::desktop
