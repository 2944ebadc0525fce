// The interface language as a user meets it: a first start speaks the
// session's language when it is offered, and every offered language can be
// chosen in the settings window, picked from its list with the mouse.
#include "main_wnd_fixture.h"
#include "support/http_test_server.h"
#include "support/user_input.h"

#include "app/set_wnd.h"

#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

namespace kx {
namespace {

QVariant StoredLanguage(const QString& settingsFile) {
    return QSettings(settingsFile, QSettings::IniFormat).value("LANGUAGE");
}

// --- first start ----------------------------------------------------------------

struct FirstStart {
    const char* lang; // the session's LANG
    int id;           // the language id the program then stores
    const char* hint; // the main window's "no device" line in that language
};
void PrintTo(const FirstStart& c, std::ostream* os) {
    *os << c.lang;
}

class FirstStartTest : public test::MainWndTest, public ::testing::WithParamInterface<FirstStart> {
protected:
    FirstStartTest() : MainWndTest(0, {}, {}, GetParam().lang) {}
};

TEST_P(FirstStartTest, SpeaksTheSessionLanguageWhenItIsOffered) {
    ui::CControlUI* hint = m_wnd->GetPaintManager().FindControl("No_device_Link");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->GetText().toStdString(), GetParam().hint);
    EXPECT_EQ(StoredLanguage(SettingsFile()).toInt(), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, FirstStartTest,
    ::testing::Values(FirstStart{"de_DE.UTF-8", 1031, "Kein Gerät verbunden"},
                      FirstStart{"fr_CA.UTF-8", 1036, "Aucun appareil connecté"},
                      FirstStart{"es_MX.UTF-8", 3082, "Ningún dispositivo conectado"},
                      FirstStart{"pt_BR.UTF-8", 1046, "Nenhum dispositivo conectado"},
                      FirstStart{"ru_RU.UTF-8", 1049, "Нет подключённых устройств"},
                      FirstStart{"ja_JP.UTF-8", 1041, "デバイスが接続されていません"},
                      FirstStart{"ko_KR.UTF-8", 1042, "연결된 장치 없음"},
                      FirstStart{"zh_TW.UTF-8", 1028, "未連接裝置"},
                      FirstStart{"zh_HK.UTF-8", 1028, "未連接裝置"},
                      FirstStart{"zh_CN.UTF-8", 2052, "未连接设备"},
                      FirstStart{"en_GB.UTF-8", 520, "No device connected"},
                      FirstStart{"it_IT.UTF-8", 520, "No device connected"},
                      FirstStart{"C.UTF-8", 520, "No device connected"}),
    [](const ::testing::TestParamInfo<FirstStart>& p) {
        std::string name = p.param.lang;
        return name.substr(0, name.find('.')) + "_" + std::to_string(p.index);
    });

// A language stored before wins over the session's.
class StoredLanguageTest : public test::MainWndTest {
protected:
    StoredLanguageTest() : MainWndTest(1041, {}, {}, "de_DE.UTF-8") {}
};

TEST_F(StoredLanguageTest, TheStoredChoiceWinsOverTheSession) {
    EXPECT_EQ(m_wnd->GetPaintManager().FindControl("No_device_Link")->GetText().toStdString(),
              "デバイスが接続されていません");
    EXPECT_EQ(StoredLanguage(SettingsFile()).toInt(), 1041);
}

// Why a device that is present stays closed, told on the no-device page in
// the window's language with the node's own facts filled in.
class AccessHintTest : public test::MainWndTest {
protected:
    AccessHintTest() : MainWndTest(1031, {}, {}, "de_DE.UTF-8") {}
};

TEST_F(AccessHintTest, TheNoDevicePageSaysWhyInTheWindowsLanguage) {
    hid::AccessProblem problem;
    problem.node = "/dev/hidraw3";
    problem.vendorId = 0x320f;
    problem.productId = 0x5055;
    problem.cause = hid::AccessCause::SessionInBackground;
    problem.detail = "seat0";
    m_wnd->OnAccessDenied(problem);
    ui::CControlUI* detail = m_wnd->GetPaintManager().FindControl("no_device_hint");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetText().toStdString(),
              "Keine Berechtigung, /dev/hidraw3 (320f:5055) zu öffnen: Das Gerät gehört der "
              "aktiven Sitzung an seat0, und Ihre läuft im Hintergrund. Wechseln Sie zu Ihrer "
              "Sitzung.");
}

// --- chosen in the settings window --------------------------------------------------

struct Choice {
    int index;         // row of the settings window's language list
    int id;            // what is stored for it
    const char* title; // the settings window's title in it
};

constexpr Choice kChoices[] = {
    {3, 1031, "Einstellungen"}, {4, 1036, "Paramètres"}, {5, 3082, "Ajustes"},
    {6, 1046, "Configurações"}, {7, 1049, "Настройки"},  {8, 1041, "設定"},
    {9, 1042, "설정"},          {2, 1028, "設定"},       {1, 2052, "设置"},
    {0, 520, "Settings"},
};

class LanguageChoiceTest : public test::MainWndTest {};

TEST_F(LanguageChoiceTest, EveryOfferedLanguageCanBeChosenInTheSettingsWindow) {
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(test::RefusingPort()) + "/api/";
    setenv("KESTRELIX_UPDATE_URL", refused.c_str(), 1);
    m_wnd->ComeToFront();
    for (const Choice& choice : kChoices) {
        SCOPED_TRACE("language " + std::to_string(choice.index));
        std::string title;
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            CSetWnd* set = m_wnd->SettingsWindow();
            if (!set || !set->CheckDone() || done)
                return;
            done = true;
            ui::CPaintManagerUI& pm = set->GetPaintManager();
            EXPECT_TRUE(
                test::ChooseLikeAUser(pm.Find<ui::CComboUI>("Language_combox_info"), choice.index));
            title = set->GetHWND()->windowTitle().toStdString();
            EXPECT_TRUE(test::ClickLikeAUser(pm.FindControl("closebtn")));
        });
        poll.start(10);
        ASSERT_TRUE(test::ClickLikeAUser(m_wnd->GetPaintManager().FindControl("setbtn")));
        ASSERT_TRUE(done);
        EXPECT_EQ(m_language.CurrentIndex(), choice.index);
        EXPECT_EQ(title, choice.title);
        EXPECT_EQ(StoredLanguage(SettingsFile()).toInt(), choice.id);
    }
    unsetenv("KESTRELIX_UPDATE_URL");
}

} // namespace
} // namespace kx
