// A small window built with the forms layer, to check on screen that twips
// geometry and the elastic resizer look as designed.
//
//   zor_forms_example            the window at its designed size
//   zor_forms_example --resize   the same window, made 1.5 times as large
//                                once it shows (controls scale with it)
#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/resizer.h"

#include <QApplication>
#include <QTimer>
#include <cstring>

using namespace zor;

// Each control is a member built with its parent, and members are initialized in declaration
// order. A child must therefore be declared after the frame, tab page or menu it sits in. The
// constructor body then places and sets up all of them.
class frmExample : public Form {
  public:
    frmExample() : Form("frmExample") {
        SetCaption("Qorvel Zorvane - Example");
        // Geometry is in twips, 1440 to the inch: at 96 dots per inch this window is 632 by 424
        // pixels.
        Move(0, 0, 9480, 6360);
        StartUpPosition = StartUpCenterScreen;

        lblBanner.Move(120, 120, 9000, 480);
        lblBanner.SetAlignment(vbCenter);
        lblBanner.SetFontSize(18);
        lblBanner.SetFontBold(true);
        lblBanner.SetForeColor(vbWhite);
        lblBanner.SetBackColor(RGB(0, 0, 128));

        // Controls inside fraSearch are placed relative to the frame: lvItems runs from 120 to
        // 4455 of the frame's 4575 twips.
        fraSearch.Move(120, 720, 4575, 4695);
        lblEntry.Move(240, 300, 3255, 195);
        txtEntry.Move(240, 540, 3135, 285);
        txtEntry.SetForeColor(RGB(0, 0, 255));
        cmdDisplay.Move(3480, 480, 975, 375);
        lvItems.Move(120, 960, 4335, 3600);
        lvItems.SetFullRowSelect(true);
        // The three column widths add up to 4000 twips, which is within the list's 4335, so every
        // column fits inside the list.
        lvItems.ColumnHeaders().Add(-1, "", "Name", 2200);
        lvItems.ColumnHeaders().Add(-1, "", "DOB", 1100, lvwColumnCenter);
        lvItems.ColumnHeaders().Add(-1, "", "IEN", 700, lvwColumnRight);
        const char *rows[][3] = {{"ADAMS,ALICE", "03/04/61", "12"},
                                 {"BROWN,BERT", "11/30/72", "7"},
                                 {"CHAVEZ,CARMEN", "07/19/85", "31"},
                                 {"DUNN,DAVID", "01/02/99", "4"}};
        // Each row gives an item its text from the first entry and sub items 1 and 2 from the
        // other two, matching the three columns.
        for (auto &r : rows) {
            ListItem &it = lvItems.ListItems().Add(-1, "", r[0]);
            it.SetSubItem(1, r[1]);
            it.SetSubItem(2, r[2]);
        }
        lvItems.ListItems()(2).SetSelected(true);

        tabMain.Move(4860, 720, 4455, 3135);
        tabMain.SetTabCaption(0, "&Visit");
        tabMain.SetTabCaption(1, "&Notes");
        tabMain.SetTabCaption(2, "&Other");
        lblDate.Move(240, 600, 1200, 255);
        dtpVisit.Move(1440, 540, 1800, 315);
        dtpVisit.SetCheckBox(true);
        dtpVisit.SetValue(DateSerialOf(2026, 12, 12));
        cmbClinic.Move(1440, 1020, 2400, 315);
        // The drop-down list gets three entries, and list index 0 selects the first one, GENERAL.
        for (auto c : {"GENERAL", "PEDIATRICS", "DENTAL"}) cmbClinic.AddItem(c);
        cmbClinic.SetListIndex(0);
        lblClinic.Move(240, 1080, 1200, 255);
        chkUrgent.Move(240, 1560, 2000, 255);
        chkUrgent.SetValue(vbChecked);
        fraView.Move(240, 1920, 3960, 1000);
        // The option buttons are created here inside fraView under indices 1 and 2, and the next
        // lines use those indices to place them. The array itself was built with a name only.
        optView.Add(1, fraView, "Last visits");
        optView.Add(2, fraView, "Date range");
        optView[1].Move(120, 300, 1800, 255);
        optView[2].Move(120, 600, 1800, 255);
        optView[2].SetValue(true);
        txtNotes.Move(120, 480, 4200, 2500);
        txtNotes.SetText("Multi-line notes wrap at the box's width, and the box grows with the window.");

        cmdOK.Move(4860, 4020, 1335, 375);
        cmdOK.SetDefault(true);
        cmdCancel.Move(6300, 4020, 1335, 375);
        cmdCancel.SetCancel(true);
        // Cancel and the File menu's Exit both call Unload. OK shows the typed entry in an
        // information box.
        cmdCancel.Click = [this] { Unload(); };
        cmdOK.Click = [this] { MsgBox("Saved " + txtEntry.Text(), vbInformation, "Information"); };
        // A horizontal rule under the OK and Cancel buttons, whose bottom edge is at 4020 + 375 =
        // 4395 twips.
        lnSep.SetPoints(4860, 4560, 9300, 4560);
        mnuFileExit.Click = [this] { Unload(); };
        mnuDefaultsUnknown.SetChecked(true);
    }

