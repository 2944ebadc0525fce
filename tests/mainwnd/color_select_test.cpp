// The colour picker: its saved colours file, the edits, the results, and one
// picker at a time.
#include "main_wnd_fixture.h"

#include "panels/color_select_wnd.h"
#include "profile/json_helpers.h"
#include "profile/text_utils.h"

#include <QTimer>
#include <filesystem>

namespace kx::test {
namespace {

namespace fs = std::filesystem;

class ColorSelectTest : public MainWndTest {
protected:
    // Runs `act` inside the picker's modal loop, on the picker.
    int Pick(quint32& color, const std::function<void(panels::CColorSelectWnd&)>& act) {
        // PickColor blocks in a modal loop, so the action has to be queued before the call; the
        // timer then fires inside that loop. The action must end by closing the picker, or
        // PickColor doesn't return.
        QTimer::singleShot(0, [this, act] {
            EXPECT_TRUE(WaitUntil([this] { return Picker() && Picker()->Opened(); }));
            if (Picker())
                act(*Picker());
        });
        return m_wnd->PickColor(color);
    }
    panels::CColorSelectWnd* Picker() const { return m_wnd->ColorPicker(); }
    static ui::CControlUI* In(panels::CColorSelectWnd& p, const QString& name) {
        return p.GetPaintManager().FindControl(name);
    }
    static void Send(panels::CColorSelectWnd& p, const QString& name, const QString& type) {
        p.GetPaintManager().SendNotify(In(p, name), type);
    }
    // Selecting takes two steps, setting the option's state and then sending selectchanged, which
    // is what the picker reacts to. The name must belong to a COptionUI, as the cast result is
    // used at once.
    static void Select(panels::CColorSelectWnd& p, const QString& name) {
        dynamic_cast<ui::COptionUI*>(In(p, name))->Selected(true, false);
        Send(p, name, QStringLiteral("selectchanged"));
    }
    fs::path UserFile() const {
        return fs::path(m_data.Path()) / "Kestrelix" / "color_option_info.config";
    }
};

TEST_F(ColorSelectTest, FirstOpeningCopiesTheDefaultsAndAnEmptySlotTakesThePresetPicked) {
    ASSERT_FALSE(fs::exists(UserFile()));
    quint32 color = 0xFF102030;
    quint32 preset = 0;
    const int result = Pick(color, [&](panels::CColorSelectWnd& p) {
        EXPECT_TRUE(fs::exists(UserFile())) << "the default file is copied before anything else";
        // The green part of 0xFF102030 is 0x20, shown in decimal as 32.
        EXPECT_EQ(In(p, "color_edit_g")->GetText(), "32");
        Select(p, "collect_color_option_3");
        EXPECT_EQ(In(p, "collect_color_option_3")->GetUserData(), "0")
            << "an empty slot stays empty";
        preset = In(p, "color_option_6")->GetBkColor();
        // Slot 3 is still the selected one, so this preset is stored in it and also becomes the
        // picker's colour, which OK hands back through the argument. The preset's number, 6, is
        // saved as the selected item as well.
        Select(p, "color_option_6");
        p.GetPaintManager().SendNotify(In(p, "okbtn"), QStringLiteral("click"));
    });
    ASSERT_EQ(result, 1);
    EXPECT_EQ(color, preset);
    const Json::Value saved = json::ParseJsonFile(UserFile());
    const Json::Value& slot = saved["coloroptioninfo"]["palletDialogcollectcoloroption"][3];
    EXPECT_EQ(slot["UserData"].asString(), "1");
    EXPECT_EQ(slot["color"].asString(), HexWord(preset));
    EXPECT_EQ(saved["coloroptioninfo"]["palletDialogcoloroption_selectitem"].asInt(), 6);

    // The next opening shows the saved colour in its slot.
    quint32 again = color;
    Pick(again, [&](panels::CColorSelectWnd& p) {
        EXPECT_EQ(In(p, "collect_color_option_3")->GetBkColor(), preset);
        // Slot 4 was not filled in the first round and still shows the white of an empty slot.
        EXPECT_EQ(In(p, "collect_color_option_4")->GetBkColor(), 0xFFFFFFFFu);
        p.GetPaintManager().SendNotify(In(p, "closebtn"), QStringLiteral("click"));
    });
}

TEST_F(ColorSelectTest, EditsClampAndCancelKeepsTheColourButNotTheSavedSlots) {
    quint32 color = 0xFF405060;
    const int result = Pick(color, [&](panels::CColorSelectWnd& p) {
        Select(p, "collect_color_option_0");
        In(p, "color_edit_r")->SetText("999");
        In(p, "color_edit_b")->SetText("");
        // Only the red edit loses focus, yet the empty blue one is corrected too. 999 becomes 255
        // and the empty text 0, while green keeps 0x50 from the opening colour, which together
        // makes 0xFFFF5000.
        Send(p, "color_edit_r", QStringLiteral("killfocus"));
        EXPECT_EQ(In(p, "color_edit_r")->GetText(), "255");
        EXPECT_EQ(In(p, "color_edit_b")->GetText(), "0");
        EXPECT_EQ(In(p, "color_show_btn")->GetBkColor(), 0xFFFF5000u);
        p.GetPaintManager().SendNotify(In(p, "laterbtn"), QStringLiteral("click"));
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(color, 0xFF405060u) << "cancel keeps the colour the opener had";
    const Json::Value saved = json::ParseJsonFile(UserFile());
    EXPECT_EQ(saved["coloroptioninfo"]["palletDialogcollectcoloroption"][0]["color"].asString(),
              "FFFF5000")
        << "a slot filled while the picker was open stays saved";
}

TEST_F(ColorSelectTest, ASecondPickWhileOneIsOpenFindsTheFirst) {
    quint32 color = 0xFF000000;
    int second = 0;
    Pick(color, [&](panels::CColorSelectWnd& p) {
        quint32 other = 0xFFFFFFFF;
        // This call is made from inside the first picker's modal loop and has to return at once
        // with -1. If it opened another picker, it would block here and the close click below
        // would not be sent.
        second = m_wnd->PickColor(other);
        p.GetPaintManager().SendNotify(In(p, "closebtn"), QStringLiteral("click"));
    });
    EXPECT_EQ(second, -1);
}

} // namespace
} // namespace kx::test
