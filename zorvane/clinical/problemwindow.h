// What the coded and the uncoded problem windows share: the class, status,
// onset and narrative entries, Save with its checks, and the add and edit
// requests of "ZOR EDITPROBLEM". Each window adds its diagnosis controls.
#pragma once

#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include "zorvane/common/filing.h"
#include "zorvane/common/unsettled.h"

#include <string>

namespace zorvane {

class ProblemWindow : public zor::Form {
public:
    explicit ProblemWindow(const std::string &name);

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label panStatus{*this, "panStatus"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::Frame frClass{*this, "frClass", " Class "};
    zor::ControlArray<zor::OptionButton> rbClass{"rbClass"};
    zor::Frame frStatus{*this, "frStatus", " Status "};
    zor::ControlArray<zor::OptionButton> rbStatus{"rbStatus"};
    zor::Frame frOnset{*this, "frOnset", " Onset "};
    zor::TextBox txtOnset{frOnset, "txtOnset"};
    zor::Frame frNarrative{*this, "frNarrative", " &Narrative "};
    zor::TextBox txtNarrative{frNarrative, "txtNarrative", true};
    zor::Label panProbStatus{*this, "panProbStatus"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&Save"};
    zor::CommandButton cmdClear{*this, "cmdClear", "Clear"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // "P" or "F", "A" or "I", as the options stand.
    std::string sClass, sStatus;

    void AddProblem();
    void EditProblem();
    // The request as it is sent (add or edit).
    std::string ProblemRequest(bool edit) const;

protected:
    // Places the shared controls; `top` is where the class, status and
    // onset frames start.
    void PlaceEntries();
    void Form_Load() override;
    void Form_Resize() override;

    // Piece 1 of the request.
    virtual std::string DiagnosisPiece(bool edit) const = 0;
    // The coded window's check before the narrative's; false stops Save.
    virtual bool DiagnosisChosen() { return true; }
    // The window's own part of loading, after the shared entries are set.
    virtual void LoadDiagnosis(bool edit) = 0;
    // Resets the diagnosis after an accepted add.
    virtual void ResetAfterAdd() = 0;

    void SelectDefaults();
    void Save();

private:
    void LoadProblem();
    void ProblemAdded(const std::string &number);
    void ProblemEdited();
    // Filings whose reply was lost and which could not be read back yet,
    // and the number of a problem a later Save found filed.
    UnsettledFilings unsettled_;
    std::string foundNumber_;
};

} // namespace zorvane
