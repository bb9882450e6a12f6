/*
 * Runs the education entry window, which adds a new entry or, in edit mode, changes one chosen
 * from a copy of the chart's education list. In edit mode the visit fields are locked. Chooser
 * buttons fill the shared EducationEntry through frmChoose. Save files up to three parts in order:
 * a topic built from a diagnosis code and a topic category, then the entry, then its comment and
 * category fields. Each part goes through unsettled_, which keeps filings whose answer was lost so
 * that the next save settles them first. progress_ and addedTopic_ carry what a stopped save
 * already filed; a complete save clears both.
 */
#include "zorvane/clinical/frmEdu.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/clinical/probentry.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/startup.h"

#include <memory>

namespace zorvane {

namespace {

// Position i of rbCategory stores character i. Button 0 stores "A", button 1 stores "I" and button
// 2 stores "E".
constexpr const char *kServiceCategories = "AIE";

// The parts of a save, as its messages name them.
const char *const kTopicPart = "the education topic";
// These texts name parts in messages and also serve as the keys that unsettled_ looks up with
// Holds and TakeFound.
const char *const kFieldsPart = "the entry's comment, category and diagnosis";

// Keeps the text before the first "@". "A@B" gives "A". With no "@", find returns npos and the
// whole text is kept.
std::string BeforeAt(const std::string &text) {
    return text.substr(0, text.find('@'));
}

// The chart's education list, when the chart is open.
zor::ListView *ChartEducationList() {
    // Returns null when no chart is open, and callers then skip both copying and refreshing.
    frmChart *chart = frmChart::Current();
    return chart ? &chart->lvEDProto : nullptr;
}

// What one chooser shows and hands back.
struct Choice {
    // The IEN and value columns default to "0" and are handed to the chooser as text.
    std::string file, xref, item, prompt, columns, ienColumn = "0", valColumn = "0", retItems;
    std::string value, ien, itemValues;
};

// Discards any earlier chooser so each run starts from a fresh dialog. It copies the request in,
// shows the dialog modally, copies the value, IEN and item values back, then discards the dialog
// again.
void RunChoice(Choice &c) {
    zor::DiscardDefaultForm<frmChoose>();
    gnChooserKind = 0;
    frmChoose &dlg = zor::DefaultForm<frmChoose>();
    dlg.sFile = c.file;
    dlg.sXref = c.xref;
    dlg.sItem = c.item;
    dlg.sPrompt = c.prompt;
    dlg.sColumns = c.columns;
    dlg.nIENColumn = c.ienColumn;
    dlg.nValColumn = c.valColumn;
    dlg.sRetItems = c.retItems;
    dlg.sValue = c.value;
    dlg.sIEN = c.ien;
    dlg.Show(zor::vbModal);
    c.value = dlg.sValue;
    c.ien = dlg.sIEN;
    c.itemValues = dlg.sItemValues;
    zor::DiscardDefaultForm<frmChoose>();
}

} // namespace

void ShowEdu() {
    frmEdu window;
    window.Show(zor::vbModal);
}

frmEdu::frmEdu() : Form("frmEdu") {
    // Every way of closing asks first about a filing in doubt.
    unsettled_.ShowsIn(chartplace::kEducation);
    unsettled_.GuardClose(*this);
    SetCaption("Education Add");
    StartUpPosition = zor::StartUpCenterScreen;

    struct Banner {
        zor::Label &label;
        const char *tip;
        int left, top, width;
    };
    const Banner banner[] = {
        {lblName, "Patient's Full Name", 120, 120, 3600}, {lblSSN, "Social Security Number", 120, 390, 1560},
        {lblChartNo, "Chart Number", 1800, 390, 1920},    {lblDOB, "Date of Birth", 120, 660, 1560},
        {lblSex, "Sex", 1800, 660, 600},                  {lblAge, "Age", 2520, 660, 1200},
    };
    // Every banner label has height 255 and its own position and tooltip.
    for (const Banner &b : banner) {
        b.label.Move(b.left, b.top, b.width, 255);
        b.label.SetToolTipText(b.tip);
    }
    lblTitle.SetCaption("Education Documentation");
    lblTitle.SetAlignment(zor::vbCenter);
    lblTitle.SetFontSize(13.5);
    lblTitle.SetForeColor(zor::vbBlue);
    lblTitle.Move(3840, 120, 5880, 375);
    lblFacility.SetAlignment(zor::vbCenter);
    lblFacility.Move(3840, 600, 5880, 255);

    frProvider.Move(120, 1020, 3720, 735);
    lblProvider.Move(120, 330, 2880, 255);
    cmdProvider.Move(3120, 240, 480, 375);
    frDate.Move(3960, 1020, 1920, 735);
    dtpDate.Move(120, 300, 1680, 315);
    dtpDate.SetFormat(zor::dtpCustom);
    dtpDate.SetCustomFormat("MM/dd/yyyy");
    dtpDate.SetToolTipText("Enter Date of Training");
    dtpDate.SetMinDate(zor::DateSerialOf(1950, 1, 1));
    frCategory.Move(6000, 1020, 3720, 735);
    rbCategory.Add(0, frCategory, "&Out Patient").Move(120, 330, 1200, 255);
    rbCategory.Add(1, frCategory, "&In Patient").Move(1320, 330, 1020, 255);
    rbCategory.Add(2, frCategory, "&History Event").Move(2340, 330, 1320, 255);
    // Out Patient starts selected, which matches the "A" default that SetEducationDefaults stores.
    rbCategory[0].SetValue(true);

    frLocation.Move(120, 1860, 5760, 735);
    lblLocation.Move(120, 330, 4920, 255);
    cmdLocation.Move(5160, 240, 480, 375);
    frType.Move(6000, 1860, 3720, 735);
    rbType.Add(0, frType, "&Individual").Move(120, 330, 1440, 255);
    rbType.Add(1, frType, "&Group").Move(1800, 330, 1200, 255);
    rbType[0].SetValue(true);

    Frame1.Move(120, 2700, 9600, 1095);
    frTopic.Move(120, 270, 4440, 735);
    lblTopic.Move(120, 330, 3600, 255);
    cmdTopic.Move(3840, 240, 480, 375);
    Frame3.Move(4680, 270, 2040, 735);
    lblDiagnosis.Move(120, 330, 1320, 255);
    cmdICD9Code.Move(1440, 240, 480, 375);
    frTopicCategory.Move(6840, 270, 2640, 735);
    lblTopicCategory.Move(120, 330, 1920, 255);
    cmdTopicCategory.Move(2040, 240, 480, 375);

    lblLOU.SetCaption("Level of Understanding");
    lblLOU.Move(120, 4080, 1920, 255);
    cbCompLev.Move(2040, 4020, 2400, 315);
    lblTime.SetCaption("Time");
    lblTime.Move(4560, 4080, 480, 255);
    txtLength.Move(5040, 4020, 840, 315);
    txtLength.SetMaxLength(100);
    txtLength.SetToolTipText("Length of Training in Minutes");
    frCPTCode.Move(6000, 3900, 3720, 735);
    lblCPTCode.Move(120, 330, 2880, 255);
    cmdCPTCode.Move(3120, 240, 480, 375);

    Frame2.Move(120, 4740, 9600, 735);
    txtComment.Move(120, 300, 9360, 315);
    // The field holds 80 characters: a longer comment would fail after the
    // entry was filed.
    txtComment.SetMaxLength(80);

    frEduHistory.Move(120, 5580, 9600, 2280);
    lvEduHistory.Move(120, 270, 9360, 1890);
    lblEduTip.SetBorderStyle(1);
    lblEduTip.SetAlignment(zor::vbCenter);
    cmdClear.SetCancel(true);
    PlaceFootControls(true);

    for (zor::Label *value : {&lblProvider, &lblLocation, &lblTopic, &lblDiagnosis, &lblTopicCategory, &lblCPTCode})
        value->SetBorderStyle(1);

    cmdProvider.Click = [this] { ChooseProvider(); };
    cmdLocation.Click = [this] { ChooseLocation(); };
    cmdTopic.Click = [this] { ChooseTopic(); };
    cmdICD9Code.Click = [this] { ChooseDiagnosis(); };
    cmdTopicCategory.Click = [this] { ChooseTopicCategory(); };
    cmdCPTCode.Click = [this] { ChooseCPT(); };
    cbCompLev.Click = [this] {
        // ListIndex is -1 when nothing is selected, which gives 0 and is ignored. Otherwise the
        // code is the 1-based position as text, so the third item gives "3", and the text is
        // LevelTexts at the same position, or empty when the list is shorter.
        const int position = cbCompLev.ListIndex() + 1;
        if (position < 1) return;
        const std::vector<std::string> texts = store.LevelTexts();
        entry().sLevelCode = std::to_string(position);
        entry().sLevel = position <= int(texts.size()) ? texts[position - 1] : std::string();
    };
    rbType[0].Click = [this] { entry().sEducationType = "I"; };
    rbType[1].Click = [this] { entry().sEducationType = "G"; };
    for (int i = 0; i < 3; ++i)
        rbCategory[i].Click = [this, i] { entry().sServiceCategory = std::string(1, kServiceCategories[i]); };
    lvEduHistory.DblClick = [this] { History_DblClick(); };
    lvEduHistory.KeyPress = [this](int &KeyAscii) {
        if (KeyAscii != zor::vbKeyReturn) return;
        KeyAscii = 0;
        History_DblClick();
    };
    lvEduHistory.MouseDown = [this](int, int, float x, float y) {
        zor::ListItem *row = lvEduHistory.HitTest(x, y);
        // Beside the first column's text: the row of that line.
        for (float at = 1; !row && at <= x; at += 1)
            row = lvEduHistory.HitTest(at, y);
        // nHistoryRow changes only when a row was found. A click past every row keeps the earlier
        // one.
        if (row) nHistoryRow = row->Index();
    };
    lvEduHistory.ColumnClick = [this](zor::ColumnHeader &header) {
        // Sorts while keeping the current selection.
        SortKeepingChoice(lvEduHistory, header);
    };
    cmdSave.Click = [this] { Save(); };
    cmdClear.Click = [this] { ClearEducationEntry(); };
    cmdClose.Click = [this] { Unload(); };
}

frmEdu::~frmEdu() = default;

// The tip line and buttons sit under the history in edit mode and take its
// place in add mode, where it is hidden.
void frmEdu::PlaceFootControls(bool history) {
    // The foot sits at 7980 under the history or at 5640 without it, and the window height becomes
    // top plus 975, so 8955 or 6615.
    const int top = history ? 7980 : 5640;
    lblEduTip.Move(120, top + 30, 5280, 315);
    cmdSave.Move(5640, top, 1215, 375);
    cmdClear.Move(6990, top, 1215, 375);
    cmdClose.Move(8340, top, 1215, 375);
    Move(0, 0, 9960, top + 375 + 600);
}

void frmEdu::Form_Load() {
    SetFormWindowState(*this);
    bEditMode = gbEditMode != 0;
    // The record set must exist before any store.FieldDef or load call below.
    store.CreateRecordSet();
    bFirstActivate = true;
    ShowAllFrames(*this, true);
    EnableAllControls(*this, true);
    cmdSave.SetEnabled(false);
    dtpDate.SetMaxDate(rt::Date().Serial());
    PlaceFootControls(bEditMode);
    vsElasticLight1.SetActive(true);
    if (bEditMode) {
        SetFullRowSelect(lvEduHistory);
        frEduHistory.SetVisible(true);
        // Without an open chart the history stays empty, and the selection check below then locks
        // saving.
        if (zor::ListView *chart = ChartEducationList()) {
            CopyColumnHeaders(*chart, lvEduHistory);
            CopyListItems(*chart, lvEduHistory);
        }
        LockVisitFields();
        zor::ListView *chart = ChartEducationList();
        zor::ListItem *selected = chart ? chart->SelectedItem() : nullptr;
        // Returns before UpdateSaveButton, so Save stays disabled as set above, since there is no
        // entry to edit.
        if (!selected) {
            bSaveLocked = true;
            return;
        }
        nHistoryRow = selected->Index();
        // The chart's row index is reused, which relies on the copied list keeping the chart's
        // order.
        if (nHistoryRow <= lvEduHistory.ListItems().Count())
            lvEduHistory.ListItems()(nHistoryRow).SetSelected(true);
    } else {
        frEduHistory.SetVisible(false);
        // In add mode the entry counts as loaded at once. Edit mode sets this only when
        // LoadHistoryEntry succeeds.
        bEntryLoaded = true;
    }
    UpdateSaveButton();
}

// The first activation loads the entry; later activations leave it untouched.
void frmEdu::Form_Activate() {
    if (!bFirstActivate) return;
    bFirstActivate = false;
    // Local object held in scope while the entry loads below.
    ReadsOfAction reads;
    if (bEditMode) {
        History_DblClick();
    } else {
        // Must precede SetEducationDefaults, which reads the PROVIDER field definition from the
        // loaded store.
        store.LoadEducationRecord();
        SetEducationDefaults();
        ShowEducationEntry();
    }
}

void frmEdu::Form_Resize() {
    SyncWindowState(*this);
}

// Releases the record set that Form_Load created.
void frmEdu::Form_Unload(int &) {
    store.ReleaseRecordSet();
}

void frmEdu::UpdateSaveButton() {
    // Save needs both an entry to edit and no lock from a missing selection.
    cmdSave.SetEnabled(!bSaveLocked && bEntryLoaded);
}

void frmEdu::LockVisitFields() {
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &frProvider, &lblProvider, &frDate, &dtpDate, &frCategory, &rbCategory[0], &rbCategory[1],
             &rbCategory[2], &frLocation, &lblLocation})
        c->SetEnabled(false);
}

