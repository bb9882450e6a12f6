// Zorvane: the start-up window is the first window and the last to close.
#include "platform/forms/environment.h"
#include "platform/forms/lifetime.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/chart/chart.h"
#include "zorvane/clinical/frmChangeVView.h"
#include "zorvane/lab/frmMyLabs.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmOptions.h"
#include "zorvane/startup/frmTelnet.h"
#include "zorvane/startup/startup.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Every window, and what it registered, goes before the application
    // object does.
    zor::WindowsEnd windowsEnd;
    zor::App::SetTitle("Zorvane");
    zor::App::SetProductName("Qorvel Zorvane");
    zor::App::SetVersion(ZOR_VERSION_MAJOR, ZOR_VERSION_MINOR, ZOR_VERSION_PATCH);
    zorvane::Openers().ChoosePatient = zorvane::ShowChoosePatient;
    zorvane::Openers().Telnet = zorvane::ShowTelnet;
    zorvane::Openers().ChangeView = zorvane::ShowChangeView;
    zorvane::Openers().MyLabs = zorvane::ShowMyLabs;
    zorvane::ConnectChart();
    zorvane::ConnectBehavioral();
    int code = 0;
    {
        zorvane::frmOptions options;
        options.Show();
        // The start-up may end the program before the event loop runs.
        code = zor::ProgramEnding() ? zorvane::EndCode() : app.exec();
    }
    return code;
}
