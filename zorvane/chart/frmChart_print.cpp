// The chart's print commands: the print dialog in front of each tab's
// report, the no-problems test, the Labs and Specials choices and the
// referral-letter sequence.
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_problems.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/referral/currentreferral.h"

#include "platform/forms/event.h"

#include <QWhatsThis>
#include <QWidget>

namespace zorvane {

namespace {

// The flags of the commands that hide print-to-file: no selection range,
// no print-to-file box. The others show the dialog with whatever flags it
// last had.
constexpr long kSummaryFlags = zor::cdlPDNoSelection | zor::cdlPDHidePrintToFile;

// Shows the print dialog; false when the user cancelled.
bool AskPrinter(frmChart &f, bool setFlags) {
    f.cdlprinter.SetCancelError(true);
    if (setFlags) f.cdlprinter.SetFlags(kSummaryFlags);
    return f.cdlprinter.ShowPrinter();
}

ChartPrintCommand Command(bool setFlags, void (frmChart::*report)()) {
    return [setFlags, report](frmChart &f) {
        if (AskPrinter(f, setFlags)) (f.*report)();
    };
}

void PrintProblemList(frmChart &f) {
    // An empty list (the problem request failed) has nothing to print either.
    auto &rows = f.lvProblems.ListItems();
    if (rows.Count() == 0 || rows(1).Text() == "No Problems") {
        InfoMsg("There Are No Problems To Print On This Patient!");
        return;
    }
    if (AskPrinter(f, false)) f.PrintList();
}

// The problem highlighted in the list, whichever way the highlight moved.
void PrintProblem(frmChart &f) {
    if (!f.Problems().TakeHighlightedProblem()) {
        f.cmdPrint.SetEnabled(false);
        return;
    }
    if (AskPrinter(f, false)) f.PrintProb();
}

void PrintLabs(frmChart &f) {
    if (!AskPrinter(f, false)) return;
    if (GetNumOfPieces(f.frLabResults.Caption(), "Microbiology") >= 2)
        f.PrintMicroReport();
    else
        f.PrintPatReport();
}

// The letter of the referral in the selected row of lvSpecials, the row
// that Edit and Display act on.
void PrintReferralLetterOfSelectedRow(frmChart &f, const std::string &ien) {
    gsReferralIEN = ien;
    gsLetterReferralIEN = ien;
    // Loaded as for modifying, whatever button was pressed last: empty
    // values stay empty rather than becoming the display's filler.
    const auto mode = gnReferralMode;
    gnReferralMode = 3;
    bool loaded = false;
    {
        ReadsOfAction reads("the referral letter");
        loaded = f.GetReferralData();
    }
    gnReferralMode = mode;
    // A referral that could not be fetched gets no letter: it would carry
    // the vendor or facility of the referral fetched before.
    if (!loaded) return;
    gbDialogOK = kFalse;
    if (ChartOpeners().SivraLetter) ChartOpeners().SivraLetter();
    if (gbDialogOK == kFalse) return;
    if (ChartReferralLetters().PrintReferralLetter) ChartReferralLetters().PrintReferralLetter();
}

void PrintSpecials(frmChart &f) {
    // Without a referral in the highlighted row no letter can print: the
    // user is told so before any printer is asked for.
    std::string referral;
    if (f.Specials().CurrentView() == frmChart::SpecialsTab::View::Referral) {
        referral = f.Specials().SelectedReferralIEN();
        if (referral.empty()) {
            auto &rows = f.lvSpecials.ListItems();
            InfoMsg(rows.Count() == 1 && rows(1).Text() == "No Referrals"
                        ? "There Are No Referrals To Print On This Patient!"
                        : "Choose A Referral To Print Its Letter!");
            return;
        }
    }
    if (!AskPrinter(f, false)) return;
    // The view shown, not the state of its button: a button is also
    // disabled for a user who lacks its key.
    switch (f.Specials().CurrentView()) {
    case frmChart::SpecialsTab::View::Diabetes:
        f.PrintDiabCare();
        break;
    case frmChart::SpecialsTab::View::Referral:
        PrintReferralLetterOfSelectedRow(f, referral);
        break;
    case frmChart::SpecialsTab::View::Allergy:
        f.PrintAllergyReport();
        break;
    case frmChart::SpecialsTab::View::Suicide:
    case frmChart::SpecialsTab::View::None:
        break;
    }
}

} // namespace

void ConnectChartPrinting() {
    ChartPrintCommands &p = ChartPrinters();
    p.PrintFaceSheet = Command(true, &frmChart::PrintFaceSheet);
    p.PrintProblem = PrintProblem;
    p.PrintProblemList = PrintProblemList;
    p.PrintMedications = Command(true, &frmChart::PrintMedProfile);
    p.PrintLabs = PrintLabs;
    p.PrintPOVs = Command(true, &frmChart::PrintPOVSheet);
    p.PrintSpecials = PrintSpecials;
    p.PrintHealthSummary = Command(true, &frmChart::PrintHealthSum);
    p.PrintRadiology = Command(true, &frmChart::PrintRadiology);
    p.PrintWomensHealth = Command(true, &frmChart::PrintWomensHlth);
    p.PrintAppointments = Command(true, &frmChart::PrintSDAppt);
    p.PrintEducation = Command(true, &frmChart::PrintEdProto);
}

ChartReferralLetterHooks &ChartReferralLetters() {
    static ChartReferralLetterHooks hooks;
    return hooks;
}

void frmChart::SetPrintButtonTips() {
    const std::pair<zor::CommandButton *, const char *> tips[] = {
        {&cmdPrintFaceSheet,
         "Prints Patient Demographics (FaceSheet) Display to your Local Printer"},
        {&cmdPrint, "Prints Selected Problem to Local Printer"},
        {&cmdPrintList, "Prints Problem List Display to your Local Printer"},
        {&cmdMedPrint, "Prints Selected Date to Local Printer"},
        {&cmdPrintLabs, "Prints Lab Data Display for Date Range to your Local Printer"},
        {&cmdPOVPrint, "Prints Purpose of Visit Display for Date Range to your Local Printer"},
        {&cmdPrintSpec, "Prints Display for Date Range to your Local Printer"},
        {&cmdPrintHealthSum, "Prints Health Summary Display for Date Range to your Local Printer"},
        {&cmdPrintRadiology, "Prints Radiology Display for Date Range to your Local Printer"},
        {&cmdPrintWomensHlth, "Prints Women's Health Display for Date Range to your Local Printer"},
        {&cmdPrintSDAppt, "Prints Appointnents Display for Date Range to your Local Printer"},
        {&cmdEdProPrint, "Prints the Educaton Protocols for this Patient to your local printer"},
    };
    for (const auto &[button, tip] : tips)
        button->SetToolTipText(tip);
}

void frmChart::cmdPrintFaceSheet_KeyDown(int &keyCode, int /*shift*/) {
    if (keyCode != zor::vbKeyF1) return;
    // The button's own help, where the user asked for it; the window's help
    // does not open behind it.
    keyCode = 0;
    if (QWidget *w = cmdPrintFaceSheet.Widget())
        QWhatsThis::showText(w->mapToGlobal(w->rect().center()),
                             QString::fromStdString(cmdPrintFaceSheet.ToolTipText()), w);
}

} // namespace zorvane