void frmEdu::SetEducationDefaults() {
    // Clears every per-entry field and sets type "I" and level "GOOD" with code "3".
    EducationEntry &e = entry();
    e.sEducationType = "I";
    e.sTopic.clear();
    e.sMinutes.clear();
    e.sLevel = "GOOD";
    e.sLevelCode = "3";
    e.sCPTCode.clear();
    e.sCPTIEN.clear();
    e.sDiagnosisCode.clear();
    e.sDiagnosisIEN.clear();
    e.sTopicCategory.clear();
    e.sTopicCategoryIEN.clear();
    e.sComment.clear();
    if (bEditMode) return; // the visit's fields stay those of the loaded entry
    e.sServiceCategory = "A";
    // The provider comes back as "name^IEN", split here.
    const std::string provider = GetDefaultProviderForField(store.FieldDef("PROVIDER"));
    e.sProvider = GetPiece(provider, "^", 1);
    e.sProviderIEN = GetPiece(provider, "^", 2);
    e.sLocation = ServerFacility();
    e.sLocationIEN.clear();
    // The location IEN is read from the server object when one exists, and stays empty otherwise.
    if (auto server = goServer.Get()) server->get_DUZ2(e.sLocationIEN);
    e.sDate = rt::Format(rt::Date(), "mm/dd/yy");
    dtpDate.SetMaxDate(rt::Date().Serial());
}

