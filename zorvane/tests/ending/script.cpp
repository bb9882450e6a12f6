// The program itself (its own main, built again with this file) run by a
// script, as a user would run it: sign on, open every kind of window the
// program keeps for reuse, close each, and leave by Exit. What follows is
// the program's own ending. The test that runs it (program_ending_test.cpp)
// reads what this prints and how the program ended.
//
// The first window opened is one that registers a list choice rule, so the
// window is made before the registry of those rules: the order in which a
// registry that goes at the program's end would go before the window.
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/environment.h"
#include "platform/forms/hooks.h"
#include "platform/testing/robot.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using zor::robot::Robot;

void Say(const std::string &what) {
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
}

// Runs `inside` in the window `name` the next time it shows modally, then
// closes it with its close box unless `inside` closed it.
void InWindow(const std::string &name, std::function<void(zor::Form &)> inside = nullptr) {
    Robot::Get().OnModal(name, [name, inside](zor::Form &f) {
        Say("opened " + name);
        if (inside) inside(f);
        if (f.IsLoaded() && f.IsShown()) Robot::Get().CloseWindow(f);
    });
}

void Journey() {
    auto &r = Robot::Get();
    zor::Form &options = r.FindForm("frmOptions");
    // Suicide Entry: a list window with a choice rule.
    InWindow("frmSui");
    r.Click(options, "cmdOption", 7);
    // BH Options, Administrative Entry and its entry window.
    InWindow("frmBHOptions", [](zor::Form &bh) {
        InWindow("frmAdm", [](zor::Form &adm) {
            InWindow("frmAdmin");
            Robot::Get().Click(adm, "cmdAdd");
        });
        Robot::Get().Click(bh, "cmdOption", 1);
        Robot::Get().Click(bh, "cmdOption", 4);
    });
    r.Click(options, "cmdOption", 6);
    // A patient's chart, and the windows kept for reuse it opens.
    InWindow("frmChoosePat", [](zor::Form &choose) {
        InWindow("frmChart", [](zor::Form &chart) {
            auto &r = Robot::Get();
            constexpr int kBehavioral = 14;
            auto &pages = r.Get<zor::TabControl>(chart, "tabBHV");
            r.ClickTab(r.Get<zor::TabControl>(chart, "tabChart"), kBehavioral);
            r.ClickTab(pages, 0);
            InWindow("frmBHPatInfo");
            r.Click(chart, "cmdBHPatInfoEdit");
            r.ClickTab(pages, 1);
            r.ChooseRow(chart, "lvVisit", 1);
            InWindow("frmVisitBrowse");
            r.Click(chart, "cmdBrowseVisits");
            r.ClickTab(pages, 2);
            InWindow("frmCase");
            r.Click(chart, "cmdCaseAdd");
            r.ClickTab(pages, 3);
            InWindow("frmTreatmentPlan");
            r.Click(chart, "cmdTreatPlanAdd");
        });
        Robot::Get().Type(choose, "txtEntry", "ALDERWOOD,ADA\r");
    });
    r.Click(options, "cmdOption", 0);
    // The terminal window stays open, connected, as the program ends.
    r.Click(options, "cmdOption", 5);
    if (r.IsLoaded("frmTelnet")) Say("opened frmTelnet");
    Say("exit");
    r.Click(options, "cmdOption", 3);
}

// Waits for the start-up window, signed on and idle, then runs the journey.
void Start() {
    auto &r = Robot::Get();
    r.Install();
    // The program's own ending, not the tests' stand-in for it.
    zor::Hooks().endProgram = nullptr;
    // A window closed unsaved is left so. Any other message box is said,
    // and answered with its default button.
    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
        if (m.Prompt == "Save Data before closing?") return int(zor::vbNo);
        Say("message: " + m.Prompt);
        return m.DefaultAnswer;
    });
    InWindow("dlgServerLogin", [](zor::Form &f) {
        Robot::Get().Type(f, "txtAccessCode", "CLIN1234");
        Robot::Get().Type(f, "txtVerifyCode", "CLIN!5678");
        Robot::Get().Click(f, "cmdOK");
    });
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        // The start-up window shows its buttons once the user is signed on
        // and the keys are loaded; what it does after that reads nothing.
        zor::Form *active = zor::ActiveForm();
        if (!active || active->Name() != "frmOptions" || QThread::currentThread()->loopLevel() != 1)
            return;
        zor::Control *panel = active->FindControl("ssPanel1");
        if (!panel || !panel->Visible()) return;
        poll->stop();
        poll->deleteLater();
        try {
            Journey();
        } catch (const zor::robot::RobotError &) {
            // Said by the robot: the journey cannot go on.
            std::fflush(stdout);
            std::_Exit(3);
        }
    });
    poll->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
