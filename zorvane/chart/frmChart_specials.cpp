/*
 * Runs the chart's Specials tab, where one list, lvSpecials, shows in turn the diabetes summary,
 * the referrals, the allergies or the suicide forms. Each view button calls BeginViewSwitch, sets
 * view_, lays out the list's columns and fills it from a server read or from a record-set read of
 * the allergy file. The mouse, key and selection handlers use view_ to decide which buttons work
 * and what a double-click opens. The allergy read fills two shared maps that DisplayAllergies then
 * turns into rows. LoadRefs stores the paging key in sReferralMoreKey, and GetMore sends it back
 * to read the next page of referrals.
 */
#include "zorvane/chart/frmChart_specials.h"

#include "platform/forms/environment.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/chart/chart.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmDispRef.h"
#include "zorvane/referral/frmSivraLetter.h"
#include "zorvane/referral/referralcomments.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/referral/referralletters.h"
#include "zorvane/referral/referralsave.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmTroubleShoot.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace zorvane {

// Holds the agents of the last allergy read, each with the value "1", or else one of the two "no
// allergies" marker keys. DisplayAllergies walks its keys by number. It has external linkage,
// unlike the details map below.
SharedObject<vantor::IStrMap> goPatientAllergies{kStrMapProgId};

// A function-local static, made on the first call and shared by every caller. SuiPrint_Click fills
// in the report and the key before it opens the visit browse.
VisitBrowseMembers &VisitBrowseRequest() {
    static VisitBrowseMembers members;
    return members;
}

namespace {

// The text of the row that reads the next page of referrals.
constexpr const char *kMore = "..MORE";

// The details of each agent of the last allergy read: agent "," item to text.
SharedObject<vantor::IStrMap> goAllergyDetails{kStrMapProgId};

// The file the allergy record set reads. The failure messages name it too.
constexpr const char *kAllergyFile = "PATIENT ALLERGIES";
// This and the next constant are marker keys in goPatientAllergies and also the text of the single
// row shown for them. Specials_MouseDown compares row text against both.
constexpr const char *kNoAllergiesNoted = "No Allergies Noted";
constexpr const char *kNoKnownAllergies = "No Known Allergies";
constexpr const char *kNoDiabetesData = "No Diabetic Summary Data Returned!";

// Gives empty when the shared map has no object. Otherwise it returns whatever get_Value leaves in
// v for the key.
std::string MapValue(SharedObject<vantor::IStrMap> &map, const std::string &key) {
    std::string v;
    if (auto m = map.Get()) m->get_Value(key, v);
    return v;
}

// Does nothing when the shared map has no object.
void PutMapValue(SharedObject<vantor::IStrMap> &map, const std::string &key,
                 const std::string &value) {
    if (auto m = map.Get()) m->put_Value(key, value);
}

void ClearMap(SharedObject<vantor::IStrMap> &map) {
    if (auto m = map.Get()) m->Clear();
}

// The whole part of a number the server sent; numbers past the range of a
// 32-bit count stop at its ends (converting them would be undefined).
long WholeNumber(const std::string &text) {
    // The double is cut toward zero by the cast, so "3.9" gives 3 and "-3.9" gives -3. A value
    // such as "5E12" stops at 2147483647.
    const double v = rt::Val(text);
    if (v >= 2147483647.0) return 2147483647L;
    // The lowest value is written as an expression so that no literal outside the 32-bit range is
    // needed.
    if (v <= -2147483648.0) return -2147483647L - 1;
    return static_cast<long>(v);
}

// The most records a counted reply can announce (counts are 16-bit, as the
// program's other counted replies are read); a larger count is refused
// rather than read as that many empty rows.
constexpr long kMaxReplyCount = 32767;

// Only the upper bound is checked, so a negative count passes. Every caller returns as soon as
// this reports true, and the message shows the whole reply.
bool CountTooLarge(long count, const std::string &reply) {
    if (count <= kMaxReplyCount) return false;
    ErrMsg("Invalid Data Returned!: " + reply);
    return true;
}

// Pieces of a text cut at every occurrence of `sep`; one empty piece for "".
std::vector<std::string> SplitAt(const std::string &text, const std::string &sep) {
    // Each found separator pushes the text before it and moves `from` past it, and the tail is
    // pushed last. For example, "a`b`" gives "a", "b" and "".
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at = text.find(sep); at != std::string::npos; at = text.find(sep, from)) {
        out.push_back(text.substr(from, at - from));
        from = at + sep.size();
    }
    out.push_back(text.substr(from));
    return out;
}

// Reverses SplitAt with a grave accent. {"a","b"} gives "a`b", and both {} and {""} give "", which
// DisplayAllergies then shows as having no values.
std::string JoinGrave(const std::vector<std::string> &values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "`" : "") + values[i];
    return out;
}

// Every value of a multiple of the current record.
std::vector<std::string> FieldSetValues(vantor::IMFile &file, const std::string &label) {
    // CreateFieldSet reports how many values the label has in the current record, and they are
    // read back from index 1. If it leaves the count at 0, the result is empty.
    int32_t count = 0;
    file.CreateFieldSet(label, count);
    std::vector<std::string> values;
    for (int32_t i = 1; i <= count; ++i) {
        std::string v;
        file.get_FieldSetVal(i, v);
        values.push_back(v);
    }
    return values;
}

// Keeps an empty date empty instead of passing it to ConvertDT.
std::string WhenNotEmpty(const std::string &date, const std::string &pattern) {
    return date.empty() ? std::string() : ConvertDT(date, pattern);
}

std::string OrNotNoted(const std::string &value, const char *none = "<Not Noted>") {
    return value.empty() ? none : value;
}

// The fields of the allergy read, in the order they are declared.
struct AllergyField {
    const char *label;
    const char *spec;
};
// Each label is the name GetAllergyData later reads the field back by, through FieldValue or
// FieldSetValues. Renaming a label here means renaming those reads too. Each spec is sent as it
// stands through put_Field.
constexpr AllergyField kAllergyFields[] = {
    {"Agent", ".02"},
    {"Known Allergies", ".03"},
    {"Drug Ingredients", "2!.01"},
    {"Classes", "3!.01"},
    {"Type", "3.1"},
    {"Date", "4"},
    {"Originator", "5"},
    {"Obs/Hist", "6"},
    {"Symptoms", "10!.01"},
    {"Other Symptoms", "10!1"},
    {"Entered By", "10!2"},
    {"DT Chart Marked", "13!.01"},
    {"Chart Marked User", "13!1"},
    {"DT ID Marked", "14!.01"},
    {"ID Marked User", "14!1"},
    {"Sign Off", "15"},
    {"Mechanism", "17"},
    {"Verified", "19"},
    {"Verification DT", "20"},
    {"Verifier", "21"},
    {"InError", "22"},
    {"Comment DT", "26!.01"},
    {"Comment User", "26!1"},
    {"Comments", "26!2!.01"},
    {"Drug Classes", "F50.605:3!.01~\"0\":1"},
};

} // namespace