// Any time part after "@" is dropped before parsing.
void frmEdu::ShowDateInPicker(const std::string &date) {
    const auto day = rt::CDate(BeforeAt(date));
    const double value = day ? rt::DateValue(*day).Serial() : 0;
    // A date the picker does not take (none, or outside its range) hides it.
    if (!day || value < dtpDate.MinDate() || value > dtpDate.MaxDate()) {
        dtpDate.SetVisible(false);
        return;
    }
    dtpDate.SetVisible(true);
    dtpDate.SetValue(value);
}

// Save reads the picker rather than e.sDate, so the filed date is the one the picker shows.
std::string frmEdu::PickerDate() const {
    return rt::Format(rt::DateTime::FromSerial(dtpDate.Value()), "mm/dd/yy");
}

void frmEdu::FillLevelList() {
    EducationEntry &e = entry();
    cbCompLev.Clear();
    // Piece 8 of the LOE definition lists "code:text" items separated by ";".
    const std::string codes = GetPiece(store.FieldDef("LOE"), "^", 8);
    int select = -1;
    std::vector<std::string> added;
    for (int i = 1; i <= GetNumOfPieces(codes, ";"); ++i) {
        const std::string item = GetPiece(codes, ";", i);
        if (item.empty()) continue;
        const std::string text = GetPiece(item, ":", 2);
        // A repeated text is listed once, so positions can differ from the order of the codes.
        if (std::find(added.begin(), added.end(), text) != added.end()) continue;
        added.push_back(text);
        cbCompLev.AddItem(text);
        // Selects the first item whose code equals sLevelCode. In "1:POOR;2:FAIR;3:GOOD" with code
        // "3", index 2 is selected.
        if (select < 0 && GetPiece(item, ":", 1) == e.sLevelCode) select = int(added.size()) - 1;
    }
    if (select >= 0) {
        cbCompLev.SetListIndex(select);
    } else {
        // Nothing shown is nothing chosen.
        e.sLevel.clear();
        e.sLevelCode.clear();
    }
}

