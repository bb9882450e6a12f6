/*
 * Builds and runs the "Display/Print" report window. The constructor lays out one frame of options
 * for each report kind, and Form_Load shows only the frame for gsReportRequested and places the
 * list below it. Display checks the choices, builds a server request and fills lvReportOutput with
 * one row per reply line; every request goes through RequestReport, which sorts the reply into
 * lines, no lines, a failure already shown, or an unread server. Encounter kinds instead fetch one
 * form per copy and per visit, flagging the last row of each in the "Form Break" column so that
 * printing starts a new job there.
 */
#include "zorvane/behavioral/frmVisitBrowse.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"

#include <array>
#include <optional>

namespace zorvane {

namespace {

// Each letter names one encounter option, in the order of optEF's indices; FetchEncounterCopies
// turns a letter into the one or two forms it fetches (for example "B" fetches "S" then "F").
constexpr const char *kEncounterLetters = "FSBET";
// The treatment-plan print letters, in the order of rbOpt: "Treatment Plan" gives "T", the review
// "R", both "B".
constexpr const char *kPlanLetters = "TRB";
constexpr const char *kNoData = "No Encounter Data Returned!";
constexpr long kDarkRed = 0x000080;
constexpr long kBlue = 0xFF0000;
// AddLine writes "" here and MarkFormBreak writes "1"; printing ends a job after any row whose
// value here is not zero.
constexpr int kFormBreakColumn = 1; // sub-item of "Form Break"

// The first two button places.
constexpr int kFirstPlace = 90, kSecondPlace = 570;

// These kinds use the encounter frame and RunEncounterFormReport instead of ReportProcedure; only
// "GROUP" carries several visits in gsKey.
bool IsEncounterKind(const std::string &kind) {
    return kind == "ENCOUNTER" || kind == "GROUP" || kind == "ADMIN";
}

// Report dates travel as "mm/dd/yyyy", whatever the desktop's date form.
std::string ServerDate(const zor::DatePicker &picker) {
    return rt::Format(rt::DateTime::FromSerial(picker.Value()), "mm/dd/yyyy");
}

// The letter of the first selected option of a group; "" when none is.
std::string SelectedLetter(zor::ControlArray<zor::OptionButton> &options, const char *letters) {
    // Returns the letter at the index of the first set option, so the letters must follow the
    // option indices; an index missing from the array is passed over. Example: with rbOpt[1] set,
    // the result is "R".
    for (int i = 0; letters[i]; ++i)
        if (options.Exists(i) && options[i].Value()) return std::string(1, letters[i]);
    return std::string();
}

// The chooser row (prompt, chosen name, button) at `top` and the date range
// row at `rangeTop` of a site-report frame.
struct ChoiceAndRange {
    zor::Label &prompt, &chosen;
    zor::CommandButton &button;
    zor::Label &fromLabel;
    zor::DatePicker &from;
    zor::Label &toLabel;
    zor::DatePicker &to;
};
// Both site-report frames share this layout and differ only in the two row tops. The chosen label
// gets a white box with a border, so an empty choice still looks like a field.
void LayChoiceAndRange(const ChoiceAndRange &c, int top, int rangeTop) {
    const zor::FontSpec rangeFont{"MS Sans Serif", 8.25, true};
    c.prompt.Move(240, top + 30, 1215, 255);
    c.chosen.Move(1500, top, 4095, 315);
    c.chosen.SetBackColor(zor::vbWhite);
    c.chosen.SetForeColor(kBlue);
    c.chosen.SetBorderStyle(1);
    c.button.Move(5700, top - 15, 435, 345);
    c.fromLabel.Move(240, rangeTop + 60, 1815, 255);
    c.from.Move(2100, rangeTop, 1575, 345);
    c.toLabel.Move(3840, rangeTop + 60, 435, 255);
    c.to.Move(4320, rangeTop, 1575, 345);
    for (zor::Label *l : {&c.prompt, &c.fromLabel, &c.toLabel})
        l->SetForeColor(kDarkRed);
    c.fromLabel.SetFont(rangeFont);
    c.toLabel.SetFont(rangeFont);
}

// What a report request left: its lines, none (count 0 or an empty reply),
// a failure already shown, or nothing for want of the server.
enum class Reply { Lines, NoLines, Failed, Unread };

// Sends one report request: a read, asked again when its reply was lost
// while the server could be reached again. The server's "-1" and other
// failures are shown once, in the error box, and left in `error`; a count
// of 0 is no failure, only a report without lines. A server that could not
// be reached shows nothing: the caller names the report as not read.
Reply RequestReport(const std::string &procedure, const std::string &parameter,
                    std::vector<std::string> &lines, std::string &reply, std::string &error) {
    // All three outputs are cleared first, so a caller never sees lines or an error left from an
    // earlier request.
    lines.clear();
    error.clear();
    reply.clear();
    std::optional<std::string> received;
    {
        // The hourglass lasts only for the read and ends at the closing brace, whatever the read
        // returns.
        HourglassWhile wait;
        received = ReadServer(procedure + "^" + parameter);
    }
    // No value means the server could not be reached; nothing is shown and the outputs stay empty.
    if (!received) return Reply::Unread;
    reply = CheckCallReply(*received, error);
    const int16_t count = ReplyCount(reply);
    // A count of 0 with "0" as the first record is an empty report, not a failure; its error text
    // is dropped so no box appears.
    if (!reply.empty() && count == 0 && ReplyRecord(reply, 1) == "0") {
        error.clear();
        return Reply::NoLines;
    }
    if (!error.empty()) {
        ErrMsg(error);
        // An error with an empty reply counts as NoLines, so the caller shows the no-data line;
        // with a reply present, Failed leaves the list empty.
        return reply.empty() ? Reply::NoLines : Reply::Failed;
    }
    // Lines start at record 2, so a count of 3 reads records 2, 3 and 4.
    for (int i = 2; i <= count + 1; ++i)
        lines.push_back(ReplyRecord(reply, i));
    return Reply::Lines;
}

} // namespace

void ShowVisitBrowse() {
    // The window object is kept for the run, so sReportType survives between showings while the
    // fields below are copied afresh each time.
    frmVisitBrowse &w = zor::DefaultForm<frmVisitBrowse>();
    const VisitBrowseMembers &request = VisitBrowseRequest();
    w.gsReportRequested = request.gsReportRequested;
    w.gsKey = request.gsKey;
    w.bPrintFooter = request.bPrintFooter;
    w.sPatName = request.sPatName;
    w.sPatChartNo = request.sPatChartNo;
    w.sPatDOB = request.sPatDOB;
    w.sPatSSN = request.sPatSSN;
    w.sReportDate = request.sReportDate;
    w.sReportTime = request.sReportTime;
    // Being modal, this returns only after the window is unloaded; Form_Unload clears the footer
    // fields both on the window and in the request.
    w.Show(zor::vbModal);
}

// Stores ShowVisitBrowse as the chart's VisitBrowse opener.
void ConnectVisitBrowse() { ChartOpeners().VisitBrowse = ShowVisitBrowse; }

frmVisitBrowse::frmVisitBrowse() : Form("frmVisitBrowse") {
    SetCaption("Display/Print");
    StartUpPosition = zor::StartUpCenterScreen;
    MinButton = false;
    Move(0, 0, 9180, 7035);

    cmdGenerateReport.Move(6960, kFirstPlace, 2055, 495);
    cmdPrintReport.Move(6960, kSecondPlace, 2055, 495);
    cmdClose.Move(6960, 1050, 2055, 495);
    // Print stays hidden until a Display has run; ShowButtons swaps the two.
    cmdPrintReport.SetVisible(false);
    cmdGenerateReport.Click = [this] { cmdGenerateReport_Click(); };
    cmdPrintReport.Click = [this] { cmdPrintReport_click(); };
    cmdClose.Click = [this] { Unload(); };

    // All five option frames start hidden; Form_Load shows the one for the report kind.
    for (zor::Frame *frame : {&frmEncounter, &frTPPrint, &frmStd01, &frmTPReview, &frmBrowseVisits}) {
        frame->SetForeColor(kDarkRed);
        frame->SetVisible(false);
    }

    // Encounter options, two columns, each beside its label.
    static const std::array<const char *, 5> kEFLabels = {
        "Full Encounter  form", "Suppress S/O/A/P and                  Chief Complaint for Confidentiality",
        "Both Full and Suppressed", "2 Copies of  Full", "2 Copies of Suppressed"};
    frmEncounter.Move(120, 90, 6720, 1950);
    // The first two options fill the left column and the other three the right. Example: i = 3
    // gives column 1 and row 1, so left 3480 and top 850.
    for (int i = 0; i < 5; ++i) {
        const int column = i < 2 ? 0 : 1;
        const int row = i < 2 ? i : i - 2;
        const int left = 240 + column * 3240, top = 330 + row * 520;
        zor::OptionButton &o = optEF.Add(i, frmEncounter);
        o.Move(left, top, 255, 255);
        zor::Label &l = lblEF.Add(i, frmEncounter, kEFLabels[size_t(i)]);
        // The second label is taller because its long text wraps onto two lines.
        l.Move(left + 300, top, 2760, i == 1 ? 480 : 255);
        l.SetWordWrap(true);
        l.SetForeColor(kDarkRed);
        // Clicking a label chooses its option, just as the option's own caption would.
        l.Click = [this, i] { optEF[i].SetValue(true); };
    }

    frTPPrint.Move(120, 90, 6720, 975);
    static const std::array<const char *, 3> kTPOptions = {"Treatment Plan", "Treatment Plan Review",
                                                           "Both"};
    for (int i = 0; i < 3; ++i) {
        zor::OptionButton &o = rbOpt.Add(i, frTPPrint, kTPOptions[size_t(i)]);
        // Three options side by side, 2160 apart, at lefts 240, 2400 and 4560.
        o.Move(240 + i * 2160, 420, 2040, 300);
    }

    frmStd01.Move(120, 90, 6720, 1890);
    LayChoiceAndRange({lblStd01Prompt, lblStd01, cmdStd01, lblStd01From, DTPickerStd01_From,
                       lblStd01To, DTPickerStd01_To},
                      330, 990);
    cmdStd01.SetToolTipText("Choose a Community");
    cmdStd01.Click = [this] { cmdStd01_Click(); };

    frmTPReview.Move(120, 90, 6720, 1950);
    optTPR_OP.Add(0, frmTPReview, "One Provider").Move(240, 330, 1695, 300);
    optTPR_OP.Add(1, frmTPReview, "All Providers").Move(2160, 330, 1695, 300);
    // The provider scope starts on "One Provider"; Form_Load sets it again on each showing.
    optTPR_OP[0].SetValue(true);
    for (int i = 0; i < 2; ++i)
        optTPR_OP[i].Click = [this, i] { optTPR_OP_Click(i); };
    LayChoiceAndRange({lblTPR_ProviderPrompt, lblTPR_Provider, cmdTPR_Provider, lblTPR_From,
                       DTPickerTPR_From, lblTPR_To, DTPickerTPR_To},
                      810, 1350);
    cmdTPR_Provider.SetToolTipText("Choose a Provider");
    cmdTPR_Provider.Click = [this] { cmdTPR_Provider_Click(); };

    frmBrowseVisits.Move(120, 90, 6720, 1950);
    static const std::array<const char *, 6> kBVOptions = {
        "Patient's Last Visit", "Patient's Last n Visits", "All Visits w/in a Date Range",
        "All Visits", "Visits to one Program", "SAN Visits Only"};
    for (int i = 0; i < 6; ++i) {
        zor::OptionButton &o = optBV.Add(i, frmBrowseVisits, kBVOptions[size_t(i)]);
        // Two columns of three: i / 3 picks the column and i % 3 the row, so option 4 sits at
        // (3000, 720).
        o.Move(240 + (i / 3) * 2760, 300 + (i % 3) * 420, 2640, 300);
        o.Click = [this, i] { optBV_Click(i); };
    }
    Label1.Move(240, 1560, 1815, 255);
    Label1.SetForeColor(kDarkRed);
    Label2.Move(3840, 1560, 435, 255);
    Label2.SetForeColor(kDarkRed);
    // The count box, the date pickers and the program list share one spot; optBV_Click shows only
    // what the chosen option needs.
    edtNbrLastVisits.Move(2100, 1500, 615, 315);
    dtpFromDate.Move(2100, 1500, 1575, 345);
    dtpToDate.Move(4320, 1500, 1575, 345);
    cboProgram.Move(2100, 1500, 2415, 315);
    for (const char *program : {"Mental Health", "Social Services", "Chemical Dependency", "Other"})
        cboProgram.AddItem(program);
    // -1 matches no option, so every extra control starts hidden.
    optBV_Click(-1);

    lvReportOutput.Move(120, 2160, 8895, 4800);
    lvReportOutput.SetFont({"Courier New", 9.75});
    lvReportOutput.SetFullRowSelect(true);
    lvReportOutput.SetHideSelection(false);
    // The first column holds the report text and the narrow second one the form-break flag.
    lvReportOutput.ColumnHeaders().Add(-1, "", "Report", 7680);
    lvReportOutput.ColumnHeaders().Add(-1, "", "Form Break", 900);
}

void frmVisitBrowse::SetListPlace(int top, int height) {
    // Only the top and height change with the kind, so the list fills the space its frame leaves.
    lvReportOutput.Move(120, top, 8895, height);
}

void frmVisitBrowse::ShowButtons(bool displayShown) {
    cmdGenerateReport.SetVisible(displayShown);
    cmdPrintReport.SetVisible(!displayShown);
    // The shown one of Display and Print takes the first place.
    cmdGenerateReport.SetTop(kFirstPlace);
    cmdPrintReport.SetTop(kFirstPlace);
    // Close takes the second place, directly below whichever of Display and Print is visible.
    cmdClose.SetTop(kSecondPlace);
}

void frmVisitBrowse::CloseBelowPrint() {
    // After a report, Close sits right under Print, whatever height the buttons have.
    cmdClose.SetTop(cmdPrintReport.Top() + cmdPrintReport.Height());
}

void frmVisitBrowse::Form_Load() {
    // The window object persists across showings, so everything a previous showing left behind is
    // reset here before the kind's frame is shown.
    SetFormWindowState(*this);
    ShowButtons(true);
    for (zor::Frame *frame : {&frmEncounter, &frTPPrint, &frmStd01, &frmTPReview, &frmBrowseVisits})
        frame->SetVisible(false);
    sChoiceText.clear();
    sChoiceIEN.clear();
    lblStd01.SetCaption("");
    lblTPR_Provider.SetCaption("");
    lvReportOutput.ListItems().Clear();
    // The list was cleared, so the last-line pointer must not keep pointing into it.
    oLastLine = nullptr;
    sReply.clear();

    // Date ranges default to the last 30 days, today included.
    const double today = rt::Date().Serial();
    const std::string &kind = gsReportRequested;
    auto range = [today](zor::DatePicker &from, zor::DatePicker &to) {
        from.SetValue(today - 30);
        to.SetValue(today);
    };
    if (IsEncounterKind(kind)) {
        frmEncounter.SetVisible(true);
        SetListPlace(2160, 4800);
    } else if (kind == "RECORD DISPLAY" || kind == "SUICIDE") {
        // These two kinds show no frame, so the list starts higher and is taller.
        SetListPlace(1200, 5860);
    } else if (kind == "TP PRINT") {
        frTPPrint.SetVisible(true);
        rbOpt[0].SetValue(true);
        SetListPlace(1165, 5790);
    } else if (kind == "TREATPLANS") {
        frmTPReview.SetVisible(true);
        optTPR_OP[0].SetValue(true);
        // Calling the handler directly enables the provider controls and sets the scope to "O"
        // even when the option was already on.
        optTPR_OP_Click(0);
        range(DTPickerTPR_From, DTPickerTPR_To);
        SetListPlace(2160, 4800);
    } else if (kind == "ACTIVECLIENTLIST" || kind == "SUICIDEAGGREGATE") {
        frmStd01.SetCaption(kind == "ACTIVECLIENTLIST" ? " Active Client List "
                                                      : " Suicide Aggregate Report - Standard ");
        frmStd01.SetVisible(true);
        range(DTPickerStd01_From, DTPickerStd01_To);
        // Example: the active client list gets top 2100 and height 4860, the suicide report 2160
        // and 4800.
        SetListPlace(kind == "ACTIVECLIENTLIST" ? 2100 : 2160,
                     kind == "ACTIVECLIENTLIST" ? 4860 : 4800);
    } else if (kind == "VISIT") {
        frmBrowseVisits.SetVisible(true);
        SetListPlace(2160, 4800);
    }
    // The record display needs no choices, so it is fetched as soon as the window loads.
    if (kind == "RECORD DISPLAY") cmdGenerateReport_Click();
}

void frmVisitBrowse::Form_Activate() {
    // Only the encounter kinds have options to preset.
    if (!IsEncounterKind(gsReportRequested)) return;
    const std::string letters = kEncounterLetters;
    auto isOption = [&letters](const std::string &l) {
        return l.size() == 1 && letters.find(l) != std::string::npos;
    };
    // The site's letter is read only while no option was chosen, or when a
    // plan print left one of its own letters ("R") or the member holds a
    // code that is no option.
    if (sReportType.empty() || !isOption(sReportType)) {
        std::string community, location, clinic, communityIEN, locationIEN, clinicIEN, contact,
            appt, contactIEN, print, link;
        GetBHSiteParameters("", community, location, clinic, communityIEN, locationIEN, clinicIEN,
                            contact, appt, contactIEN, print, link);
        // The site's print value becomes the preset only when it is one of the "FSBET" letters;
        // otherwise the member is emptied.
        sReportType = isOption(print) ? print : std::string();
    }
    // Example: "E" is found at index 3, so optEF[3] ("2 Copies of Full") is set; an empty type
    // sets optEF[0].
    const size_t at = sReportType.empty() ? 0 : letters.find(sReportType);
    optEF[int(at)].SetValue(true);
}

void frmVisitBrowse::Form_Unload(int & /*Cancel*/) {
    // The footer fields are cleared in both copies so that a later opener which sets none prints
    // no earlier patient; the report kind, key and sReportType are kept.
    bPrintFooter = false;
    sPatName.clear();
    sPatChartNo.clear();
    sPatDOB.clear();
    sPatSSN.clear();
    sReportDate.clear();
    sReportTime.clear();
    VisitBrowseMembers &request = VisitBrowseRequest();
    request.bPrintFooter = false;
    request.sPatName.clear();
    request.sPatChartNo.clear();
    request.sPatDOB.clear();
    request.sPatSSN.clear();
    request.sReportDate.clear();
    request.sReportTime.clear();
}

// ---- Display ----------------------------------------------------------------

bool frmVisitBrowse::CheckSelections() {
    const std::string &kind = gsReportRequested;
    if (IsEncounterKind(kind)) {
        // The letter is stored before it is checked, so Form_Activate presets it on the next
        // showing.
        sReportType = SelectedLetter(optEF, kEncounterLetters);
        if (sReportType.empty()) {
            zor::MsgBox("Please Select Encounter form type", zor::vbExclamation, "Selection Required");
            // Focus goes to the option in the middle of the group ("Both Full and Suppressed").
            optEF[2].SetFocus();
            return false;
        }
    } else if (kind == "TP PRINT") {
        sReportType = SelectedLetter(rbOpt, kPlanLetters);
        if (sReportType.empty()) {
            zor::MsgBox("Please Select print option", zor::vbExclamation, "Selection Required");
            rbOpt[0].SetFocus();
            return false;
        }
    } else if (kind == "TREATPLANS" && sProviderScope == "O" && rt::Trim(sChoiceIEN).empty()) {
        // Only a one-provider request needs a provider; an all-providers request sends none.
        zor::MsgBox("Please enter a Provider prior to generating a report.", zor::vbExclamation);
        return false;
    }
    return true;
}

std::string frmVisitBrowse::ReportProcedure() const {
    const std::string &kind = gsReportRequested;
    if (kind == "RECORD DISPLAY") return "ZORBH RECORD DISPLAY";
    if (kind == "SUICIDE") return "ZORBH SUICIDE FORM DSP";
    if (kind == "TP PRINT") return "ZORBH TP PRINT";
    if (kind == "TREATPLANS") return "ZORBH RPT TP NEED REVIEWED";
    if (kind == "ACTIVECLIENTLIST") return "ZORBH RPT ACTIVE CLIENT";
    if (kind == "SUICIDEAGGREGATE") return "ZORBH RPT SUICIDE STANDARD";
    // The encounter kinds and "VISIT" get no request, so cmdGenerateReport_Click goes no further
    // for them.
    return std::string();
}

std::string frmVisitBrowse::ReportName() const {
    const std::string &kind = gsReportRequested;
    if (IsEncounterKind(kind)) return "the encounter form";
    if (kind == "RECORD DISPLAY") return "the visit record";
    if (kind == "SUICIDE") return "the suicide form";
    if (kind == "TP PRINT") return "the treatment plan";
    if (kind == "TREATPLANS") return "the treatment plans due for review";
    if (kind == "ACTIVECLIENTLIST") return "the active client list";
    if (kind == "SUICIDEAGGREGATE") return "the suicide aggregate report";
    return "the report";
}

std::string frmVisitBrowse::ReportParameter() const {
    const std::string &kind = gsReportRequested;
    if (kind == "RECORD DISPLAY" || kind == "SUICIDE") return gsKey;
    if (kind == "TP PRINT") return gsKey + "^" + sReportType;
    if (kind == "TREATPLANS") {
        const std::string range = ServerDate(DTPickerTPR_From) + "^" + ServerDate(DTPickerTPR_To);
        // All providers sends "from^to^A"; one provider sends "from^to^O^" followed by sChoiceIEN.
        return sProviderScope == "A" ? range + "^A" : range + "^O^" + sChoiceIEN;
    }
    const std::string range = ServerDate(DTPickerStd01_From) + "^" + ServerDate(DTPickerStd01_To);
    // The community chooser serves only the suicide report.
    if (kind == "ACTIVECLIENTLIST") return range + "^";
    // The suicide report ends with the community's entry number, which is empty while none has
    // been chosen.
    if (kind == "SUICIDEAGGREGATE") return range + "^" + sChoiceIEN;
    return std::string();
}

void frmVisitBrowse::cmdGenerateReport_Click() {
    if (!CheckSelections()) return;
    // Display is swapped for Print before the request; ShowReply and RunEncounterFormReport swap
    // them back when the server could not be reached.
    ShowButtons(false);
    if (IsEncounterKind(gsReportRequested)) {
        RunEncounterFormReport();
        return;
    }
    // Kinds without a request, such as "VISIT", only swap the buttons.
    if (ReportProcedure().empty()) return;
    ShowReply();
}

void frmVisitBrowse::ShowReply() {
    std::vector<std::string> lines;
    std::string error;
    // The raw reply is kept in sReply.
    const Reply got = RequestReport(ReportProcedure(), ReportParameter(), lines, sReply, error);
    if (got == Reply::Unread) {
        // What the list showed stays; Display is offered again.
        ShowButtons(true);
        Unread(ReportName());
        return;
    }
    // Any reply that arrived, even a failed one, replaces what the list showed.
    lvReportOutput.ListItems().Clear();
    oLastLine = nullptr;
    if (got == Reply::Failed) return;
    if (got == Reply::NoLines) {
        // An empty report shows the no-data line, so Print has a row to print.
        AddLine(kNoData);
        CloseBelowPrint();
        return;
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // Empty lines are skipped, so the list can hold fewer rows than the reply's count.
    for (const std::string &line : lines)
        if (!line.empty()) AddLine(line);
    zor::Screen::SetMousePointer(zor::vbDefault);
    CloseBelowPrint();
}

zor::ListItem &frmVisitBrowse::AddLine(const std::string &text) {
    zor::ListItem &row = lvReportOutput.ListItems().Add(-1, "", text);
    // The flag starts as "" so that the print loop reads it as zero and ends no job here.
    row.SetSubItem(kFormBreakColumn, "");
    // Kept so that MarkFormBreak can flag the row that was just added.
    oLastLine = &row;
    return row;
}

void frmVisitBrowse::MarkFormBreak() {
    // With no row yet there is nothing to flag, so the first form of a run ends no job before it.
    if (oLastLine) oLastLine->SetSubItem(kFormBreakColumn, "1");
}

// ---- encounter forms ----------------------------------------------------------

void frmVisitBrowse::RunEncounterFormReport() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // Taken before the list is cleared, so PutBack can restore it when a form cannot be read.
    ShownList shown(lvReportOutput);
    lvReportOutput.ListItems().Clear();
    oLastLine = nullptr;
    // gsLastError collects the error of each form request; an error or an unread form stops the
    // loop.
    gsLastError.clear();
    bNotRead = false;
    const bool group = gsReportRequested == "GROUP";
    // A group key lists its visits separated by commas, and each visit gets its own set of forms;
    // for "12,15" two sets are fetched.
    const int visits = group ? GetNumOfPieces(gsKey, ",") : 1;
    for (int i = 1; i <= visits; ++i) {
        const std::string visit = group ? GetPiece(gsKey, ",", i) : gsKey;
        // Every visit after the first flags a break first, so each visit prints as its own job.
        FetchEncounterCopies(visit, sReportType, i > 1);
        if (!gsLastError.empty() || bNotRead) break;
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (bNotRead) {
        // Part of the forms is no form: what the list showed stays.
        shown.PutBack();
        oLastLine = nullptr;
        ShowButtons(true);
        Unread(ReportName());
        return;
    }
    // A run that brought no line says so, as the other reports do.
    if (gsLastError.empty() && lvReportOutput.ListItems().Count() == 0) AddLine(kNoData);
    // Close also moves under Print after an error, whose box has already been shown.
    CloseBelowPrint();
}

void frmVisitBrowse::FetchEncounterCopies(const std::string &visit, const std::string &letter,
                                          bool mark) {
    if (mark) MarkFormBreak();
    // Example: "T" gives first "S" and second "S", two suppressed copies, while "F" leaves second
    // empty and fetches one full copy.
    std::string first = "F", second;
    if (letter == "S") first = "S";
    else if (letter == "B") first = "S", second = "F";
    else if (letter == "E") second = "F";
    else if (letter == "T") first = "S", second = "S";
    FetchEncounterForm(visit, first);
    if (second.empty() || !gsLastError.empty() || bNotRead) return;
    // The break between two copies makes the print loop end a job after the first copy.
    MarkFormBreak();
    FetchEncounterForm(visit, second);
}

void frmVisitBrowse::FetchEncounterForm(const std::string &visit, const std::string &letter) {
    std::vector<std::string> lines;
    // Errors go into gsLastError, which the caller checks after each form.
    const Reply got = RequestReport("ZORBH ENCOUNTER FORM", visit + "^" + letter, lines, sReply,
                                    gsLastError);
    // The flag is set on every call, so only the latest form's read decides it.
    bNotRead = got == Reply::Unread;
    if (got == Reply::Failed || bNotRead) return;
    for (const std::string &line : lines)
        if (!line.empty()) AddLine(line);
}

// ---- choosers -------------------------------------------------------------------

void frmVisitBrowse::cmdStd01_Click() {
    // The active client list sends no community, so the chooser does nothing for it.
    if (gsReportRequested != "SUICIDEAGGREGATE") return;
    ChooseCommunityOfService(sChoiceText, sChoiceIEN);
    lblStd01.SetCaption(sChoiceText);
}

void frmVisitBrowse::cmdTPR_Provider_Click() {
    // The current choice goes in, and the returned "name^entry" text replaces both parts.
    const std::string chosen = ChooseNewPersonProvider(sChoiceText, sChoiceIEN);
    sChoiceText = GetPiece(chosen, "^", 1);
    sChoiceIEN = GetPiece(chosen, "^", 2);
    lblTPR_Provider.SetCaption(sChoiceText);
}

void frmVisitBrowse::optTPR_OP_Click(int index) {
    if (index == 0) {
        cmdTPR_Provider.SetEnabled(true);
        lblTPR_Provider.SetEnabled(true);
        sProviderScope = "O";
        return;
    }
    // The provider is forgotten: back on "One Provider" the empty label and
    // the request agree.
    lblTPR_Provider.SetCaption("");
    lblTPR_Provider.SetEnabled(false);
    cmdTPR_Provider.SetEnabled(false);
    sChoiceText.clear();
    sChoiceIEN.clear();
    // Scope "A" makes ReportParameter send "^A" and makes CheckSelections skip the provider check.
    sProviderScope = "A";
}

void frmVisitBrowse::optBV_Click(int index) {
    // Every extra control is hidden first, so only the chosen option's controls show; options 0, 3
    // and 5 need none.
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &Label1, &Label2, &edtNbrLastVisits, &dtpFromDate, &dtpToDate, &cboProgram})
        c->SetVisible(false);
    if (index == 1) {
        Label1.SetCaption("Last n Visits");
        Label1.SetVisible(true);
        edtNbrLastVisits.SetVisible(true);
    } else if (index == 2) {
        Label1.SetCaption("Date Range (from)");
        Label1.SetVisible(true);
        dtpFromDate.SetVisible(true);
        dtpToDate.SetVisible(true);
        Label2.SetVisible(true);
    } else if (index == 4) {
        Label1.SetCaption("Program");
        Label1.SetVisible(true);
        cboProgram.SetVisible(true);
    }
}

} // namespace zorvane