// Puts this tab's handlers into the chart-wide opener slots, so any code that calls ChartOpeners()
// reaches them. The trouble-shoot opener shows frmTroubleShoot modally.
void frmChart::SpecialsTab::Connect() {
    ChartOpeners().TroubleShoot = [] {
        frmTroubleShoot trouble;
        trouble.Show(zor::vbModal);
    };
    // The referral form, in add or modify mode.
    ChartOpeners().Sivra = ShowSivra;
    // The referral display, shown by Display and by the form's face sheet.
    ChartOpeners().DispRef = ShowDispRef;
    // The letter-type dialog and the letters, for Print and the form.
    ChartOpeners().SivraLetter = ShowSivraLetter;
    // Referral letters print through this function from wherever ChartReferralLetters is used.
    ChartReferralLetters().PrintReferralLetter = PrintReferralLetter;
    ConnectReferralForm();
}

// chosen_ follows the selection in lvSpecials and treats column 4 as the row's entry. Its callback
// enables the buttons of the current view. In the diabetes and allergy views the list of buttons
// is empty, so the callback leaves them as the click handlers set them.
frmChart::SpecialsTab::SpecialsTab(frmChart &chart)
    : TabPart(chart), cmdAdd(chart.frSpecials, "cmdAdd", "Add"),
      cmdModify(chart.frSpecials, "cmdModify", "Edit"),
      cmdDisplay(chart.frSpecials, "cmdDisplay", "Display"),
      cmdSuiAdd(chart.frSpecials, "cmdSuiAdd", "Add"),
      cmdSuiEdit(chart.frSpecials, "cmdSuiEdit", "Edit"),
      chosen_(chart.lvSpecials, EntryInColumn(4), [this](zor::ListItem *row, bool entry) {
          // A referral row, or the row that says there is none (whose
          // letter says so); a suicide form.
          std::vector<zor::CommandButton *> acting;
          bool usable = false;
          if (view_ == View::Referral) {
              acting = {&cmdModify, &cmdDisplay, &f.cmdPrintSpec};
              // The "No Referrals" row counts as usable here. EditOrDisplay then finds no entry
              // number in it and does nothing.
              usable = row && row->Text() != kMore;
          } else if (view_ == View::Suicide) {
              acting = {&cmdSuiEdit, &f.cmdSuiDelete, &f.cmdSuiPrint};
              // A suicide form row is usable only when it carries an entry in column 4.
              usable = entry;
          }
          for (zor::CommandButton *b : acting)
              b->SetEnabled(usable && HasControlKey(*b));
      }) {
    // Adds label 6 on the Specials page. Each view later changes Lblsheet[6]'s caption to name
    // itself.
    zor::Label &title = f.Lblsheet.Add(6, f.tabChart.Page(TabSpecials), "Specials");
    title.Move(138, 5160, 9450, 375);
    title.SetAlignment(zor::vbCenter);
    title.SetFontSize(13.5);
    title.SetForeColor(zor::vbBlue);

    f.cmdDiabCare.Move(251, 418, 2663, 373);
    f.cmdDiabCare.SetToolTipText("Displays a Diabetes Summary for the Selected Patient");
    f.cmdReferredCare.Move(3075, 418, 2663, 373);
    f.cmdReferredCare.SetCaption("Sivra");
    f.cmdReferredCare.SetToolTipText("Allows User to Enter into the Sivra Referred Care Package");
    f.cmdAllergyTrack.Move(5925, 418, 2488, 373);
    f.cmdAllergyTrack.SetToolTipText(
        "Displays Allergies for Selected Patient from Pharmacy Package");
    // EnableSpecialsButtons also leaves this button disabled.
    f.cmdAllergyTrack.SetEnabled(false);
    f.cmdSuicide.Move(8575, 418, 1118, 373);
    f.cmdSuicide.SetCaption("&Suicide Form");
    f.cmdSuicide.SetToolTipText("Displays Application Data for Developer Review");
    f.cmdTroubleShoot.Move(8865, 5520, 1118, 388);
    f.cmdTroubleShoot.SetCaption("Trouble Shoot");
    f.cmdTroubleShoot.SetToolTipText("Displays Application Data for Developer Review");
    // The trouble-shoot button starts hidden. Its click goes through the TroubleShoot opener slot
    // set in Connect.
    f.cmdTroubleShoot.SetVisible(false);

    f.frSpecials.Move(138, 855, 9450, 4275);
    f.frSpecials.SetCaption(" Diabetes Patient Care Summary ");
    f.frSpecials.SetForeColor(zor::RGB(128, 0, 0));
    f.lvSpecials.Move(120, 225, 9210, 3420);
    f.lvSpecials.SetView(zor::lvwReport);
    // The list buttons and the suicide buttons share the row below the list.
    const int lefts[] = {285, 2625, 5045, 7380};
    zor::CommandButton *list[] = {&cmdAdd, &cmdModify, &cmdDisplay, &f.cmdPrintSpec};
    zor::CommandButton *suicide[] = {&cmdSuiAdd, &cmdSuiEdit, &f.cmdSuiDelete, &f.cmdSuiPrint};
    for (int i = 0; i < 4; ++i) {
        list[i]->Move(lefts[i], 3720, 1780, 435);
        suicide[i]->Move(lefts[i], 3720, 1780, 435);
    }
    f.cmdPrintSpec.SetCaption("Print");
    cmdDisplay.SetToolTipText("Display Data for Date Range to your Local Printer");
    f.cmdPrintSpec.SetToolTipText("Prints Display for Date Range to your Local Printer");
    f.cmdSuiPrint.SetToolTipText("Prints Display for Date Range to your Local Printer");
    // The delete button starts hidden, and Suicide_Click shows it.
    f.cmdSuiDelete.SetVisible(false);

    f.cmdDiabCare.Click = [this] { DiabCare_Click(); };
    f.cmdReferredCare.Click = [this] { ReferredCare_Click(); };
    f.cmdAllergyTrack.Click = [this] { AllergyTrack_Click(); };
    f.cmdSuicide.Click = [this] { Suicide_Click(); };
    cmdAdd.Click = [this] { Add_Click(); };
    cmdModify.Click = [this] { Modify_Click(); };
    cmdDisplay.Click = [this] { Display_Click(); };
    cmdSuiAdd.Click = [this] { SuiAdd_Click(); };
    // The suicide Edit button takes the double-click path, which in the suicide view opens the
    // chosen form for editing.
    cmdSuiEdit.Click = [this] { Specials_DblClick(); };
    f.cmdSuiDelete.Click = [this] { SuiDelete_Click(); };
    f.cmdSuiPrint.Click = [this] { SuiPrint_Click(); };
    f.cmdTroubleShoot.Click = [] {
        if (ChartOpeners().TroubleShoot) ChartOpeners().TroubleShoot();
    };
    f.lvSpecials.MouseDown = [this](int, int, float x, float y) { Specials_MouseDown(x, y); };
    // A double-click is skipped when the press that began it was on the paging row. pagingPressed_
    // is reset by the next MouseDown or by any key going down.
    f.lvSpecials.DblClick = [this] {
        if (!pagingPressed_) Specials_DblClick();
    };
    // Clears the paging flag so that a keyboard Enter still opens the chosen row after a page has
    // been read.
    f.lvSpecials.KeyDown = [this](int &, int) { pagingPressed_ = false; };
    f.lvSpecials.KeyPress = [this](int &key) { Specials_KeyPress(key); };
    // A press on the paging row reads the next page under the pointer: the
    // row that took its place is not chosen by that press.
    f.lvSpecials.ItemClick = [this](zor::ListItem &) {
        if (pagingPressed_) f.lvSpecials.ClearSelection();
    };
    chosen_.FollowInput();
}