// Copies the entry into the controls; it reads nothing back.
void frmEdu::ShowEducationEntry() {
    EducationEntry &e = entry();
    SetCaption(std::string("Education ") + (bEditMode ? "Edit" : "Add"));
    ShowPatientBanner(*this);
    lblLocation.SetCaption(e.sLocation);
    lblProvider.SetCaption(e.sProvider);
    ShowDateInPicker(e.sDate);
    FillLevelList();
    lblTopicCategory.SetCaption(e.sTopicCategory);
    lblTopic.SetCaption(e.sTopic);
    txtLength.SetText(e.sMinutes);
    lblCPTCode.SetCaption(e.sCPTCode);
    lblDiagnosis.SetCaption(e.sDiagnosisCode);
    // Any type other than "I", including an empty one, selects Group.
    rbType[e.sEducationType == "I" ? 0 : 1].SetValue(true);
    const std::string categories = kServiceCategories;
    // An empty category gives position 0 and selects Out Patient. "I" gives 1, and a letter that
    // is not offered gives npos.
    const size_t at = e.sServiceCategory.empty() ? 0 : categories.find(e.sServiceCategory);
    if (e.sServiceCategory.size() <= 1 && at != std::string::npos) {
        rbCategory[int(at)].SetValue(true);
    } else {
        // A category the window does not offer selects none of its buttons.
        for (int i = 0; i < 3; ++i)
            rbCategory[i].SetValue(false);
    }
    txtComment.SetText(e.sComment);
}

void frmEdu::ClearEducationEntry() {
    SetEducationDefaults();
    ShowEducationEntry();
}

// ---- choosers --------------------------------------------------------------

