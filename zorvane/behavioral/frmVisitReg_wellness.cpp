// The visit form's "Wellness" page: the behavioral-health and Polvan
// wellness lists above the education, health-factor and screening pages,
// and the fields through which a visit record brings its education
// entries, health factors and screenings.
#include "zorvane/behavioral/frmVisitReg.h"

#include "vantor/imfile.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/visitdetails.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/frmChoosePat.h"

namespace zorvane {

// Each wellness list and its label start hidden. rbDispBH_Click later shows one pair, and when it
// shows the behavioral-health pair it moves it up to the Polvan list's place.
void frmVisitReg::LayOutWellnessPage() {
    rbDispBH0.Move(120, 420, 4200, 255);
    rbDispBH1.Move(4440, 420, 3600, 255);
    lblPolvanWell.Move(120, 720, 4200, 255);
    lvPolvanWellNess.Move(120, 960, 11535, 1020);
    lblPolvanWell.SetVisible(false);
    lvPolvanWellNess.SetVisible(false);
    lblBhWell.Move(120, 2040, 4200, 255);
    lblBhWell.SetVisible(false);
    lvBHWellness.Move(120, 2280, 11535, 1020);
    for (zor::ListView *l : {&lvPolvanWellNess, &lvBHWellness}) l->SetView(zor::lvwReport);

    SSTab2.Move(120, 3360, 11535, 3600);
    SSTab2.SetTabCaption(0, "Education");
    SSTab2.SetTabCaption(1, "Health Factors");
    SSTab2.SetTabCaption(2, "Screening");
    frEduHistory.Move(120, 420, 7080, 3060);
    lvEduHistory.Move(120, 240, 6840, 2700);
    frEduDataEntry.Move(7320, 420, 4095, 3060);
    frHlthFctrs.Move(120, 420, 7080, 3060);
    lvHlthFctrs.Move(120, 240, 6840, 2700);
    frDataEntry.Move(7320, 420, 4095, 3060);
    lblLevelSeverity.Move(120, 300, 2400, 255);
    cbLevSev.Move(120, 540, 3840, 315);

    frDVIPV.Move(120, 420, 11295, 3060);
    struct Screening {
        zor::Label &result;
        zor::ComboBox &box;
        zor::Label &commentLabel;
        zor::TextBox &comment;
    };
    const Screening rows[] = {{lblAlcResult, cbAlcResult, lblAlcComment, txtAlcComment},
                              {lblDeprResult, cbDeprResult, lblDeprComment, txtDeprComment},
                              {lblDvResult, cbDvResult, lblDvComment, txtDvComment}};
    // The screening rows stand 480 apart, in the order alcohol, depression, IPV/DV, at tops 360,
    // 840 and 1320. Each label sits 30 lower than its box so its text lines up with the box's
    // text.
    int top = 360;
    for (const Screening &s : rows) {
        s.result.Move(120, top + 30, 1320, 255);
        s.box.Move(1500, top, 3000, 315);
        s.commentLabel.Move(4680, top + 30, 960, 255);
        s.comment.Move(5700, top, 5460, 315);
        s.comment.SetMaxLength(245);
        top += 480;
    }
    cmdDVOK.Move(8880, 2520, 1095, 345);
    cmdDVCancel.Move(10080, 2520, 1095, 345);

    rbDispBH0.Click = [this] { rbDispBH_Click(0); };
    rbDispBH1.Click = [this] { rbDispBH_Click(1); };
    lvBHWellness.DblClick = [this] { lvBHWellness_DblClick(); };
    // Enter (13) opens the selected visit as a double-click does; setting KeyAscii to 0 consumes
    // the key so the list does nothing more with it.
    lvBHWellness.KeyPress = [this](int &KeyAscii) {
        if (KeyAscii != 13) return;
        KeyAscii = 0;
        lvBHWellness_DblClick();
    };
    lvBHWellness.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvBHWellness, header); };
    lvPolvanWellNess.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvPolvanWellNess, header); };
}