    Menu mnuFile{*this, "mnuFile", "&File"};
    Menu mnuFileExit{mnuFile, "mnuFileExit", "E&xit"};
    Menu mnuDefaults{*this, "mnuDefaults", "&Defaults"};
    Menu mnuDefaultsUnknown{mnuDefaults, "mnuDefaultsUnknown", "&Unknown Diagnosis"};
    Label lblBanner{*this, "lblBanner", "Qorvel Zorvane"};
    Frame fraSearch{*this, "fraSearch", " Patients "};
    Label lblEntry{fraSearch, "lblEntry", "Enter Patient:"};
    TextBox txtEntry{fraSearch, "txtEntry"};
    CommandButton cmdDisplay{fraSearch, "cmdDisplay", "&Display"};
    ListView lvItems{fraSearch, "lvItems"};
    TabControl tabMain{*this, "tabMain", 3};
    Label lblDate{tabMain.Page(0), "lblDate", "Visit date:"};
    DatePicker dtpVisit{tabMain.Page(0), "dtpVisit"};
    Label lblClinic{tabMain.Page(0), "lblClinic", "Clinic:"};
    ComboBox cmbClinic{tabMain.Page(0), "cmbClinic", vbComboDropdownList};
    CheckBox chkUrgent{tabMain.Page(0), "chkUrgent", "&Urgent"};
    Frame fraView{tabMain.Page(0), "fraView", "View"};
    ControlArray<OptionButton> optView{"optView"};
    TextBox txtNotes{tabMain.Page(1), "txtNotes", true};
    CommandButton cmdOK{*this, "cmdOK", "&OK"};
    CommandButton cmdCancel{*this, "cmdCancel", "Ca&ncel"};
    Line lnSep{*this, "lnSep"};
    ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

  protected:
    // The resizer is switched on when the form loads, after the constructor has placed every
    // control.
    void Form_Load() override { vsElasticLight1.SetActive(true); }
    // Calls EndProgram(0) and leaves the int parameter untouched.
    void Form_Unload(int &) override { EndProgram(0); }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    App::SetTitle("Zorvane");
    frmExample f;
    f.Show();
    if (argc > 1 && std::strcmp(argv[1], "--resize") == 0) {
        // After 800 ms of the event loop, width and height each grow by half: 9480 by 6360 twips
        // becomes 14220 by 9540. Capturing f by reference holds because f lives until main
        // returns, which is after app.exec().
        QTimer::singleShot(800, [&f] {
            f.Move(0, 0, f.Width() * 3 / 2, f.Height() * 3 / 2);
        });
    }
    return app.exec();
}
