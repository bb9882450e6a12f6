// The allergy tracking window: a new allergic reaction of the current
// patient described by its causative agent, observed or historical with
// the date observed, mechanism, allergy types, comments, the signs and
// symptoms, and for an observed reaction the adverse-reaction details.
//
// The window files nothing: "&Save", the Actions and Marked Items boxes,
// the mechanism and the types are read by nothing. What outlives it are
// the pending agent under "New" of goPatientAllergies, the two "other"
// entry numbers and the adverse-reaction variables (allergyglobals.h).
//
// The signs and symptoms: the site's most common ones (lvSymptoms, drag
// identifier "1") and those reported (lvReported, "2"), each row a name
// with its "SIGN/SYMPTOMS" entry number as the hidden first sub-item, kept
// in order of character codes. A row moves across by double click, Enter
// or drag and drop; "&Clear" moves every reported row back; "Othe&r
// Signs/Symptoms" takes a name typed (or picked after "?" and a beginning)
// that is not among the common ones. The drag identifiers are data in the
// lists' Tags, not keys: the lists stay enabled for every user.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <functional>
#include <string>

namespace zorvane {

// The windows the allergy tracking window opens, each shown modally by its
// own code: the causative agent look-up (which leaves the chosen agent
// under "New") and the adverse reaction entry.
struct AllergyWindowOpeners {
    std::function<void()> Agent;    // frmAgent
    std::function<void()> AdvReact; // frmAdvReact
};
AllergyWindowOpeners &AllergyOpeners();

class frmAllergyTrack : public zor::Form {
public:
    frmAllergyTrack();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblTitle{*this, "lblTitle", "New Allergic Reaction"};
    zor::Label lblFacility{*this, "lblFacility"};

    zor::Label Label2{*this, "Label2", "Causative &Agent"};
    zor::Label lblCausativeAgent{*this, "lblCausativeAgent"};
    zor::CommandButton cmdCausativeAgent{*this, "cmdCausativeAgent", "..."};

    zor::Frame frAllergyTracObsHist{*this, "frAllergyTracObsHist", " Observed/Historical "};
    zor::ControlArray<zor::OptionButton> rbObsHist{"rbObsHist"};
    zor::Label lblObsDate{frAllergyTracObsHist, "lblObsDate", "Da&te Observed"};
    zor::TextBox txtObsDate{frAllergyTracObsHist, "txtObsDate"};
    zor::CommandButton cmdDate{frAllergyTracObsHist, "cmdDate", "..."};
    zor::CommandButton cmdAdverse{frAllergyTracObsHist, "cmdAdverse", "Report Ad&verse Reaction"};

    zor::Frame frAllergyTracMech{*this, "frAllergyTracMech", " Mechanism "};
    zor::ControlArray<zor::OptionButton> rbMechanism{"rbMechanism"};

    zor::Label Label1{*this, "Label1", "Co&mments"};
    zor::CommandButton cmdPlus{*this, "cmdPlus", "+"};
    zor::TextBox txtComment{*this, "txtComment", true};

    zor::Frame frActions{*this, "frActions", " Actions "};
    zor::CheckBox ckVerify{frActions, "ckVerify", "&1. Verify"};
    zor::CheckBox ckSignOff{frActions, "ckSignOff", "&2. Sign Off"};
    zor::Frame frMarked{*this, "frMarked", " Marked Items "};
    zor::CheckBox ckBand{frMarked, "ckBand", "&3. Band"};
    zor::CheckBox ckChart{frMarked, "ckChart", "&4. Chart"};
    zor::Frame frTypes{*this, "frTypes", " Allergy Types "};
    zor::CheckBox ckFood{frTypes, "ckFood", "&Food"};
    zor::CheckBox ckDrug{frTypes, "ckDrug", "&Drug"};
    zor::CheckBox ckOther{frTypes, "ckOther", "Oth&er"};

    zor::Frame frOther{*this, "frOther", " Most Commo&n Signs/Symptoms "};
    zor::ListView lvSymptoms{frOther, "lvSymptoms"};
    zor::Label lblOther{frOther, "lblOther"};
    zor::TextBox txtOther{frOther, "txtOther"};
    zor::ListView lvOther{frOther, "lvOther"};
    zor::CommandButton cmdOther{frOther, "cmdOther", "Othe&r Signs/Symptoms"};

    zor::Frame frReported{*this, "frReported", " Reported S&igns/Symptoms "};
    zor::ListView lvReported{frReported, "lvReported"};
    zor::CommandButton cmdClear{frReported, "cmdClear", "&Clear"};

    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdExit{*this, "cmdExit", "Clos&e"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The handlers that other code runs as the window's own code does.
    void cmdCausativeAgent_Click();
    void cmdAdverse_Click();
    void cmdPlus_Click();
    void cmdOther_Click();
    void cmdClear_Click();

    // The comment box's height kept while it is enlarged.
    int nCommentHeight = 0;

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_KeyDown(int &KeyCode, int Shift) override;

private:
    void rbObsHist_Click(int index);
    void cmdDate_Click();

    // The signs and symptoms lists.
    void AddSymptom(std::string name, std::string ien);
    void AddReportedSymptom(std::string name, std::string ien);
    void MoveToReported(std::string name, std::string ien);
    void MoveToSymptoms(std::string name, std::string ien);
    // The moves of the row selected in a list, unless the other list holds
    // a row of that name (`guard`).
    void MoveSelectedToReported();
    void MoveSelectedToSymptoms(bool guard);
    void ListRowHit(zor::ListView &list, bool &hit, float x, float y);
    void lvOther_MouseDown(float x, float y);
    void TakeOtherPick(std::string name);
    void CloseOtherEntry();
    void ShowOtherEntryControls(bool show);

    std::string sOtherCaption;
    bool bListHit = false;
    bool bReportedHit = false;
    bool bDragArmed = false;
    int nOtherHitIndex = 0;
};

// Shows the window modally, as the chart's Add of the allergy view does.
void ShowAllergyTrack();

} // namespace zorvane