// Education and health-factor aliases are each built from their group's common prefix (ed or hf)
// followed by the alias's own tail. The screening fields are plain alias-to-field pairs.
// LoadVisitWellness calls this on its record set before opening a visit.
void frmVisitReg::DefineWellnessFields(vantor::IMFile &file) {
    const std::string ed = "F9002011.05:9002011.05;990555!.01~";
    const std::string hf = "F9002011.08:9002011.08;990666!.01~";
    file.put_Field("Ed", "F9002011.05:\"AD\"~.001:990555!.01");
    const std::pair<const char *, const char *> education[] = {
        {"EdEducationTopic", "\"0\":.01"}, {"EdPatient", "\"0\":.02"}, {"EdProvider", "\"0\":.04"},
        {"EdIndivGrp", "\"0\":.05"},       {"EdTime", "\"0\":.06"},    {"EdCPT", "\"0\":.07"},
        {"EdLOU", "\"0\":.08"},            {"EdGoalSet", "\"0\":.09"}, {"EdOutcome", "\"0\":.11"},
        {"EdCmt", "\"11\":1101"}};
    for (const auto &[alias, tail] : education) file.put_Field(alias, ed + tail);
    file.put_Field("Hf", "F9002011.08:\"AD\"~.001:990666!.01");
    const std::pair<const char *, const char *> factors[] = {
        {"HfHealthFactor", "\"0\":.01"}, {"HfPatient", "\"0\":.02"}, {"HfLevSev", "\"0\":.04"},
        {"HfProvider", "\"0\":.05"},     {"HfQuantity", "\"0\":.06"}, {"HfComments", "\"811\":81101"}};
    for (const auto &[alias, tail] : factors) file.put_Field(alias, hf + tail);
    // Each screening has three fields: result, provider and comment.
    SetFields(file, {{"ExIPVDVScreening", "1401"},
                     {"ExAlcScreening", "1403"},
                     {"ExDeprScreening", "1405"},
                     {"ExIPVDVProv", "1402"},
                     {"ExAlcProv", "1404"},
                     {"ExDeprProv", "1406"},
                     {"ExIPVDVComment", "1501"},
                     {"ExAlcComment", "1601"},
                     {"ExDeprComment", "1701"}});
}

} // namespace zorvane

namespace zorvane {

// The Polvan list is copied from the chart's list only when that list has columns; a chart list
// without columns is refilled through GetVisitDetails. Outside chart mode the Polvan list is not
// filled here. The behavioral-health list is then rebuilt from SourceVisitList, whose wellness
// columns lie one further to the right outside chart mode (k = 1).
void frmVisitReg::BuildWellnessLists() {
    frmChart *chart = gbChartMode ? frmChart::Current() : nullptr;
    // The chart has read its patient's Polvan visits already, unless it
    // could not (a list read has its columns): then they are read here.
    if (chart && chart->lvPolvanWellNess.ColumnHeaders().Count() > 0) {
        CopyColumnHeaders(chart->lvPolvanWellNess, lvPolvanWellNess);
        CopyListItems(chart->lvPolvanWellNess, lvPolvanWellNess);
    } else if (chart) {
        GetVisitDetails(lvPolvanWellNess);
    }
    SetFullRowSelect(lvPolvanWellNess);
    lvPolvanWellNess.SetHideSelection(false);
    zor::ListView *visits = SourceVisitList();
    const int k = gbChartMode ? 0 : 1;
    bWellnessBuilt = true;

    // Column widths are multiples of the width of "X" or "I". The IEN column has width 0, so it is
    // hidden, yet it still holds the visit's IEN, which lvBHWellness_DblClick and
    // EndWellnessReview match against.
    const int x = TextWidth("X"), i = TextWidth("I");
    auto &headers = lvBHWellness.ColumnHeaders();
    lvBHWellness.ListItems().Clear();
    headers.Clear();
    lvBHWellness.SetView(zor::lvwReport);
    lvBHWellness.SetHideSelection(false);
    SetFullRowSelect(lvBHWellness);
    const std::pair<const char *, int> columns[] = {
        {"Date", 5 * x},
        {"Education Topic", 18 * x},
        {"Health Factor", 18 * x},
        {"Alcohol Screening", 19 * x},
        {"Depression Screening", 19 * x},
        {"IPV/DV Screening", 19 * x},
        {"Provider", 28 * i},
        {"IEN", 0}};
    for (const auto &[caption, width] : columns) headers.Add(-1, "", caption, width);
    if (!visits) return;

    // selected is the 1-based index of the last copied row whose source visit was selected, or 0
    // for none. Rows are appended, so Count() right after Add is that row's index.
    int selected = 0;
    for (int r = 1; r <= visits->ListItems().Count(); ++r) {
        const zor::ListItem &visit = visits->ListItems()(r);
        if (!IsPatientsVisitRow(visit)) continue;
        bool wellness = false;
        // A visit is kept only if one of its five wellness columns is non-empty. In chart mode (k
        // = 0) those are columns 11 to 15; otherwise 12 to 16.
        for (int c = k + 11; c <= k + 15; ++c) wellness = wellness || !visit.SubItem(c).empty();
        if (!wellness) continue;
        zor::ListItem &row = lvBHWellness.ListItems().Add(-1, "", visit.Text());
        // Subitems 1 to 5 take the five wellness columns in order. Subitem 6 (Provider) comes from
        // column k+7 and subitem 7 (IEN) from column k+8.
        for (int c = 1; c <= 5; ++c) row.SetSubItem(c, visit.SubItem(k + 10 + c));
        row.SetSubItem(6, visit.SubItem(k + 7));
        row.SetSubItem(7, visit.SubItem(k + 8));
        if (visit.Selected()) selected = lvBHWellness.ListItems().Count();
    }
    if (selected) {
        zor::ListItem &row = lvBHWellness.ListItems()(selected);
        lvBHWellness.SetSelectedItem(&row);
        row.SetSelected(true);
        row.EnsureVisible();
    }
}

// Index 1 shows the Polvan list at full height and hides the tabs, but only when CheckPendingEdits
// returns false. Otherwise the first button is set back on. Any other index shows the
// behavioral-health list together with the tabs.
void frmVisitReg::rbDispBH_Click(int index) {
    if (index == 1) {
        // An open editor is answered first; the behavioral-health view stays.
        if (CheckPendingEdits(false)) {
            rbDispBH0.SetValue(true);
            return;
        }
        lblPolvanWell.SetVisible(true);
        lvPolvanWellNess.SetVisible(true);
        lvPolvanWellNess.SetHeight(5835);
        lblBhWell.SetVisible(false);
        lvBHWellness.SetVisible(false);
        SSTab2.SetVisible(false);
        return;
    }
    SSTab2.SetVisible(true);
    // The list moves from 2280 up to the Polvan list's 960. With a height of 2280 it ends at 3240,
    // just above SSTab2 at 3360.
    lblBhWell.SetTop(lblPolvanWell.Top());
    lvBHWellness.SetTop(lvPolvanWellNess.Top());
    lblBhWell.SetVisible(true);
    lvBHWellness.SetVisible(true);
    lvBHWellness.SetHeight(2280);
    lblPolvanWell.SetVisible(false);
    lvPolvanWellNess.SetVisible(false);
}

// The IEN in subitem 7 decides the case. The visit in gsBHRecordIEN only brings the Education tab
// forward. Any other visit is loaded in review mode "R", with its three pages read-only and their
// OK buttons shown.
void frmVisitReg::lvBHWellness_DblClick() {
    zor::ListItem *row = lvBHWellness.SelectedItem();
    if (!row) return;
    // An open editor is answered first; a review's OK buttons do not count,
    // so another visit can be reviewed in its turn.
    if (CheckPendingEdits(false)) {
        row->EnsureVisible();
        return;
    }
    const std::string visit = row->SubItem(7);
    if (visit != gsBHRecordIEN) {
        sReviewMode = "R";
        LoadVisitWellness(visit);
        // The three pages read-only, each with its OK to end the review.
        ShowEducationForReview();
        EnableHealthFactorEditor(false);
        // The frame is re-enabled after the editor is disabled, and the same is done for the
        // health-factor frame and list below. This keeps the frames reachable while their entries
        // stay locked.
        frDataEntry.SetEnabled(true);
        cmdOk.SetVisible(true);
        EnableHealthFactorList(false);
        frHlthFctrs.SetEnabled(true);
        lvHlthFctrs.SetEnabled(true);
        EnableScreenings(false);
        cmdDVOK.SetVisible(true);
    }
    SSTab2.SetTab(0);
}

// If the record set cannot be created, the error goes to gsLastError and nothing is loaded. If
// OpenFileByIEN fails, the method returns before any page is touched.
void frmVisitReg::LoadVisitWellness(const std::string &visitIEN) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kVisitFile, false);
        return;
    }
    file->put_File(kVisitFile);
    file->put_FieldAttributes(kTrue);
    file->put_Field("sEncounterDate", ".01");
    DefineWellnessFields(*file);
    if (!OpenFileByIEN(file, visitIEN)) return;
    // The reviewed visit is stored, also while this one is being added: its
    // rows are read as for an edited visit.
    const VBool editMode = gbEditMode;
    // gbEditMode is forced on only around the two row loaders and restored before ShowScreenings.
    // A reviewed visit is always stored, even when the current visit is still being added.
    gbEditMode = kTrue;
    LoadEducationRows(*file);
    LoadHealthFactorRows(*file);
    gbEditMode = editMode;
    ShowScreenings(*file);
    CloseRecordSet(*file);
}

