/*
 * Drives a real skin window built from the shipped skin and checks both outlets of a choice: the
 * SkinChangedParam sent to the observer and the SKINIMAGE group of main.ini in a temporary folder.
 * The fixture records what is published in m_seen, and the tests click controls by name, then
 * compare m_seen with the file. Some tests first put something awkward at main.ini, after the
 * window is built but before the first click. The last test needs no window class and calls
 * ApplyBackground on a bare paint manager.
 */
#include "app/skin_frame.h"

#include "support/hostile_files.h"
#include "support/temp_dir.h"
#include "ui/label_button_ui.h"
#include "ui/layouts.h"
#include "ui/resource_context.h"

#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace kx {
namespace {

class SkinFrameTest : public ::testing::Test {
protected:
    SkinFrameTest() {
        // The folder is set first because res.xml is given by bare name.
        m_context.SetResourcePath(QStringLiteral(KX_SKIN_DIR));
        m_context.Resources().LoadResource("res.xml");
        m_observer.Register([this](const SkinChangedParam& p) {
            m_seen.push_back(p);
            return 1;
        });
        m_frame = std::make_unique<CSkinFrame>(&m_context, m_observer, Ini());
        // EXPECT, since a fatal ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(m_frame->Create(nullptr, "skinframe", ui::wndstyle::kTool));
    }
    QString Ini() const { return QString::fromStdString(m_dir / "main.ini"); }
    // A key that was never written reads as an empty string, which is how the tests tell "not
    // remembered" from a stored "0".
    QString IniValue(const char* key) const {
        return QSettings(Ini(), QSettings::IniFormat).value(QString("SKINIMAGE/") + key).toString();
    }
    // Clicks the n-th control of that name, as the user would.
    void Click(const char* name, int n = 0) {
        // The notification is sent directly, without a mouse event. n counts from 0 among controls
        // sharing the name. A failed ASSERT leaves only this helper, so the callers check the size
        // of m_seen themselves.
        ui::CPaintManagerUI& pm = m_frame->GetPaintManager();
        QList<ui::CControlUI*> all = pm.GetRoot()->findChildren<ui::CControlUI*>(name);
        ASSERT_GT(all.size(), n) << name;
        pm.SendNotify(all[n], "click");
    }

    test::TempDir m_dir;
    ui::CResourceContext m_context;
    SkinObserver m_observer;
    std::vector<SkinChangedParam> m_seen;
    // Declared last so that it is destroyed first, while the context, the observer and m_seen that
    // it works with still exist.
    std::unique_ptr<CSkinFrame> m_frame;
};

TEST_F(SkinFrameTest, BuiltInImageIsPublishedAndRemembered) {
    Click("skin_image_btn", 1);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_FALSE(m_seen[0].colourFlag);
    EXPECT_EQ(m_seen[0].image, "image/skins/glacier.svg");
    EXPECT_EQ(IniValue("FLAGS"), "1");
    EXPECT_EQ(IniValue("IMAGE"), "image/skins/glacier.svg");

    // Reset is a choice too: it publishes the default background and stores FLAGS 0 instead of
    // removing the key.
    Click("skin_reset");
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[1].image, kDefaultBackground);
    EXPECT_EQ(IniValue("FLAGS"), "0");
}

TEST_F(SkinFrameTest, ColourIsPublishedButNotRemembered) {
    Click("skin_color", 0);
    EXPECT_EQ(m_frame->GetPaintManager().Find<ui::CTabLayoutUI>("skin_tab")->GetCurSel(), 1);
    Click("skin_color_btn", 1);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_TRUE(m_seen[0].colourFlag);
    EXPECT_EQ(m_seen[0].colour, 0xFF1B2233u);
    // Empty, not "0": a colour choice leaves the file without the key.
    EXPECT_TRUE(IniValue("FLAGS").isEmpty());
}

TEST_F(SkinFrameTest, CustomImageIsPublishedOnlyWhenChosen) {
    // The picker stands in for the file dialog, and an empty string means the user cancelled.
    m_frame->SetImagePicker([] { return QString(); });
    Click("skin_Custom");
    EXPECT_TRUE(m_seen.empty()) << "a cancelled dialog changes nothing";
    m_frame->SetImagePicker([] { return QStringLiteral("/home/u/Pictures/me.png"); });
    Click("skin_Custom");
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].image, "/home/u/Pictures/me.png");
    // The path is published as picked, but unlike a built-in image it does not reach main.ini.
    EXPECT_TRUE(IniValue("IMAGE").isEmpty());
}

