/*
 * Builds the Educ page of tabChart and wires its controls. The immunization and skin-test buttons
 * open their entry window and then refill both immunization lists. The education buttons, and a
 * double click or Enter on lvEDProto, open the education window in add or edit mode. The mode
 * travels through gbEditMode and gbImmEditMode, set before each opener runs. Connect stores the
 * loaders, fillers and openers in the shared tables once; the handlers call through those tables
 * and skip any entry that is empty.
 */
#include "zorvane/chart/frmChart_educ.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/clinical/frmImmAdd.h"
#include "zorvane/clinical/frmEdu.h"
#include "zorvane/clinical/frmSkinAdd.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/reads.h"

namespace zorvane {

void frmChart::EducTab::Connect() {
    // The loader looks up the current chart each time it runs and does nothing while no chart
    // window is current.
    ChartLoaders().GetEducationData = [] {
        if (frmChart *chart = frmChart::Current()) GetEducationData(chart->lvEDProto);
    };
    ChartFillers().GetImmHistoryData = GetImmHistoryData;
    ChartFillers().GetImmForecastData = GetImmForecastData;
    ConnectImmAdd();
    ChartOpeners().Edu = ShowEdu;
    ConnectSkinAdd();
}

// The entry windows the immunization loaders loaded go with the chart.
void frmChart::EducTab::Unload() {
    UnloadHiddenImmEntryWindows();
}

frmChart::EducTab::EducTab(frmChart &chart)
    : TabPart(chart), educationChosen_(chart.lvEDProto, EntryInColumn(8)) {
    zor::Label &title = f.Lblsheet.Add(10, f.tabChart.Page(TabEduc), "Patient Education");
    title.Move(120, 480, 9450, 375);
    title.SetAlignment(zor::vbCenter);
    title.SetFontSize(13.5);
    title.SetForeColor(zor::vbBlue);
    f.tabPolvan.Move(120, 900, 9450, 4140);
    f.lvImmHistory.Move(120, 480, 4575, 3000);
    f.lvImmForecast.Move(4815, 480, 4455, 3000);
    int left = 120;
    // The four buttons sit in one row, 1935 twips apart, with left edges at 120, 2055, 3990 and
    // 5925.
    for (zor::CommandButton *b : {&f.cmdImmAdd, &f.cmdImmEdit, &f.cmdSkinAdd, &f.cmdSkinEdit}) {
        b->Move(left, 3600, 1815, 375);
        left += 1935;
    }
    f.lvEDProto.Move(120, 480, 9150, 3000);
    f.cmdEducAdd.SetCaption("Add Education");
    f.cmdEducEdit.SetCaption("Edit Education");
    f.cmdEdProPrint.SetCaption("Print");
    f.cmdEducAdd.Move(120, 3600, 1695, 375);
    f.cmdEducEdit.Move(1935, 3600, 1695, 375);
    f.cmdEdProPrint.Move(3750, 3600, 1215, 375);
    f.cmdEdProtocol.Move(120, 5100, 1815, 375);

    f.tabPolvan.GotFocus = [this] { f.oActiveTabControl = &f.tabPolvan; };
    f.tabPolvan.TabClick = [this](int) { tabPolvan_Click(); };
    f.cmdEducAdd.Click = [this] { OpenEducation(false); };
    f.cmdEducEdit.Click = [this] { OpenEducation(true); };
    f.lvEDProto.DblClick = [this] { EditChosenEducation(); };
    f.lvEDProto.KeyPress = [this](int &KeyAscii) {
        if (KeyAscii != zor::vbKeyReturn) return;
        // Setting KeyAscii to 0 swallows the Enter key, so the list does no default handling of
        // it.
        KeyAscii = 0;
        EditChosenEducation();
    };
    f.cmdImmAdd.Click = [this] { OpenImmunization(false, false); };
    f.cmdImmEdit.Click = [this] { OpenImmunization(false, true); };
    f.cmdSkinAdd.Click = [this] { OpenImmunization(true, false); };
    f.cmdSkinEdit.Click = [this] { OpenImmunization(true, true); };
}

void frmChart::EducTab::tabPolvan_Click() {
    // Label 10 is the page title added in the constructor; it follows the caption of the chosen
    // page.
    if (f.Lblsheet.Exists(10)) f.Lblsheet[10].SetCaption(f.tabPolvan.Caption());
    // Only the Education Documentation page changes Edit Education; other pages leave it as it
    // was.
    if (f.tabPolvan.Caption() != "Education Documentation") return;
    if (!HasControlKey(f.cmdEducEdit)) {
        f.cmdEducEdit.SetEnabled(false);
        return;
    }
    const int rows = f.lvEDProto.ListItems().Count();
    // Two or more rows always enable Edit. A single row enables it unless that row is the "No
    // Education" placeholder.
    if (rows >= 2)
        f.cmdEducEdit.SetEnabled(true);
    else if (rows == 0)
        f.cmdEducEdit.SetEnabled(false);
    else
        f.cmdEducEdit.SetEnabled(f.lvEDProto.ListItems()(1).Text().find("No Education") ==
                                 std::string::npos);
}

void frmChart::EducTab::OpenEducation(bool edit) {
    // The mode is left in gbEditMode before the opener runs; with no opener set, only the flag
    // changes.
    gbEditMode = edit ? kTrue : kFalse;
    // The education window refills lvEDProto itself after each entry.
    if (ChartOpeners().Edu) ChartOpeners().Edu();
}

void frmChart::EducTab::EditChosenEducation() {
    zor::ListItem *row = f.lvEDProto.SelectedItem();
    if (!row) return;
    // Editing is the key holders' on every road to it, as on the button.
    if (!UserHasKey("ZOREDE")) return;
    // nHitRow keeps the row's index and the row is selected again, so edit mode starts from the
    // row the user chose.
    f.nHitRow = row->Index();
    row->SetSelected(true);
    OpenEducation(true);
}

void frmChart::EducTab::OpenImmunization(bool skinTest, bool edit) {
    gbImmEditMode = edit ? kTrue : kFalse;
    gbEditMode = edit ? kTrue : kFalse;
    // Skin tests use the SkinAdd opener and all others use ImmAdd; both flags are set the same way
    // for either.
    const std::function<void()> &open = skinTest ? ChartOpeners().SkinAdd : ChartOpeners().ImmAdd;
    if (open) open();
    // Whatever the window did, both lists are read again; one message names
    // what could not be.
    ReadsOfAction reads;
    // Both refills run while reads is alive; a filler that is not set is skipped without a
    // message.
    RefreshImmHistory();
    RefreshImmForecast();
}

void frmChart::EducTab::RefreshImmForecast() {
    if (ChartFillers().GetImmForecastData) ChartFillers().GetImmForecastData();
}

void frmChart::EducTab::RefreshImmHistory() {
    if (ChartFillers().GetImmHistoryData) ChartFillers().GetImmHistoryData();
}

// One table serves the whole program: the function-local static is made on the first call, and
// every later call returns the same object.
ChartListFillers &ChartFillers() {
    static ChartListFillers fillers;
    return fillers;
}

} // namespace zorvane