void frmEdu::ChooseTopic() {
    // A chosen topic replaces any diagnosis code and topic category, because an entry names its
    // topic one way or the other. Cancelling leaves the entry unchanged.
    Choice c;
    c.file = "EDUCATION TOPICS";
    c.xref = "B";
    c.item = "Topic";
    c.value = "?";
    RunChoice(c);
    EducationEntry &e = entry();
    if (!c.value.empty()) {
        e.sTopic = c.value;
        e.sDiagnosisCode.clear();
        e.sDiagnosisIEN.clear();
        e.sTopicCategory.clear();
        e.sTopicCategoryIEN.clear();
        lblDiagnosis.SetCaption("");
        lblTopicCategory.SetCaption("");
        cbCompLev.SetFocus();
    }
    lblTopic.SetCaption(e.sTopic);
}

void frmEdu::ChooseDiagnosis() {
    EducationEntry &e = entry();
    Choice c;
    c.file = "ICD DIAGNOSIS";
    c.xref = "BA";
    c.item = "ICD Code";
    c.columns = "ICD CODE,.01,6|DIAGNOSIS,3,30|IEN,IEN,6";
    c.ienColumn = "3";
    c.value = e.sDiagnosisCode;
    c.ien = e.sDiagnosisIEN;
    RunChoice(c);
    // The result is copied back even when empty, so clearing the chooser clears the code.
    e.sDiagnosisCode = c.value;
    e.sDiagnosisIEN = c.ien;
    lblDiagnosis.SetCaption(e.sDiagnosisCode);
    // A diagnosis code clears the topic, since the code and a category then name the topic.
    if (!e.sDiagnosisCode.empty()) {
        e.sTopic.clear();
        lblTopic.SetCaption("");
    }
}

void frmEdu::ChooseTopicCategory() {
    EducationEntry &e = entry();
    Choice c;
    c.file = "POLVAN DATA ENTRY EDUC TOPICS";
    c.xref = "B";
    c.item = "Topic Category";
    c.columns = "Topic Category,.01,28|MNEMONIC,.02,8|IEN,IEN,6";
    c.ienColumn = "3";
    c.retItems = "1";
    c.value = "?";
    RunChoice(c);
    if (!c.value.empty()) {
        e.sTopicCategory = c.value;
        e.sTopicCategoryIEN = c.ien;
        // retItems "1" asks for one item value back; its first value, split on character 0x1E,
        // becomes the mnemonic.
        e.sCategoryMnemonic = GetPiece(c.itemValues, "\x1e", 1);
        e.sTopic.clear();
        lblTopic.SetCaption("");
    }
    lblTopicCategory.SetCaption(e.sTopicCategory);
}

void frmEdu::ChooseCPT() {
    EducationEntry &e = entry();
    Choice c;
    c.file = "CPT";
    c.xref = "C";
    c.item = "CPT Code";
    c.prompt = "Short Name";
    c.columns = "SHORT NAME,.0001,20|DESCRIPTION,2,30|CPT CODE,.01,6|IEN,IEN,6";
    c.ienColumn = "4";
    // The value comes from the CPT CODE column rather than from the short name shown first.
    c.valColumn = "3";
    RunChoice(c);
    // Cancelling keeps the earlier code.
    if (!c.value.empty()) {
        e.sCPTCode = c.value;
        e.sCPTIEN = c.ien;
    }
    lblCPTCode.SetCaption(e.sCPTCode);
}

void frmEdu::ChooseLocation() {
    EducationEntry &e = entry();
    Choice c;
    c.file = "INSTITUTION";
    c.xref = "B";
    c.item = "Location";
    c.columns = "LOCATION,.01,15|SHORT NAME,F9999999.06:.001~\"0\":.02,10|SERVICE "
                        "UNIT,F9999999.06:.001~\"0\":.05,10|IEN,IEN,6";
    c.ienColumn = "4";
    c.value = e.sLocation;
    c.ien = e.sLocationIEN;
    RunChoice(c);
    // Always overwritten, so an empty result clears the location.
    e.sLocation = c.value;
    e.sLocationIEN = c.ien;
    lblLocation.SetCaption(e.sLocation);
}

// The shared chooser returns "name^IEN".
void frmEdu::ChooseProvider() {
    EducationEntry &e = entry();
    const std::string chosen = zorvane::ChooseProvider(store.FieldDef("PROVIDER"), e.sProvider, e.sProviderIEN);
    e.sProvider = GetPiece(chosen, "^", 1);
    e.sProviderIEN = GetPiece(chosen, "^", 2);
    lblProvider.SetCaption(e.sProvider);
}

// ---- history (edit mode) -----------------------------------------------------