// With no view chosen, Specials_MouseDown ignores the list until a view button is pressed.
void frmChart::SpecialsTab::Load() {
    view_ = View::None;
    pagingPressed_ = false;
}

// ---- view buttons -------------------------------------------------------------

void frmChart::SpecialsTab::EnableSpecialsButtons() {
    // Each view button is enabled by the user's key. BeginViewSwitch then disables the one just
    // pressed, so the current view can't be chosen again.
    for (zor::CommandButton *b : {&f.cmdDiabCare, &f.cmdReferredCare, &f.cmdSuicide})
        b->SetEnabled(HasControlKey(*b));
    f.cmdAllergyTrack.SetEnabled(false);
}

void frmChart::SpecialsTab::ShowSuicideFormButtons(bool visible) {
    for (zor::CommandButton *b : {&cmdSuiAdd, &cmdSuiEdit, &f.cmdSuiDelete, &f.cmdSuiPrint})
        b->SetVisible(visible);
}

void frmChart::SpecialsTab::ShowSpecialsEditButtons(bool visible) {
    for (zor::CommandButton *b : {&cmdAdd, &cmdModify, &cmdDisplay, &f.cmdPrintSpec})
        b->SetVisible(visible);
}

// The order matters: every view button is enabled first and then the pressed one is disabled. One
// button set is hidden before the other is shown, so both never stand at once.
void frmChart::SpecialsTab::BeginViewSwitch(zor::CommandButton &pressed, bool suicideView) {
    // A row of the view before stands for no entry of the next one.
    f.lvSpecials.ClearSelection();
    EnableSpecialsButtons();
    pressed.SetEnabled(false);
    if (suicideView) {
        ShowSpecialsEditButtons(false);
        ShowSuicideFormButtons(true);
    } else {
        ShowSuicideFormButtons(false);
        ShowSpecialsEditButtons(true);
    }
}

// The button is centred across the frame's width and offset by the frame's Left. For example, a
// frame 9450 wide at Left 138 and a button 1780 wide give (9450-1780)/2+138 = 3973.
void frmChart::SpecialsTab::CentrePrintButton() {
    f.cmdPrintSpec.SetLeft((f.frSpecials.Width() - f.cmdPrintSpec.Width()) / 2 +
                           f.frSpecials.Left());
}

// The Print button's width is set before CentrePrintButton, because the centring reads it. Only
// holders of the "ZORVANE" key see Print. The list is cleared and given one full-width column
// before GetDBSum fills it.
void frmChart::SpecialsTab::DiabCare_Click() {
    BeginViewSwitch(f.cmdDiabCare, false);
    view_ = View::Diabetes;
    gnReferralMode = 0;
    for (zor::CommandButton *b : {&cmdAdd, &cmdModify, &cmdDisplay})
        b->SetVisible(false);
    f.cmdPrintSpec.SetWidth(cmdAdd.Width());
    f.cmdPrintSpec.SetCaption("&Print");
    f.cmdPrintSpec.SetVisible(UserHasKey("ZORVANE"));
    f.cmdPrintSpec.SetEnabled(true);
    f.frSpecials.SetCaption(" Diabetes Patient Care Summary ");
    f.Lblsheet[6].SetCaption("Diabetes Patient Care Summary");
    f.lvSpecials.ColumnHeaders().Clear();
    f.lvSpecials.ListItems().Clear();
    f.lvSpecials.SetFontName("Courier New");
    f.lvSpecials.SetFontSize(8);
    f.lvSpecials.ColumnHeaders().Add(-1, "", "Report Data", f.lvSpecials.Width());
    CentrePrintButton();
    f.GetDBSum();
    f.frSpecials.SetVisible(true);
}

// The first reply record is either a count or "-1". On "-1", the second record holds the message
// to show.
void frmChart::GetDBSum() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer("ZOR GETDBS^" + gsPatientIEN + "^");
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!read) {
        Unread("the diabetes care summary");
        return;
    }
    const std::string reply = StripEndByte(*read);
    const std::string first = ReplyRecord(reply, 1);
    // "-1" is compared as text before the count is parsed, so the error message in record 2 is
    // shown rather than read as a count.
    if (first == "-1") {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    auto &rows = lvSpecials.ListItems();
    const long count = WholeNumber(first);
    // A zero count adds the no-data row without clearing, relying on DiabCare_Click having cleared
    // the list just before.
    if (count == 0) {
        rows.Add(-1, "", kNoDiabetesData);
        return;
    }
    if (CountTooLarge(count, reply)) return;
    rows.Clear();
    // Empty records are skipped, so blank summary lines don't show as rows.
    for (const std::string &record : CarriedRecords(reply, count))
        if (!record.empty()) rows.Add(-1, "", record);
}

void frmChart::SpecialsTab::Suicide_Click() {
    BeginViewSwitch(f.cmdSuicide, true);
    view_ = View::Suicide;
    f.frSpecials.SetCaption("Suicide Forms");
    f.Lblsheet[6].SetCaption("Suicide Forms");
    f.cmdSuiDelete.SetVisible(true);
    f.frSpecials.SetVisible(true);
    // These are passed as empty strings and a zero maximum, and nothing here reads them
    // afterwards.
    std::string start, end, key, lastDate, lastIEN, direction;
    int16_t maximum = 0;
    LoadSuicideFormList(f.lvSpecials, gbChartMode, start, end, maximum, key, lastDate, lastIEN,
                        direction);
}

// ---- list buttons -------------------------------------------------------------

