// A terminal control on a small window, for looking at it as a user sees it:
// fed a screen through its model, or connected to a host
// (wextn_example --connect HOST PORT [--keys TEXT]...; each TEXT is typed a
// moment after the one before, "\r" in it is Enter).
#include "platform/com/com.h"
#include "platform/forms/form.h"
#include "platform/forms/olecontrol.h"
#include "wextn/wextnctrl.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <string>

namespace {

// The form holds a single terminal control that is created by its registered name.
class frmTerminal : public zor::Form {
public:
    frmTerminal() : Form("frmTerminal") {
        SetCaption("Terminal");
        Move(0, 0, 9600, 5400);
        tnTelnet.Move(120, 120, 6000, 3000);
        // These design-time values set the demo's 60-by-16 screen. With --connect they are
        // overwritten to 80 by 24.
        tnTelnet.DesignProperties().Write("Columns", 60L);
        tnTelnet.DesignProperties().Write("Rows", 16L);
    }
    zor::OleControl tnTelnet{*this, "tnTelnet", "WexTN.WexTNCtrl.1"};
};

// Builds a demo screen: a reverse-video header, a box drawn in line-drawing characters, a listing
// that scrolls inside a region, and text overwritten after carriage returns.
std::string Screen() {
    const std::string e(1, 27);
    std::string s = e + "[2J" + e + "[1;1H" + e + "[7m" +
                    " Varnix Clinic          Main Menu         Dr. Ada Quill  " + e + "[0m";
    // ESC ( 0 switches to line drawing, so l, q, k, x, m and j draw corners and edges. ESC ( B
    // switches back.
    s += e + "[3;8H" + e + "(0l" + std::string(30, 'q') + "k" + e + "(B";
    s += e + "[4;8H" + e + "(0x" + e + "(B" + e + "[1m 1" + e + "[0m  Patient List" +
         std::string(14, ' ') + e + "(0x" + e + "(B";
    s += e + "[5;8H" + e + "(0x" + e + "(B" + e + "[1m 2" + e + "[0m  Terminal Check" +
         std::string(12, ' ') + e + "(0x" + e + "(B";
    s += e + "[6;8H" + e + "(0x" + e + "(B" + e + "[1m 3" + e + "[0m  Halt" + std::string(22, ' ') +
         e + "(0x" + e + "(B";
    s += e + "[7;8H" + e + "(0m" + std::string(30, 'q') + "j" + e + "(B";
    // The region covers rows 10 to 14, which is five rows. The nine listing lines therefore scroll
    // the region by four.
    s += e + "[9;1HA listing scrolls in the region below:" + e + "[10;14r" + e + "[10;1H";
    for (int i = 1; i <= 9; ++i)
        s += "  Listing line " + std::to_string(i) + "\r\n";
    // Each lone CR returns to column 1, so only "Loading 100%" is left on row 15.
    s += e + "[r" + e + "[15;1HLoading 10%\rLoading 55%\rLoading 100%";
    s += e + "[16;1H" + e + "[1mSelect option:" + e + "[0m ";
    return s;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const std::string bin = zor::com::ProgramFolder();
    zor::com::RegisterLibrary(bin + "/libwextn.so");
    frmTerminal window;
    const QStringList args = app.arguments();
    // indexOf returns -1 when the flag is absent. Index 0 is the program itself, so only a value
    // above 0 counts.
    const int connect = static_cast<int>(args.indexOf("--connect"));
    if (connect > 0) {
        window.tnTelnet.DesignProperties().Write("Columns", 80L);
        window.tnTelnet.DesignProperties().Write("Rows", 24L);
        window.Move(0, 0, 10800, 6600);
    }
    window.Show();
    auto tn = window.tnTelnet.ObjectAs<wextn::CWexTNCtrl>();
    if (!tn) return 1;
    // Both a host and a port must follow --connect, otherwise the demo screen is shown. A bare
    // --connect still gets the 80-by-24 size.
    if (connect < 0 || connect + 2 >= args.size()) {
        tn->Model().ProcessText(Screen());
        if (args.contains("--properties"))
            QTimer::singleShot(500, tn->Window(), [tn] { tn->ShowPropertyPages(); });
        if (args.contains("--about"))
            QTimer::singleShot(500, tn->Window(), [tn] { tn->AboutBox(); });
        return app.exec();
    }
    tn->SetHost(args[connect + 1].toStdString());
    tn->SetPort(static_cast<int16_t>(args[connect + 2].toInt()));
    if (!tn->Connect()) return 1;
    tn->Window()->setFocus();
    int delay = 0;
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--keys") continue;
        const std::string keys = args[i + 1].toStdString();
        std::string text;
        for (size_t k = 0; k < keys.size(); ++k) {
            // The two characters backslash and r become one CR. For example, "ls\r" types "l", "s"
            // and Enter.
            if (keys.compare(k, 2, "\\r") == 0) {
                text += '\r';
                ++k;
            } else {
                text += keys[k];
            }
        }
        // Delays add up, so the first group of keys is typed at 700 ms, the second at 1400 ms, and
        // so on.
        delay += 700;
        // The text is captured by value because the loop's string is gone by the time the timer
        // fires.
        QTimer::singleShot(delay, tn->Window(), [tn, text] {
            for (char ch : text)
                tn->KeyChar(static_cast<unsigned char>(ch), 1);
        });
    }
    return app.exec();
}