void frmEdu::History_DblClick() {
    // Only the selected row loads. Without a selection nothing changes.
    zor::ListItem *row = lvEduHistory.SelectedItem();
    if (!row) return;
    nHistoryRow = row->Index();
    row->SetSelected(true);
    LoadHistoryEntry();
}

void frmEdu::ReadHistoryRow() {
    EducationEntry &e = entry();
    // The date comes from row nHistoryRow, and the other fields from the selected row.
    e.sDate = BeforeAt(lvEduHistory.ListItems()(nHistoryRow).Text());
    zor::ListItem *row = lvEduHistory.SelectedItem();
    if (!row) return;
    // SubItem 7 holds the provider's IEN and SubItem 8 the entry's IEN, which Save uses to
    // identify the change.
    e.sTopic = row->SubItem(1);
    e.sMinutes = row->SubItem(2);
    e.sLevel = row->SubItem(3);
    e.sProvider = row->SubItem(4);
    e.sEducationType = row->SubItem(5);
    e.sComment = row->SubItem(6);
    e.sProviderIEN = row->SubItem(7);
    e.sEntryIEN = row->SubItem(8);
}

// A row whose SubItem 8 is empty, or a failed load, disables Save until another row loads.
void frmEdu::LoadHistoryEntry() {
    EducationEntry &e = entry();
    // nHistoryRow can be stale after the list is refilled, so it is checked against the current
    // count.
    if (nHistoryRow < 1 || nHistoryRow > lvEduHistory.ListItems().Count()) return;
    zor::ListItem *row = lvEduHistory.SelectedItem();
    // The placeholder row names no entry: there is nothing to load or save.
    if (!row || row->SubItem(8).empty()) {
        bEntryLoaded = false;
        UpdateSaveButton();
        return;
    }
    SetEducationDefaults();
    ReadHistoryRow();
    if (!store.LoadEducationRecord()) {
        bEntryLoaded = false;
        UpdateSaveButton();
        return;
    }
    // A row date whose numeric value is 0 gives way to the stored event date, when that date is
    // positive.
    if (rt::Val(e.sDate) == 0) {
        e.sDate.clear();
        const std::string event = FieldValue(*store.file, "EVTDATE");
        if (rt::Val(event) > 0) e.sDate = ConvertDT(event, "mm/dd/yy");
    }
    // Still without a date, it takes the nearest row at or above the selected one whose date text
    // sorts above a space.
    for (int i = nHistoryRow; e.sDate.empty() && i >= 1; --i) {
        const std::string text = BeforeAt(lvEduHistory.ListItems()(i).Text());
        if (text > " ") e.sDate = text;
    }
    // The level comes as text and its code is looked up in the LOE definition, so FillLevelList
    // can select it.
    e.sLevelCode = TranslateCode(store.FieldDef("LOE"), e.sLevel, false);
    ShowEducationEntry();
    bEntryLoaded = true;
    UpdateSaveButton();
}

// ---- saving ----------------------------------------------------------------

bool frmEdu::ValidateEducation() {
    // The checks run in order, and the first failure shows its message, moves focus and stops.
    EducationEntry &e = entry();
    // The levels and what the provider field points to come with the
    // entry's record set: when it could not be read, it is read now, so
    // that no level is called not chosen for a list that could not be read.
    // (An edit whose entry was not read cannot be saved: it is loaded again
    // from the history.)
    if (store.NotReached() && !bEditMode) {
        if (!store.ReadEducationRecord()) {
            if (store.NotReached())
                TellUnreadBeforeSave({store.UnreadPart()}, "the education entry");
            return false;
        }
        FillLevelList();
    }
    e.sComment = txtComment.Text();
    e.sMinutes = txtLength.Text();
    // Either a topic or both a diagnosis code and a category are needed. Code "K1" with category
    // "C" is later sent as "K1-C".
    if (e.sTopic.empty() && (e.sTopicCategory.empty() || e.sDiagnosisCode.empty())) {
        ErrMsg("Select an Education Topic OR\r\na Diagnosis code and a Topic Category!");
        cmdTopic.SetFocus();
        return false;
    }
    if (e.sProvider.empty()) {
        ErrMsg("No Provider Selected!");
        ChooseProvider();
        // In edit mode the provider's button is locked.
        (bEditMode ? cmdSave : cmdProvider).SetFocus();
        return false;
    }
    if (e.sLevel.empty()) {
        ErrMsg("No Comprehension Level Chosen!");
        cbCompLev.SetFocus();
        return false;
    }
    // "15" passes. "15.5" fails the decimal check below, and "0" fails the zero check.
    if (!rt::IsNumeric(e.sMinutes)) {
        ErrMsg("Enter a number for Time!");
        txtLength.SetFocus();
        return false;
    }
    if (e.sMinutes.find('.') != std::string::npos) {
        ErrMsg("Enter a whole number for Time, no decimal!");
        txtLength.SetFocus();
        return false;
    }
    if (rt::Val(e.sMinutes) <= 0) {
        ErrMsg("Enter a number for Time, greater than zero!");
        txtLength.SetFocus();
        return false;
    }
    // Nothing that would shift the request's pairs or fail a direct write
    // once the entry is filed.
    const std::string topic = e.sTopic.empty() ? e.sDiagnosisCode + "-" + e.sTopicCategory : e.sTopic;
    struct Value {
        const char *name;
        const std::string &text;
        zor::Control &focus;
    };
    const Value values[] = {{"Topic", topic, cmdTopic},
                            {"Level of Understanding", e.sLevel, cbCompLev},
                            {"Time", e.sMinutes, txtLength},
                            {"Comment", e.sComment, txtComment}};
    for (const Value &v : values) {
        // Tests each value against the first three characters of kEducationRefused.
        if (v.text.find_first_of(std::string(kEducationRefused, 3)) == std::string::npos) continue;
        ErrMsg(std::string("Remove ^ and control characters From ") + v.name + " Before Saving!");
        v.focus.SetFocus();
        return false;
    }
    return true;
}

