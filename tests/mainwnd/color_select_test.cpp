// The colour picker: its saved colours file, the edits, the results, and one
// picker at a time.
#include "main_wnd_fixture.h"

#include "panels/color_select_wnd.h"
#include "profile/json_helpers.h"
#include "profile/text_utils.h"
#include "support/hostile_files.h"

#include <QTimer>
#include <filesystem>
#include <fstream>

namespace kx::test {
namespace {

namespace fs = std::filesystem;

// Runs the colour picker's modal loop with scripted clicks and checks the result code, the colour
// handed back and the saved colours file. Pick queues the script and then blocks in PickColor, so
// each script has to end with a click that closes the picker. The second fixture adds a fixed
// script that makes the picker save, and runs it over damaged and unreadable files. Slots and
// presets are found by control name, and a slot's number is also its place in the saved array.
class ColorSelectTest : public MainWndTest {
protected:
    // Runs `act` inside the picker's modal loop, on the picker.
    int Pick(quint32& color, const std::function<void(panels::CColorSelectWnd&)>& act) {
        // Queued before PickColor blocks, so it runs inside the picker's own loop. The script is
        // captured by copy, and is left out if no picker appears, after the failed wait has been
        // recorded.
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
    // The option is marked first and the notification sent after it, so the picker's handler finds
    // the new selection in place.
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
        // The green byte of 0xFF102030 is 0x20, which the field shows as decimal 32.
        EXPECT_EQ(In(p, "color_edit_g")->GetText(), "32");
        // Selecting an empty slot only makes it the target; the preset picked next fills it.
        // UserData is "0" for an empty slot and "1" for a filled one.
        Select(p, "collect_color_option_3");
        EXPECT_EQ(In(p, "collect_color_option_3")->GetUserData(), "0")
            << "an empty slot stays empty";
        // Read from the control, so the test does not depend on which colours the presets have.
        preset = In(p, "color_option_6")->GetBkColor();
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
        // The neighbouring slot is still white, so the pick went into slot 3 alone.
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
        // Leaving the red field tidies the blue one too: 999 becomes 255 and the empty text
        // becomes 0. Green keeps 0x50 from the opening colour, which gives 0xFFFF5000.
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

class ColorSelectFileTest : public ColorSelectTest {
protected:
    // What the user does in the picker that writes its file: a preset click
    // (the presets are saved), then an empty slot filled by the next preset
    // click (the saved slots are saved), then OK.
    int PickAndSave(quint32& color) {
        // Ends on preset 2, so a saved file must have 2 as the selected preset and slot 3 filled.
        return Pick(color, [](panels::CColorSelectWnd& p) {
            Select(p, "color_option_6");
            Select(p, "collect_color_option_3");
            Select(p, "color_option_2");
            p.GetPaintManager().SendNotify(In(p, "okbtn"), QStringLiteral("click"));
        });
    }
    // Binary mode keeps the bytes as given, so the backup can be compared with the same text.
    void WriteUserFile(const std::string& text) const {
        fs::create_directories(UserFile().parent_path());
        std::ofstream(UserFile(), std::ios::binary | std::ios::trunc) << text;
    }
    // Appending with += adds to the file name itself, giving "color_option_info.config.bak"; the /
    // operator would make a folder level.
    fs::path Backup() const { return fs::path(UserFile()) += ".bak"; }
};

// Members of the wrong type anywhere in "color_option_info.config": the picker
// opens, takes the clicks and saves them without aborting, and the file as it
// was is kept as ".bak" before the first save rewrites it.
TEST_F(ColorSelectFileTest, WrongTypedFilesNeverAbortThePickerAndAreKeptAsBak) {
    // From wrong members inside the arrays, through wrong containers and a wrong root, to text
    // that does not parse at all.
    const char* forms[] = {
        R"({"coloroptioninfo":{"palletDialogcoloroption":[[1,"x"]]}})",
        R"({"coloroptioninfo":{"palletDialogcollectcoloroption":[[1,"x"],5,"s",null,true]}})",
        R"({"coloroptioninfo":{"palletDialogcollectcoloroption":[{"color":5,"UserData":[1]}]}})",
        R"({"coloroptioninfo":{"palletDialogcollectcoloroption":[{"color":{"r":1},"UserData":"1"}]}})",
        R"({"coloroptioninfo":{"palletDialogcoloroption":5,"palletDialogcollectcoloroption":"x"}})",
        R"({"coloroptioninfo":{"palletDialogcoloroption_selectitem":"six",
            "palletDialogcollectcoloroption_selectitem":[3]}})",
        R"({"coloroptioninfo":[1,2]})",
        R"({"coloroptioninfo":"text"})",
        R"([1,"x"])",
        R"("text")",
        "5",
        "null",
        R"({ "coloroptioninfo": { "palletDialogcoloroption": [ {)",
        "\x01\x02 not JSON at all",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        WriteUserFile(form);
        // Without this, a backup left by the round before could stand in for one that was not
        // made.
        fs::remove(Backup());
        quint32 color = 0xFF102030;
        ASSERT_EQ(PickAndSave(color), 1) << "the picker ran to its end";
        EXPECT_EQ(test::FileText(Backup()), form) << "the file as it was is kept";
        const Json::Value saved = json::ParseJsonFile(UserFile());
        // Read through the json helpers instead of plain indexing, so a saved file of the wrong
        // shape fails the comparison rather than throwing.
        const Json::Value& info = json::Member(saved, "coloroptioninfo");
        EXPECT_EQ(json::ToString(json::Member(
                      json::Element(json::Member(info, "palletDialogcollectcoloroption"), 3),
                      "UserData")),
                  "1")
            << "the pick is saved";
        EXPECT_EQ(json::IntMember(info, "palletDialogcoloroption_selectitem"), 2);
    }
    // A sound file is rewritten without a copy.
    fs::remove(Backup());
    // The file is now the one saved in the last round, so it is well formed and needs no backup.
    quint32 color = 0xFF102030;
    ASSERT_EQ(PickAndSave(color), 1);
    EXPECT_FALSE(fs::exists(Backup()));
}

// A file the picker cannot read (a FIFO, past the size limit, no permission):
// the picker opens at once with the default colours, its clicks are not saved,
// and the file is left exactly as it was.
TEST_F(ColorSelectFileTest, AFileThatCannotBeReadIsLeftAloneAndThePickerGoesOn) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        // Set for the form that is unreadable through its mode alone, which does not stop root.
        bool byPermissionOnly = false;
    } forms[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_TRUE(test::MakeFifo(p)); }},
        {"over 64 MB",
         [](const fs::path& p) { test::MakeSparseFile(p, json::kMaxJsonFileSize + 1, "{}"); }},
        {"mode 000",
         [](const fs::path& p) {
             std::ofstream(p) << R"({"coloroptioninfo":{}})";
             fs::permissions(p, fs::perms::none);
         },
         true},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        if (form.byPermissionOnly && test::RootReadsEverything()) {
            std::cout << "[ skipped  ] " << form.what << ": root reads any file\n";
            continue;
        }
        fs::create_directories(UserFile().parent_path());
        // Clears the form of the round before, so each one is made on a free path.
        fs::remove_all(UserFile());
        form.make(UserFile());
        const test::FileIdentity before = test::IdentityOf(UserFile());
        quint32 color = 0xFF102030;
        // Opening a FIFO for reading normally blocks until a writer comes. The watchdog covers the
        // whole pick, and Finish tells whether the picker got stuck on its file.
        test::FifoWatchdog watchdog({UserFile()});
        const int result = PickAndSave(color);
        EXPECT_TRUE(watchdog.Finish()) << "the picker waited for its file";
        // OK still counts as a pick: an unreadable file costs the saving, not the colour.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(test::IdentityOf(UserFile()), before) << "the file is left as it was";
        EXPECT_FALSE(fs::exists(Backup()));
        // Gives the owner access again after the mode 000 form, so later clean-up does not meet a
        // locked file.
        fs::permissions(UserFile(), fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(ColorSelectTest, ASecondPickWhileOneIsOpenFindsTheFirst) {
    quint32 color = 0xFF000000;
    // Starts at 0, the result of a cancelled pick, so the -1 expected below can only come from the
    // refused second call.
    int second = 0;
    Pick(color, [&](panels::CColorSelectWnd& p) {
        quint32 other = 0xFFFFFFFF;
        // Called inside the first picker's loop. It has to return at once, as the click that
        // closes the first picker comes after it.
        second = m_wnd->PickColor(other);
        p.GetPaintManager().SendNotify(In(p, "closebtn"), QStringLiteral("click"));
    });
    EXPECT_EQ(second, -1);
}

} // namespace
} // namespace kx::test