void frmChart::SpecialsTab::Add_Click() {
    // In the referral view, mode 2 is set before the form opens, and LoadRefs then reads the list
    // again so a new referral shows. In the allergy view the tracking opener is used. Other views
    // do nothing.
    switch (view_) {
    case View::Referral:
        gnReferralMode = 2;
        if (ChartOpeners().Sivra) ChartOpeners().Sivra();
        f.LoadRefs();
        break;
    case View::Allergy:
        if (ChartOpeners().AllergyTrack) ChartOpeners().AllergyTrack();
        break;
    default:
        break;
    }
}

void frmChart::SpecialsTab::Modify_Click() {
    if (view_ == View::Referral) EditOrDisplay(false);
}

void frmChart::SpecialsTab::Display_Click() {
    if (view_ == View::Referral) EditOrDisplay(true);
}

// ---- suicide buttons ----------------------------------------------------------

void frmChart::SpecialsTab::SuiAdd_Click() {
    // kFalse makes the suicide form open for a new entry rather than for gsBHRecordIEN.
    gbEditMode = kFalse;
    if (PatientOpeners().Suicide) PatientOpeners().Suicide();
    // The list read again kept the form chosen on its entry.
    FollowChoice(f.lvSpecials);
}

void frmChart::SpecialsTab::SuiDelete_Click() {
    // Column 4 gives the entry to delete, and columns 0, 1 and 3 describe it. A false result means
    // nothing was deleted, so lvSuicide is left as it is.
    if (!DeleteRecord("KELVO SUICIDE FORMS", f.lvSpecials, 4, false, false, &f.Deletions(),
                      "the deletion of the suicide form", "", chartplace::kSuicideForms,
                      {0, 1, 3})) // date, case, act
        return;
    auto &rows = f.lvSuicide.ListItems();
    // Only the first row of lvSuicide whose column 4 equals gsWorkIEN is removed. The loop stops
    // there because removing a row shifts the indices after it.
    for (int i = 1; i <= rows.Count(); ++i) {
        if (rows(i).SubItem(4) == gsWorkIEN) {
            rows.Remove(i);
            break;
        }
    }
    FollowChoice(f.lvSuicide);
}

// Needs a chosen row. Its column 4 becomes the browse key for a "SUICIDE" report, shown through
// the VisitBrowse opener.
void frmChart::SpecialsTab::SuiPrint_Click() {
    zor::ListItem *row = f.lvSpecials.SelectedItem();
    if (!row) return;
    VisitBrowseRequest().gsReportRequested = "SUICIDE";
    VisitBrowseRequest().gsKey = row->SubItem(4);
    if (ChartOpeners().VisitBrowse) ChartOpeners().VisitBrowse();
}

// ---- the list's mouse and keys -------------------------------------------------

void frmChart::SpecialsTab::Specials_MouseDown(float x, float y) {
    // Diabetes lines and an empty tab have nothing to choose, so presses there are ignored.
    if (view_ == View::Diabetes || view_ == View::None) return;
    zor::ListView &list = f.lvSpecials;
    pagingPressed_ = false;
    f.nHitRow = -1;
    list.SetDropHighlight(nullptr);
    zor::ListItem *row = list.HitTest(x, y);
    // A press right of the row's last column still takes the row.
    for (float at = 1; !row && at <= x; at += 1)
        row = list.HitTest(at, y);
    if (!row) return;
    f.nHitRow = row->Index();
    list.SetSelectedItem(row);
    row->SetSelected(true);
    list.SetDropHighlight(row);
    // This is the same text as kMore, the paging row that AddReferralRow makes.
    if (row->Text() == "..MORE") {
        for (zor::CommandButton *b : {&cmdModify, &cmdDisplay, &f.cmdPrintSpec})
            b->SetEnabled(false);
        // The buttons are disabled before the read, because GetMore replaces the paging row with
        // new rows and none of them is chosen.
        f.GetMore(row->Index());
        // The paging row is gone (or still a paging row): a double-click
        // that began on it must not edit the row now at its place.
        f.nHitRow = -1;
        list.ClearSelection();
        pagingPressed_ = true;
        return;
    }
    // Every allergy row except the two marker rows enables the buttons. In the suicide view the
    // same buttons are hidden but are still enabled here.
    const bool allergyRow = view_ == View::Allergy && row->Text() != kNoAllergiesNoted &&
                            row->Text() != kNoKnownAllergies;
    if (view_ == View::Referral || view_ == View::Suicide || allergyRow)
        for (zor::CommandButton *b : {&cmdModify, &cmdDisplay, &f.cmdPrintSpec})
            b->SetEnabled(true);
}

// In the suicide view, the chosen row's column 4 becomes the record to edit. Every other view goes
// through Modify_Click, which acts only on referrals.
void frmChart::SpecialsTab::Specials_DblClick() {
    zor::ListItem *row = f.lvSpecials.SelectedItem();
    if (!row) return;
    if (view_ == View::Suicide) {
        gsBHRecordIEN = row->SubItem(4);
        gbEditMode = kTrue;
        if (PatientOpeners().Suicide) PatientOpeners().Suicide();
        return;
    }
    Modify_Click();
}

void frmChart::SpecialsTab::Specials_KeyPress(int &keyAscii) {
    // Only Enter (13) acts. It is cleared to 0 so the list doesn't handle the key as well.
    if (keyAscii != 13) return;
    keyAscii = 0;
    Specials_DblClick();
}

// ---- allergy view -------------------------------------------------------------

void frmChart::SpecialsTab::AllergyTrack_Click() {
    BeginViewSwitch(f.cmdAllergyTrack, false);
    view_ = View::Allergy;
    f.cmdAllergyTrack.SetEnabled(false);
    gnReferralMode = 0;
    f.frSpecials.SetCaption(" Allergies ");
    f.Lblsheet[6].SetCaption("Allergy Tracking");
    zor::ListView &list = f.lvSpecials;
    list.SetFontName("MS Sans Serif");
    list.SetFontSize(8);
    list.ColumnHeaders().Clear();
    list.ListItems().Clear();
    // The widths are multiples of the width of "X". For example, an "X" 105 wide gives columns of
    // 2625, 1575 and 4200.
    const int x = f.TextWidth("X");
    list.ColumnHeaders().Add(-1, "", "Agent", 25 * x);
    list.ColumnHeaders().Add(-1, "", "Item", 15 * x);
    list.ColumnHeaders().Add(-1, "", "Data", 40 * x);
    CentrePrintButton();
    for (zor::CommandButton *b : {&cmdAdd, &cmdModify, &cmdDisplay})
        b->SetVisible(false);
    f.cmdPrintSpec.SetWidth(cmdModify.Width());
    f.cmdPrintSpec.SetCaption("&Print");
    // GetAllergyData enables or disables Print through DisplayAllergies.
    GetAllergyData();
    f.frSpecials.SetVisible(true);
}