// "main.ini" as something the program must not read or write: the choice is
// still published, the window does not wait, and the file is left as it was.
TEST_F(SkinFrameTest, AMainIniThatIsNoFileIsLeftAloneAndTheWindowGoesOn) {
    const std::filesystem::path ini = m_dir / "main.ini";
    const struct {
        const char* what;
        std::function<void()> make;
        bool byPermissionOnly = false;
    } forms[] = {
        {"a FIFO", [&] { ASSERT_TRUE(test::MakeFifo(ini)); }},
        {"100 MB", [&] { test::MakeSparseFile(ini, 100u << 20, "[SKINIMAGE]\nFLAGS=0\n"); }},
        {"a folder", [&] { std::filesystem::create_directory(ini); }},
        {"no read permission",
         [&] {
             // The temporary stream closes at the end of this statement, so the text is on file
             // before the mode changes. The file is then writable but not readable, so a careless
             // save could still overwrite it.
             std::ofstream(ini) << "[SKINIMAGE]\nFLAGS=0\n";
             std::filesystem::permissions(ini, std::filesystem::perms::owner_write);
         },
         true},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        if (form.byPermissionOnly && test::RootReadsEverything()) {
            std::cout << "[ skipped  ] " << form.what << ": root reads any file\n";
            continue;
        }
        // One window serves all the forms, so the previous form, folder included, and the recorded
        // choices are cleared for each round.
        std::filesystem::remove_all(ini);
        form.make();
        const test::FileIdentity before = test::IdentityOf(ini);
        m_seen.clear();
        // Opening a FIFO can block until its other end is opened, so the watch starts before the
        // clicks and is finished after both.
        test::FifoWatchdog watchdog({ini});
        Click("skin_image_btn", 1);
        Click("skin_reset");
        EXPECT_TRUE(watchdog.Finish()) << "the window waited for main.ini";
        ASSERT_EQ(m_seen.size(), 2u) << "the choices are published all the same";
        EXPECT_EQ(m_seen[0].image, "image/skins/glacier.svg");
        EXPECT_EQ(test::IdentityOf(ini), before) << "main.ini is left as it was";
        EXPECT_FALSE(std::filesystem::exists(m_dir / "main.ini.bak"));
    }
}

TEST_F(SkinFrameTest, AMainIniLinkIsReplacedAndItsTargetNotWritten) {
    const std::filesystem::path outside = m_dir / "outside";
    std::filesystem::create_directory(outside);
    std::ofstream(outside / "notes.txt") << "[Mine]\nkeep=1\n";
    std::filesystem::create_symlink(outside / "notes.txt", m_dir / "main.ini");
    // The old values are read through the link, but the save puts a regular file in the link's
    // place: keep=1 turns up in main.ini while notes.txt stays as it was.
    Click("skin_image_btn", 1);
    EXPECT_FALSE(std::filesystem::is_symlink(m_dir / "main.ini"));
    EXPECT_EQ(test::FileText(outside / "notes.txt"), "[Mine]\nkeep=1\n")
        << "nothing is written outside the data folder";
    EXPECT_EQ(IniValue("IMAGE"), "image/skins/glacier.svg");
    EXPECT_EQ(QSettings(Ini(), QSettings::IniFormat).value("Mine/keep").toInt(), 1)
        << "what the file held is kept in the new one";
}

TEST_F(SkinFrameTest, AMainIniThatDidNotParseIsKeptAsBakBeforeItIsRewritten) {
    // The section header without its closing bracket is the parse error. Rewriting from the parsed
    // values alone would lose text, so the backup must match byte for byte.
    const std::string damaged = "[SKINIMAGE]\nFLAGS=0\nsome words QSettings drops\n[Mine\nx=1\n";
    std::ofstream(m_dir / "main.ini") << damaged;
    Click("skin_image_btn", 1);
    EXPECT_EQ(IniValue("FLAGS"), "1");
    EXPECT_EQ(test::FileText(m_dir / "main.ini.bak"), damaged);
}

TEST(SkinBackground, ColourClearsTheImageAndAnImageClearsTheColour) {
    ui::CResourceContext context;
    QWidget window;
    ui::CPaintManagerUI pm(&context);
    pm.Init(&window);
    EXPECT_EQ(ApplyBackground(pm, {true, 0xFF102030, {}}), 0) << "no root control";
    auto* root = new ui::CLabelUI;
    root->SetName("root");
    pm.AttachDialog(root);
    // Set beforehand so that the colour has an image to clear; the second call then shows the
    // reverse, with the colour going back to 0.
    root->SetBkImage("image/common/main_bg.svg");
    EXPECT_EQ(ApplyBackground(pm, {true, 0xFF102030, {}}), 1);
    EXPECT_EQ(root->GetBkColor(), 0xFF102030u);
    EXPECT_TRUE(root->GetBkImage().isEmpty());
    EXPECT_EQ(ApplyBackground(pm, {false, 0, "image/skins/violet.svg"}), 1);
    EXPECT_EQ(root->GetBkColor(), 0u);
    EXPECT_EQ(root->GetBkImage(), "image/skins/violet.svg");
}

} // namespace
} // namespace kx
