// The "Specials" tab: the diabetes summary, referred care, allergy
// tracking and suicide-form views in one list, lvSpecials in frSpecials.
// Nothing shows until a view button is pressed; each view button is
// disabled while its view is shown.
#pragma once

#include "zorvane/chart/frmChart.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/globals.h"

#include <string>

namespace zorvane {

// The shared members of the behavioral-health display window that its
// openers set before they show it (the report and the record's entry).
struct VisitBrowseMembers {
    std::string gsReportRequested;
    std::string gsKey;
    // The encounter form's footer and patient, date and time.
    bool bPrintFooter = false;
    std::string sPatName, sPatChartNo, sPatDOB, sPatSSN, sReportDate, sReportTime;
};
VisitBrowseMembers &VisitBrowseRequest();

// The current patient's allergy agents (agent to "1"), or the single key
// "No Known Allergies" or "No Allergies Noted"; filled by the chart's
// allergy view and read by the allergy-tracking windows.
extern SharedObject<vantor::IStrMap> goPatientAllergies;

class frmChart::SpecialsTab : public frmChart::TabPart {
public:
    explicit SpecialsTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();

    // The view lvSpecials shows. Every view switch sets it, and the shared
    // buttons and the list's handlers read it.
    enum class View { None, Diabetes, Referral, Allergy, Suicide };
    View CurrentView() const { return view_; }

    // The list buttons and the suicide buttons of the frame besides
    // cmdPrintSpec, cmdSuiDelete and cmdSuiPrint.
    zor::CommandButton cmdAdd;
    zor::CommandButton cmdModify;
    zor::CommandButton cmdDisplay;
    zor::CommandButton cmdSuiAdd;
    zor::CommandButton cmdSuiEdit;

    void EnableSpecialsButtons();
    void ShowSuicideFormButtons(bool visible);
    void ShowSpecialsEditButtons(bool visible);

    // The allergy view's routines (its button stays disabled: the view is
    // reached through AllergyTrack_Click alone).
    void AllergyTrack_Click();
    void GetAllergyData();
    void DisplayAllergies();
    // Fills lvSpecials from "ZOR GETALLERG"; nothing calls it.
    void GetAllergyList();

    void Load() override;

    // The referral view's continuation key: piece 2 of the last "..MORE"
    // record received; empty before a first page and after a last one.
    std::string sReferralMoreKey;

    // The referral entry number of the highlighted row of lvSpecials; empty
    // when that is no referral row. Edit, Display and the letter act on it
    // alone, wherever a sort or a keyboard move has taken the highlight.
    std::string SelectedReferralIEN() const;

private:
    void ReferredCare_Click();
    void EditOrDisplay(bool display);
    void BeginViewSwitch(zor::CommandButton &pressed, bool suicideView);
    void DiabCare_Click();
    void Suicide_Click();
    void Add_Click();
    void Modify_Click();
    void Display_Click();
    void SuiAdd_Click();
    void SuiDelete_Click();
    void SuiPrint_Click();
    void Specials_MouseDown(float x, float y);
    void Specials_DblClick();
    void Specials_KeyPress(int &keyAscii);
    void CentrePrintButton();

    View view_ = View::None;
    // The last press in the list was on the paging row: the row that took
    // its place is no row the user chose, so a double-click that began
    // there edits nothing. The next press or key in the list forgets it.
    bool pagingPressed_ = false;
    // The referral or suicide form chosen (its entry number in sub-item 4)
    // and the buttons of the view that act on it.
    EntryChoice chosen_;
};

} // namespace zorvane