// Both maps are cleared first, so a failed read shows no allergies from an earlier read. The
// record set reads the "B" cross reference from this patient's IEN to the same IEN, so only this
// patient's entries come back.
void frmChart::SpecialsTab::GetAllergyData() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    ClearMap(goAllergyDetails);
    ClearMap(goPatientAllergies);
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    std::string failure;
    bool unread = false;
    if (!file) {
        failure = FileObjectFailed(kAllergyFile, true);
    } else {
        file->put_File(kAllergyFile);
        file->put_XRef("B");
        file->put_Start(gsPatientIEN);
        file->put_Finish(gsPatientIEN);
        for (const AllergyField &field : kAllergyFields)
            file->put_Field(field.label, field.spec);
        int16_t opened = 0;
        file->OpenFile(opened);
        // The server is checked only after an open fails. That tells an unreachable server
        // (unread) apart from another open failure (failure).
        if (!opened && ServerNotReached(*file)) {
            unread = true;
        } else if (!opened) {
            failure = FileNotOpen(kAllergyFile, true);
        } else {
            int32_t count = 0;
            file->get_RecordCount(count);
            // No record at all marks the patient as having no allergies noted.
            if (count < 1) {
                PutMapValue(goPatientAllergies, kNoAllergiesNoted, "1");
            } else if (FieldValue(*file, "Known Allergies") == "n" &&
                       FieldValue(*file, "Agent").empty()) {
                PutMapValue(goPatientAllergies, kNoKnownAllergies, "1");
            } else {
                // Every entry from the first, batch after batch.
                for (;;) {
                    int16_t eof = 0;
                    // EOF is read again after each MoveNext, so a batch ends after its last
                    // record.
                    for (file->get_EOF(eof); !eof; file->get_EOF(eof)) {
                        const std::string agent = FieldValue(*file, "Agent");
                        // Entries marked in error, and entries without an agent, are skipped.
                        // Details are keyed by agent name, so entries that share an agent write to
                        // the same keys.
                        if (FieldValue(*file, "InError").empty() && !agent.empty()) {
                            auto put = [&](const char *item, const std::string &value) {
                                PutMapValue(goAllergyDetails, agent + "," + item, value);
                            };
                            put("Ingredients",
                                JoinGrave(FieldSetValues(*file, "Drug Ingredients")));
                            int32_t classes = 0;
                            // The number of classes comes from "Classes", while each name is read
                            // from "Drug Classes" at index 1 to that count.
                            file->get_ValueCount("Classes", classes);
                            std::vector<std::string> names;
                            for (int32_t i = 1; i <= classes; ++i)
                                names.push_back(
                                    FieldValue(*file, "Drug Classes", std::to_string(i)));
                            put("Classes", JoinGrave(names));
                            std::string types;
                            // Each letter of the type becomes a word. For example, "DF" gives
                            // "DRUG,FOOD", and any other letter gives "OTHER".
                            for (char c : FieldValue(*file, "Type")) {
                                if (!types.empty()) types += ",";
                                types += c == 'D' ? "DRUG" : c == 'F' ? "FOOD" : "OTHER";
                            }
                            put("Type", types);
                            put("Date",
                                WhenNotEmpty(FieldValue(*file, "Date"), "mmm d, yyyy@hh:mm"));
                            put("Originator", FieldValue(*file, "Originator"));
                            const std::string obs = FieldValue(*file, "Obs/Hist");
                            put("Obs/Hist", obs == "h"   ? "HISTORICAL"
                                            : obs == "o" ? "OBSERVED"
                                                         : "");
                            put("Symptoms", JoinGrave(FieldSetValues(*file, "Symptoms")));
                            put("Other Symptoms",
                                JoinGrave(FieldSetValues(*file, "Other Symptoms")));
                            put("Entered By", JoinGrave(FieldSetValues(*file, "Entered By")));
                            // Unlike WhenNotEmpty, every value of the multiple goes through
                            // ConvertDT, empty ones included.
                            auto dates = [&](const char *label, const char *pattern) {
                                std::vector<std::string> out;
                                for (const std::string &d : FieldSetValues(*file, label))
                                    out.push_back(ConvertDT(d, pattern));
                                return JoinGrave(out);
                            };
                            put("DT Chart Marked", dates("DT Chart Marked", "mmm d, yyyy@hh:nn"));
                            put("Chart Marked User",
                                JoinGrave(FieldSetValues(*file, "Chart Marked User")));
                            put("DT ID Marked", dates("DT ID Marked", "mmm d, yyyy@hh:nn"));
                            put("ID Marked User",
                                JoinGrave(FieldSetValues(*file, "ID Marked User")));
                            put("Sign Off", FieldValue(*file, "Sign Off") == "1" ? "YES" : "NO");
                            const std::string mech = FieldValue(*file, "Mechanism");
                            put("Mechanism", mech == "A"   ? "ALLERGY"
                                             : mech == "P" ? "PHARMACOLOGIC"
                                             : mech == "U" ? "UNKNOWN"
                                                           : "");
                            put("Verified", FieldValue(*file, "Verified") == "1" ? "YES" : "NO");
                            put("Verification DT",
                                WhenNotEmpty(FieldValue(*file, "Verification DT"),
                                             "mmm d, yyyy@hh:nn"));
                            put("Verifier", FieldValue(*file, "Verifier"));
                            put("Comment DT", dates("Comment DT", "mmm ,d yyyy@hh:nn"));
                            put("Comment User", JoinGrave(FieldSetValues(*file, "Comment User")));
                            put("Comments", JoinGrave(FieldSetValues(*file, "Comments")));
                            std::string ien;
                            file->get_Value("IEN", "0", ien);
                            put("IEN", ien);
                            // The agent is listed only after all its details are stored, so
                            // DisplayAllergies finds them under agent "," item.
                            PutMapValue(goPatientAllergies, agent, "1");
                        }
                        file->MoveNext();
                    }
                    // When the record set says more records wait, the next batch is fetched and
                    // the outer loop walks it from its first record.
                    int16_t more = 0, got = 0;
                    file->get_IsMore(more);
                    if (!more) break;
                    file->GetMore(got);
                    if (!got) {
                        if (ServerNotReached(*file))
                            unread = true;
                        else
                            failure = FileNotOpen(kAllergyFile, true);
                        // A batch that fails part-way clears both maps, so the entries already
                        // read are not shown as the whole list.
                        ClearMap(goAllergyDetails);
                        ClearMap(goPatientAllergies);
                        break;
                    }
                }
            }
            int16_t closed = 0;
            file->CloseFile(closed);
        }
    }
    // Runs even after a failure, when the cleared maps give no rows. The failure branch below then
    // clears the list and disables Print anyway.
    DisplayAllergies();
    file.reset();
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!failure.empty() || unread) {
        // A failed read must not pass for a patient without allergies.
        gsLastError = unread ? kServerNotReached : failure;
        // The list is cleared so that a failed read leaves no marker row, such as "No Allergies
        // Noted", behind.
        f.lvSpecials.ListItems().Clear();
        f.cmdPrintSpec.SetEnabled(false);
        if (unread)
            Unread("the allergies");
        else
            ErrMsg(failure);
    }
}

