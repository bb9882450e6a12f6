// The chart's road in and out, and the hooks through which the work of the
// chart's tabs and of later windows joins the chart window.
//
// Every hook is a std::function that its own tab or window sets once, at
// program start: ConnectChart calls each tab's Connect (frmChart_<tab>.cpp),
// which sets that tab's entries. An unset hook does nothing, so the chart
// works with whatever has been built.
#pragma once

#include <functional>

namespace zorvane {

class frmChart;

// Shows a new chart window modally for the current patient.
void ShowChart();

// Connects the chart to patient selection (PatientOpeners().Chart) and to
// the loading window's chart task (ChartDataLoader()).
void ConnectChart();

// Steps 5 to 13 of the chart load, each run for holders of its key with
// its caption shown; an unset step shows its caption and loads nothing.
// The chart window being loaded is frmChart::Current().
struct ChartLoaderSteps {
    std::function<void()> GetPolvanMedData;           // 5 "ZORTRX"
    std::function<void()> LoadPharmacySiteParameters; // 6 "ZORTLR"
    std::function<void()> GetProbData;                // 7 "ZORTPR"
    std::function<void()> GetFaceData;                // 8 "ZORTFS"
    std::function<void()> GetAppointmentData;         // 9 "ZORTAP"
    std::function<void()> GetRadiologyData;           // 10 "ZORTXR"
    std::function<void()> GetEducationData;           // 11 "ZORTEP", the chart's lvEDProto
    std::function<void()> LoadHealthSummaryType;      // 12 "ZORTHS"
    std::function<void()> GetBHData;                  // 13 "ZORBHT"
};
ChartLoaderSteps &ChartLoaders();

// Windows the chart's buttons open, each shown modally by its own code.
// The data-view dialog is Openers().ChangeView (startup.h); the visit and
// suicide windows are those of PatientOpeners() (frmChoosePat.h).
struct ChartWindowOpeners {
    std::function<void()> AddMeas;       // frmAddMeas
    std::function<void()> MeasTrends;    // frmMeasTrends
    std::function<void()> Trend;         // frmTrend
    std::function<void()> OrderTests;    // frmOrderTests
    std::function<void()> IntLabs;       // frmIntLabs
    std::function<void()> AddProb;       // frmAddProb
    std::function<void()> AddProb1;      // frmAddProb1
    std::function<void()> AddNote;       // frmAddNote
    std::function<void()> MedProf;       // frmMedProf
    std::function<void()> RefillRX;      // frmRefillRX
    std::function<void()> RXAllergy;     // frmRXAllergy
    std::function<void()> PolvanMeds;    // frmPolvanMeds
    std::function<void()> AddRx;         // frmAddRx
    std::function<void()> NewRXPat;      // frmNewRXPat
    std::function<void()> ImmAdd;        // frmImmAdd
    std::function<void()> SkinAdd;       // frmSkinAdd
    std::function<void()> Edu;           // frmEdu
    std::function<void()> Sivra;         // frmSivra
    std::function<void()> DispRef;       // frmDispRef
    std::function<void()> SivraLetter;   // frmSivraLetter
    std::function<void()> AllergyTrack;  // frmAllergyTrack
    std::function<void()> TroubleShoot;  // frmTroubleShoot
    std::function<void()> Question;      // frmQuestion (the terminal's new host)
    std::function<void()> Case;          // frmCase
    std::function<void()> TreatmentPlan; // frmTreatmentPlan
    std::function<void()> BHPatInfo;     // frmBHPatInfo
    std::function<void()> VisitBrowse;   // frmVisitBrowse
};
ChartWindowOpeners &ChartOpeners();

// List fillers the chart runs again after a window opened from it closes,
// each set once by its own code; an unset one fills nothing.
struct ChartListFillers {
    std::function<void()> GetImmHistoryData;  // lvImmHistory and the entry windows' history
    std::function<void()> GetImmForecastData; // lvImmForecast and the entry windows' forecast
};
ChartListFillers &ChartFillers();

// The print commands of the chart's print buttons. The chart connects each
// button to its entry; a tab that prints differently by view may take its
// button's Click over in its own constructor.
using ChartPrintCommand = std::function<void(frmChart &)>;
struct ChartPrintCommands {
    ChartPrintCommand PrintFaceSheet;     // cmdPrintFaceSheet
    ChartPrintCommand PrintProblem;       // cmdPrint
    ChartPrintCommand PrintProblemList;   // cmdPrintList
    ChartPrintCommand PrintMedications;   // cmdMedPrint
    ChartPrintCommand PrintLabs;          // cmdPrintLabs
    ChartPrintCommand PrintPOVs;          // cmdPOVPrint
    ChartPrintCommand PrintSpecials;      // cmdPrintSpec
    ChartPrintCommand PrintHealthSummary; // cmdPrintHealthSum
    ChartPrintCommand PrintRadiology;     // cmdPrintRadiology
    ChartPrintCommand PrintWomensHealth;  // cmdPrintWomensHlth
    ChartPrintCommand PrintAppointments;  // cmdPrintSDAppt
    ChartPrintCommand PrintEducation;     // cmdEdProPrint
};
ChartPrintCommands &ChartPrinters();

// The referral letters, set by their own code: prints the letter of type
// gnRefLetterType for gsLetterReferralIEN from the current referral.
struct ChartReferralLetterHooks {
    std::function<void()> PrintReferralLetter;
};
ChartReferralLetterHooks &ChartReferralLetters();

// Sets the print commands of every print button (once, through
// ConnectChart).
void ConnectChartPrinting();

} // namespace zorvane