void frmEdu::Save() {
    // Nothing is filed when validation fails.
    if (!ValidateEducation()) return;
    EducationEntry &e = entry();
    const std::string entryPart = bEditMode ? "the change of the education entry" : "the education entry";
    // What became of each part so far (a part not reached is not saved);
    // the topic is a part only when the entry names it by a diagnosis code
    // and a topic category and the server did not hold it before.
    std::optional<Landing> topic;
    Landing entryDone = Landing::NotFiled;
    Landing fieldsDone = Landing::NotFiled;
    // A save that stops keeps the entry on the screen and tells what it
    // left: the parts saved, not saved, and those whose answer was lost.
    auto stop = [&](const std::string &lead) {
        // Parts already held by unsettled_ are left to AddTo, so no part is listed twice.
        SaveParts parts;
        if (topic && !unsettled_.Holds(kTopicPart)) parts.Add(kTopicPart, *topic);
        if (!unsettled_.Holds(entryPart)) parts.Add(entryPart, entryDone);
        if (!unsettled_.Holds(kFieldsPart)) parts.Add(kFieldsPart, fieldsDone);
        unsettled_.AddTo(parts);
        // The tip line holds one short line; the message says the rest.
        const char *unfinished =
            ServerNotReached() ? "Server not reached: the save did not finish." : "The save did not finish.";
        lblEduTip.SetCaption(StandsAsLead(lead) ? unfinished : lead);
        ErrMsg(UnfinishedSaveMessage(lead, parts, unsettled_.PlacesInDoubt()));
    };

    // What earlier saves filed of this entry counts; filings whose answer
    // was lost are settled first: found ones count as filed, the others
    // are filed again.
    const std::string namedTopic =
        e.sTopic.empty() ? e.sDiagnosisCode + "-" + e.sTopicCategory : e.sTopic;
    // topic is Filed when an earlier stopped save added this same composite. It is NotFiled when a
    // composite is still needed, and unset when a topic is named directly, so the stop message
    // then lists no topic part.
    if (!addedTopic_.empty() && addedTopic_ == namedTopic)
        topic = Landing::Filed;
    else if (e.sTopic.empty())
        topic = Landing::NotFiled;
    if (progress_ && !progress_->entryIEN.empty()) entryDone = Landing::Filed;
    // An earlier filing that is still unknown stops the save before anything is sent, so nothing
    // is filed twice.
    if (unsettled_.Settle() == Landing::Unknown) {
        stop(NotSentLead());
        return;
    }

    // The topic named by a diagnosis code and a topic category.
    if (e.sTopic.empty()) {
        // The callback records the topic as added as soon as it is filed.
        const EducationStore::TopicOutcome added = store.AddEducationTopic(
            unsettled_, kTopicPart, [this, namedTopic] { addedTopic_ = namedTopic; });
        if (added.landing != Landing::Filed) {
            e.sTopic.clear(); // looked for again by the next save
            topic = added.landing;
            stop(added.failure);
            return;
        }
        // After the add, e.sTopic holds the topic, and it is remembered so a retry does not add it
        // again.
        if (added.needed) addedTopic_ = e.sTopic;
    }
    topic.reset();
    // The topic is reported only when this window added it.
    if (!addedTopic_.empty() && addedTopic_ == e.sTopic) topic = Landing::Filed;

    // The entry. The same entry (or change) found filed by an earlier save
    // is not filed again; changed since, it is another entry to file.
    const std::string request = store.PolvanUpdateRequest(PickerDate());
    // Progress belongs to an exact request. Any change to the fields makes a new request, and that
    // entry is filed anew.
    if (progress_ && progress_->request != request) progress_.reset();
    if (!progress_) progress_ = SaveProgress{request, {}};
    entryDone = progress_->entryIEN.empty() ? Landing::NotFiled : Landing::Filed;
    // An entry IEN from an earlier try means the entry itself is already filed.
    if (progress_->entryIEN.empty()) {
        const EducationEntry filed = e;
        const bool edit = bEditMode;
        bool sent = false, lost = false;
        std::string error, reply;
        auto ien = std::make_shared<std::string>();
        gsLastError.clear();
        // Filed through unsettled_ with this part's name and request. A lost answer is kept there
        // and settled by the next save's Settle call.
        const Landing landing =
            unsettled_.File({entryPart, request,
                             // The entry a create adds is numbered above the last one now.
                             edit ? std::function<std::optional<std::string>()>()
                                  : [] { return LastEntryOf("V PATIENT ED"); },
                             [&] {
                                 // When there is no connection nothing is sent, so sent stays
                                 // false and stop uses NotSentLead.
                                 if (!ConnectionOpen()) return Landing::NotFiled;
                                 sent = true;
                                 reply = store.FileEducation(PickerDate(), lost, error);
                                 if (lost) return Landing::Unknown;
                                 // A reply whose record 1 is not positive means not filed.
                                 // Otherwise record 3 holds the entry's IEN.
                                 if (rt::Val(ReplyRecord(reply, 1)) <= 0) return Landing::NotFiled;
                                 *ien = ReplyRecord(reply, 3);
                                 return Landing::Filed;
                             },
                             [edit, filed, ien](const std::string &last) {
                                 // A new entry is searched for past the last entry read before
                                 // filing. A change is checked on the edited entry itself.
                                 if (!edit)
                                     return EducationStore::NewEntryOnServer(filed, last, *ien);
                                 *ien = filed.sEntryIEN;
                                 return EducationStore::EntryChangedOnServer(filed);
                             },
                             [this, request, ien] {
                                 // Kept only when progress still belongs to this request.
                                 if (progress_ && progress_->request == request)
                                     progress_->entryIEN = *ien;
                             }});
        entryDone = landing;
        // The message names the cause: never sent, connection lost, or the server's error, else
        // the raw reply.
        if (landing != Landing::Filed) {
            if (!sent)
                stop(NotSentLead());
            else if (lost)
                stop(kConnectionLostLead);
            else
                stop(error.empty() ? "Invalid Data Returned!: " + reply : error);
            return;
        }
        // Kept for a retry, which then skips straight to the fields.
        progress_->entryIEN = *ien;
    }
    // The fields below are written to this entry.
    e.sEntryIEN = progress_->entryIEN;

    // The comment, topic category and diagnosis, written to the entry
    // unless an earlier save was found to have written them.
    const std::string fields =
        e.sEntryIEN + "^" + e.sComment + "^" + e.sTopicCategoryIEN + "^" + e.sDiagnosisIEN;
    std::string failure;
    // The fields string, such as "E1^note^C1^D1", is the key for an earlier lost write. A changed
    // comment therefore makes a different key and is written again.
    if (unsettled_.TakeFound(kFieldsPart, fields)) {
        fieldsDone = Landing::Filed;
    } else {
        gsLastError.clear();
        // The comment, topic category and diagnosis are written through the same unsettled_
        // mechanism.
        fieldsDone = unsettled_.File(
            {kFieldsPart, fields, nullptr, [&] { return store.WriteEducationFields(failure); },
             [written = e](const std::string &) { return EducationStore::FieldsOnServer(written); },
             nullptr});
    }
    // The chart's list follows; this save's message, not the list's, tells
    // what the save came to.
    if (zor::ListView *chart = ChartEducationList()) {
        // The chart is refreshed before the fields outcome is checked, so the list shows whatever
        // was filed even when the save stops.
        GetEducationData(*chart, true);
        // Refills the history from the chart while keeping the selected row.
        if (bEditMode) KeepChoice(lvEduHistory, [&] { CopyListItems(*chart, lvEduHistory); });
    }
    // Stops after the refresh when the fields were not written.
    if (fieldsDone != Landing::Filed) {
        stop(failure.empty() ? NotSentLead() : failure);
        return;
    }
    lblEduTip.SetCaption("Education Record Saved");
    // A complete save drops the carried progress and topic, so the next save files a new entry.
    progress_.reset();
    addedTopic_.clear();
    // In edit mode the entry stays on screen. In add mode it is reset for the next entry.
    if (!bEditMode) {
        // The tip keeps the outcome of the save just made.
        const std::string tip = lblEduTip.Caption();
        ClearEducationEntry();
        lblEduTip.SetCaption(tip);
    }
}

} // namespace zorvane