// When either marker is set, only that one row is shown, and "No Known Allergies" wins if both are
// set. Print is enabled only when there are real entries. An agent's detail rows carry " " as
// their agent, the blank that PrintAllergyReport looks for.
void frmChart::SpecialsTab::DisplayAllergies() {
    zor::ListView &list = f.lvSpecials;
    list.ListItems().Clear();
    if (MapValue(goPatientAllergies, kNoAllergiesNoted) == "1" ||
        MapValue(goPatientAllergies, kNoKnownAllergies) == "1") {
        f.cmdPrintSpec.SetEnabled(false);
        list.ListItems().Add(-1, "",
                             MapValue(goPatientAllergies, kNoKnownAllergies) == "1"
                                 ? kNoKnownAllergies
                                 : kNoAllergiesNoted);
        return;
    }
    f.cmdPrintSpec.SetEnabled(true);
    auto row = [&](const std::string &text, const std::string &item, const std::string &data) {
        zor::ListItem &r = list.ListItems().Add(-1, "", text);
        r.SetSubItem(1, item);
        r.SetSubItem(2, data);
    };
    // An item's first value on its own row, each further one on a row below.
    auto rows = [&](const std::string &item, const std::string &values, const char *none,
                    const std::string &sep) {
        // An item with no value gets one row with the given text for none.
        if (values.empty()) {
            row(" ", item, none);
            return;
        }
        const auto parts = SplitAt(values, sep);
        row(" ", item, parts[0]);
        for (size_t i = 1; i < parts.size(); ++i)
            row(" ", " ", parts[i]);
    };
    int32_t count = 0;
    if (auto m = goPatientAllergies.Get()) m->get_Count(count);
    for (int32_t i = 1; i <= count; ++i) {
        std::string a;
        // Keys are read by number from 1 to the map's count.
        goPatientAllergies->get_KeyByNo(i, a);
        auto detail = [&](const char *item) { return MapValue(goAllergyDetails, a + "," + item); };
        row(a, "", "");
        row(" ", "Type", OrNotNoted(detail("Type")));
        rows("Ingredients", detail("Ingredients"), "<None Noted>", "`");
        rows("Drug Classes", detail("Classes"), "<None Noted>", "`");
        row(" ", "Originator", OrNotNoted(detail("Originator")));
        row(" ", "Originated", OrNotNoted(detail("Date")));
        row(" ", "Obs/Hist", OrNotNoted(detail("Obs/Hist")));
        row(" ", "Signed Off", OrNotNoted(detail("Sign Off")));
        // An "OTHER" symptom shows the other symptom at its place.
        const std::string symptoms = detail("Symptoms");
        if (symptoms.empty()) {
            row(" ", "Signs/Symptoms", "<None Noted>");
        } else {
            const auto names = SplitAt(symptoms, "`");
            const auto others = SplitAt(detail("Other Symptoms"), "`");
            for (size_t n = 0; n < names.size(); ++n) {
                std::string shown = names[n];
                // An "OTHER" symptom is replaced by the other symptom at the same place. For
                // example, "RASH`OTHER" with others "`HIVES" shows RASH and then HIVES. When the
                // others run short, the row is empty.
                if (shown.substr(0, 5) == "OTHER") shown = n < others.size() ? others[n] : "";
                row(" ", n == 0 ? "Signs/Symptoms" : " ", shown);
            }
        }
        rows("Chart Marked", detail("DT Chart Marked"), "<Not Noted>", "`");
        rows("ID Marked", detail("DT ID Marked"), "<Not Noted>", "`");
        row(" ", "Mechanism", OrNotNoted(detail("Mechanism")));
        const std::string verified = detail("Verified");
        // "YES" shows the verification date in place of the word, and a Verifier row follows. Any
        // other value is shown as it is.
        row(" ", "Verified", OrNotNoted(verified == "YES" ? detail("Verification DT") : verified));
        if (verified == "YES") row(" ", "Verifier", OrNotNoted(detail("Verifier")));
        const std::string comments = detail("Comments");
        if (!comments.empty()) {
            const auto each = SplitAt(comments, "`");
            // Each comment gets its own "Comment #n" label, and its CR LF lines fall onto the rows
            // below that label.
            for (size_t n = 0; n < each.size(); ++n)
                rows("Comment #" + std::to_string(n + 1), each[n], "", "\r\n");
        }
    }
}

// The list is cleared only after a reply has arrived, so an unreachable server leaves the rows
// already shown.
void frmChart::SpecialsTab::GetAllergyList() {
    zor::ListView &list = f.lvSpecials;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer("ZOR GETALLERG^" + gsPatientIEN);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!read) {
        Unread("the allergies");
        return;
    }
    list.ListItems().Clear();
    const std::string reply = StripEndByte(*read);
    if (ReplyRecord(reply, 1) == "-1") {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    const long n = WholeNumber(ReplyRecord(reply, 1));
    if (n == 0) {
        ErrMsg("No Allergy Data Returned!");
        return;
    }
    if (CountTooLarge(n, reply)) return;
    for (const std::string &record : CarriedRecords(reply, n)) {
        if (record.empty()) continue;
        const auto p = SplitAt(record, "`");
        // Pieces are numbered from 1, and a missing piece is empty. For example, for "A`B",
        // piece(3) is "".
        auto piece = [&](size_t k) { return k <= p.size() ? p[k - 1] : std::string(); };
        zor::ListItem &r = list.ListItems().Add(-1, "", piece(1));
        r.SetSubItem(1, piece(2));
        r.SetSubItem(2, piece(3));
        r.SetSubItem(3, WhenNotEmpty(piece(4), "mmm d, yyyy"));
        r.SetSubItem(4, piece(5));
    }
}

// ---- referral view ------------------------------------------------------------