// Reverses a review. The pages are restored, the row of the visit in gsBHRecordIEN is reselected
// (the first match), and the editors are re-enabled by mode.
void frmVisitReg::EndWellnessReview() {
    EndEducationReview();
    RestoreHealthFactorList();
    ClearHealthFactorEntry();
    RestoreScreenings();

    for (int r = 1; r <= lvBHWellness.ListItems().Count(); ++r) {
        zor::ListItem &row = lvBHWellness.ListItems()(r);
        if (row.SubItem(7) != gsBHRecordIEN) continue;
        lvBHWellness.SetSelectedItem(&row);
        row.SetSelected(true);
        row.EnsureVisible();
        break;
    }

    EnableHealthFactorEditor(false);
    // A visit being added, or one without health factors, offers Add only.
    const int factors = lvHlthFctrs.ListItems().Count();
    // The full health-factor list opens only when editing a stored visit that has real factor
    // rows. A visit being added, or a list showing only its placeholder, gets the Add button
    // alone.
    if (gbEditMode && factors > 0 && !HealthFactorPlaceholderShown()) {
        EnableHealthFactorList(true);
    } else {
        EnableHealthFactorList(false);
        frHlthFctrs.SetEnabled(true);
        cmdHlthFctrAdd.SetEnabled(true);
    }
    EnableScreenings(true);
    cmdDVOK.SetVisible(false);
    cmdDVCancel.SetVisible(false);
}

} // namespace zorvane