namespace {

constexpr const char *kNoReferralData = "No Referral Data Returned!";
constexpr const char *kCommentsFile = "SIVRA COMMENTS";

// Accepts only digits and dots. For example, "123" and "12.5" pass, while "" and "12A" fail. The
// "No Referrals" row has an empty column 4, so it fails.
bool IsEntryNumber(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    return true;
}

// Pieces are numbered from 1. For example, for "a^b^c", piece 2 is "b" and piece 5 is "".
std::string CaretPiece(const std::string &record, int n) {
    const auto parts = SplitAt(record, "^");
    return n <= static_cast<int>(parts.size()) ? parts[n - 1] : std::string();
}

std::string OrNone(const std::string &value) {
    return value.empty() ? "<NONE>" : value;
}

// Adds one list record by the page rule; a "..MORE" record becomes the
// paging row and leaves its key in `moreKey`.
void AddReferralRow(zor::ListView &list, const std::string &record, std::string &moreKey) {
    // The row is added before its kind is known. For a paging record, piece 2 is the key for the
    // next page, and a later paging record overwrites an earlier key. For other records, piece 1
    // is the IEN, kept in column 4, piece 2 the referral number, pieces 3 and 4 the purpose and
    // provider, and piece 6 the date. Piece 5 is not read.
    zor::ListItem &row = list.ListItems().Add(-1, "", "");
    if (CaretPiece(record, 1) == kMore) {
        row.SetText(kMore);
        for (int i = 1; i <= 4; ++i)
            row.SetSubItem(i, "....");
        moreKey = CaretPiece(record, 2);
        return;
    }
    row.SetText(CaretPiece(record, 2));
    row.SetSubItem(1, OrNone(CaretPiece(record, 3)));
    row.SetSubItem(2, OrNone(CaretPiece(record, 4)));
    row.SetSubItem(3, OrNone(WhenNotEmpty(CaretPiece(record, 6), "mm/dd/yy")));
    row.SetSubItem(4, CaretPiece(record, 1));
}

// The reply without its end byte; nothing when the server could not be
// reached, `unread` then named as not read.
std::optional<std::string> CallWithHourglass(const std::string &request,
                                             const std::string &unread) {
    // The pointer is restored before Unread, so its message doesn't show under an hourglass.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> reply = ReadServer(request);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!reply) {
        Unread(unread);
        return std::nullopt;
    }
    return StripEndByte(*reply);
}

std::string Upper(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

void frmChart::SpecialsTab::ReferredCare_Click() {
    BeginViewSwitch(f.cmdReferredCare, false);
    view_ = View::Referral;
    gnReferralMode = 0;
    // Only holders of the "ZORVANE" key, or a programmer, see Add, Edit, Display and Print.
    const bool mayEdit = UserHasKey("ZORVANE") || gbProgrammer;
    for (zor::CommandButton *b : {&cmdAdd, &cmdModify, &cmdDisplay})
        b->SetVisible(mayEdit);
    f.cmdPrintSpec.SetWidth(f.TextWidth("Print Referral LetterXXXX"));
    f.cmdPrintSpec.SetCaption("&Print Referral Letter");
    f.cmdPrintSpec.SetVisible(mayEdit);
    f.frSpecials.SetCaption(" Referrals ");
    f.Lblsheet[6].SetCaption("Sivra");

    zor::ListView &list = f.lvSpecials;
    list.SetFontName("MS Sans Serif");
    list.SetFontSize(8);
    list.ColumnHeaders().Clear();
    list.ListItems().Clear();
    const int nine = f.TextWidth("9");
    const int x = f.TextWidth("X");
    list.ColumnHeaders().Add(-1, "", "Referral #", 14 * nine);
    list.ColumnHeaders().Add(-1, "", "Purpose", 30 * x);
    list.ColumnHeaders().Add(-1, "", "Referring Provider", 15 * x);
    list.ColumnHeaders().Add(-1, "", "Initiated Date", 8 * x);
    list.ColumnHeaders().Add(-1, "", "IEN", static_cast<int>(6.5 * nine));

    // The four list buttons in one row, centred in the frame.
    const int gap = f.TextWidth("XX");
    // The row of buttons is centred as though all three list buttons were as wide as cmdAdd. For
    // example, frame 9450, buttons 1780, gap 200 and Print 2400 give (9450-8340)/2+138 = 693.
    int left = (f.frSpecials.Width() - (3 * (cmdAdd.Width() + gap) + f.cmdPrintSpec.Width())) / 2 +
               f.frSpecials.Left();
    for (zor::CommandButton *b : {&cmdAdd, &cmdModify, &cmdDisplay, &f.cmdPrintSpec}) {
        b->SetLeft(left);
        left += b->Width() + gap;
    }

    {
        // The block ends the ReadsOfAction after the two reads and before the frame is shown.
        ReadsOfAction reads;
        f.GetSiteParameters();
        f.LoadRefs();
    }
    f.frSpecials.SetVisible(true);
}

// Gives column 4 of the chosen row when it is an entry number. Otherwise, or when nothing is
// chosen, it gives empty.
std::string frmChart::SpecialsTab::SelectedReferralIEN() const {
    const zor::ListItem *row = f.lvSpecials.SelectedItem();
    if (!row) return {};
    const std::string ien = row->SubItem(4);
    return IsEntryNumber(ien) ? ien : std::string();
}

void frmChart::SpecialsTab::EditOrDisplay(bool display) {
    // Only a referral row is edited or shown: the highlight may stand on the
    // paging row or on "No Referrals".
    const std::string ien = SelectedReferralIEN();
    if (ien.empty()) return;
    // Mode 3 edits and mode 4 displays. Mode 3 also makes GetReferralData stop before reading the
    // comments.
    gnReferralMode = display ? 4 : 3;
    gsReferralIEN = ien;
    gsLetterReferralIEN = ien;
    if (display) gnRefDisplayMode = 11;
    // A failed fetch opens nothing: the form would show, and save over this
    // referral, the values of the one fetched before.
    bool fetched = false;
    {
        ReadsOfAction reads;
        fetched = f.GetReferralData();
        // The server gone, the list is not asked for again.
        if (!fetched && ServerNotReached()) return;
    }
    if (fetched) {
        if (display) {
            if (ChartOpeners().DispRef) ChartOpeners().DispRef();
        } else {
            if (ChartOpeners().Sivra) ChartOpeners().Sivra();
        }
    }
    // The list is read again after the form or the display, and after a fetch that failed while
    // the server could still be reached. KeptChoices keeps the same referral chosen.
    f.LoadRefs();
}

void frmChart::GetSiteParameters() {
    std::string division;
    // The division is empty when there is no server object, and it is sent that way.
    if (auto server = goServer.Get()) server->get_DUZ2(division);
    const std::optional<std::string> read =
        CallWithHourglass("ZOR GETRCSITEPARAM^" + division, "the referral site parameters");
    if (!read) return;
    const std::string &reply = *read;
    const std::string first = ReplyRecord(reply, 1);
    // An empty reply or a first record of "0" both mean no parameters.
    if (reply.empty() || first == "0") {
        ErrMsg("No Site Parameter Data Returned!");
        return;
    }
    if (first == "-1") {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    // Only pieces 8 and 9 of record 2 are read, into gbRefUseCategories and the service category
    // rule.
    const std::string record = ReplyRecord(reply, 2);
    gbRefUseCategories = CaretPiece(record, 8) == "1";
    gnRefServiceCategoryRule = static_cast<int32_t>(WholeNumber(CaretPiece(record, 9)));
}

void frmChart::LoadRefs() {
    // The referral chosen stays chosen while it is listed.
    KeptChoices kept{&lvSpecials};
    SpecialsTab &tab = Specials();
    // The rows shown stay when the server cannot be asked for new ones.
    const std::optional<std::string> read =
        CallWithHourglass("ZOR GETREFERRALS^" + gsPatientIEN + "^30^^", "the referrals");
    if (!read) return;
    const std::string &reply = *read;
    // The paging key and the rows are cleared only once a reply has come, so a failed call keeps
    // the old rows and the key that belongs to them.
    tab.sReferralMoreKey.clear();
    lvSpecials.ListItems().Clear();
    if (reply.empty()) {
        ErrMsg(kNoReferralData);
        return;
    }
    // Here "-1" is tested after parsing the count, not as text.
    const long count = WholeNumber(ReplyRecord(reply, 1));
    if (count == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    if (CountTooLarge(count, reply)) return;
    // A count below 1 adds the "No Referrals" row.
    if (count < 1) lvSpecials.ListItems().Add(-1, "", "No Referrals");
    for (const std::string &record : CarriedRecords(reply, count))
        AddReferralRow(lvSpecials, record, tab.sReferralMoreKey);
    // No row is chosen after loading. chosen_'s callback or Specials_MouseDown enables the buttons
    // once a row is chosen.
    for (zor::CommandButton *b : {&tab.cmdModify, &tab.cmdDisplay, &cmdPrintSpec})
        b->SetEnabled(false);
}

void frmChart::GetMore(int row) {
    SpecialsTab &tab = Specials();
    const std::optional<std::string> read =
        CallWithHourglass("ZOR GETREFERRALS^" + gsPatientIEN + "^30^" + tab.sReferralMoreKey + "^",
                          "the rest of the referrals");
    if (!read) return;
    // The reply is also kept in gsServerReply, and the rows are read from that copy.
    gsServerReply = *read;
    const std::string &reply = gsServerReply;
    if (reply.empty()) {
        ErrMsg(kNoReferralData);
        return;
    }
    const long count = WholeNumber(ReplyRecord(reply, 1));
    if (count == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    if (CountTooLarge(count, reply)) return;
    auto &rows = lvSpecials.ListItems();
    // The paging row is removed only after a good reply, so a failed call leaves it there to press
    // again. The new rows are appended to the end of the list.
    if (row >= 1 && row <= rows.Count()) rows.Remove(row);
    tab.sReferralMoreKey.clear();
    for (const std::string &record : CarriedRecords(reply, count))
        AddReferralRow(lvSpecials, record, tab.sReferralMoreKey);
    // Scrolls to the row now at the paging row's old index. When the paging row was last, that is
    // the first row just read.
    if (row >= 1 && row <= rows.Count()) rows(row).EnsureVisible();
}

bool frmChart::GetReferralData() {
    const std::optional<std::string> read =
        CallWithHourglass("ZOR GETREFERRALDATA^" + gsReferralIEN + "^ ", "the referral");
    if (!read) return false;
    const std::string &reply = *read;
    if (reply.empty()) {
        ErrMsg("No Data Returned! (Referral Data)");
        return false;
    }
    const std::string first = ReplyRecord(reply, 1);
    if (first == "0") {
        ErrMsg("No Referral Data Is Available From The Server!");
        return false;
    }
    if (first == "-1") {
        ErrMsg(ReplyRecord(reply, 2));
        return false;
    }
    const long count = WholeNumber(first);
    if (CountTooLarge(count, reply)) return false;
    // The record itself must be there, or the current referral would still
    // hold the one fetched before under this referral's number.
    bool haveData = false;
    // The referral counts as present only when some record's first grave-separated piece is
    // "DATA".
    for (const std::string &record : CarriedRecords(reply, count))
        if (SplitAt(record, "`")[0] == "DATA") haveData = true;
    if (!haveData) {
        ErrMsg("No Referral Data Is Available From The Server!");
        return false;
    }

    // The sections are read into the current referral before the comments. Edit mode (3) returns
    // here without reading any comments.
    ReadReferralSections(reply, count, false, FormatReferralData);
    if (gnReferralMode == 3) return true;

    // The comments, each its date and then its lines.
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        // With no record-set object, the error is kept in gsLastError, and the referral still
        // counts as fetched but without its comments.
        gsLastError = FileObjectFailed(kCommentsFile, false);
        return true;
    }
    std::string entry;
    if (!OpenReferralComments(*file, entry, true)) {
        // Without its comments the referral would be shown and saved short.
        if (ServerNotReached(*file)) {
            Unread("the referral's comments");
            return false;
        }
        ErrMsg(gsLastError);
        // An open failure other than an unreachable server is reported, and the referral is still
        // shown or saved, without its comments.
        return true;
    }
    // Index 0 stays empty. For each comment, its date goes at used+1 and its lines after it. For
    // example, a two-line comment fills 1 to 3, leaving used at 3, and a following one-line
    // comment fills 4 and 5.
    gaRefComments.assign(2, std::string());
    size_t used = 0;
    for (;;) {
        int16_t eof = 0;
        for (file->get_EOF(eof); !eof; file->get_EOF(eof)) {
            // The values of the text in this record, whatever their IENS.
            std::string text;
            for (const std::string &part : FieldSetValues(*file, "COMMENTS"))
                text += (text.empty() ? "" : "\r\n") + part;
            if (!text.empty()) {
                gbRefHasComments = true;
                const auto lines = SplitAt(text, "\r\n");
                // The array grows to hold the date and the lines. It never shrinks, because used
                // only grows.
                gaRefComments.resize(used + lines.size() + 2);
                gaRefComments[used + 1] =
                    Upper(ConvertDT(FieldValue(*file, "DATE"), "mmm dd, yyyy"));
                for (size_t k = 0; k < lines.size(); ++k)
                    gaRefComments[used + 2 + k] = lines[k];
                used += lines.size() + 1;
            }
            file->MoveNext();
        }
        int16_t more = 0, got = 0;
        file->get_IsMore(more);
        if (!more) break;
        file->GetMore(got);
        if (!got && ServerNotReached(*file)) {
            Unread("the referral's comments");
            return false;
        }
        // When a further batch can't be fetched but the server is still reachable, the comments
        // read so far are kept and the fetch counts as done.
        if (!got) break;
    }
    int16_t closed = 0;
    file->CloseFile(closed);
    return true;
}

} // namespace zorvane
