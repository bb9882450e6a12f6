// The note window: adds a note to the problem chosen in the chart, or
// changes the note chosen there, and files it with "ZOR EDITNOTE".
#pragma once

#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include "zorvane/common/unsettled.h"

#include <string>

namespace zorvane {

class frmAddNote : public zor::Form {
public:
    frmAddNote();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label panStatus{*this, "panStatus"};
    // The problem the note belongs to: its ID and narrative.
    zor::Label lblProblem{*this, "lblProblem"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::Frame frStatus{*this, "frStatus", " Status "};
    zor::ControlArray<zor::OptionButton> rbStatus{"rbStatus"};
    zor::Frame frNarrative{*this, "frNarrative", " &Narrative "};
    zor::TextBox txtNarrative{frNarrative, "txtNarrative", true};
    zor::Label panProbStatus{*this, "panProbStatus"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&Save"};
    zor::CommandButton cmdClear{*this, "cmdClear", "Cl&ear"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // "A" or "I" as the options stand; empty while neither is chosen.
    std::string sStatus;

    void AddNote();
    void EditNote();
    // The two requests as they are sent.
    std::string NoteRequest(bool edit) const;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void Save();
    void Clear();
    void NoteAdded();
    void NoteEdited();
    bool prefilled_ = false;
    // Filings whose reply was lost and which could not be read back yet.
    UnsettledFilings unsettled_;
};

// Shows the note window modally, as the chart's note buttons do.
void ShowAddNote();

} // namespace zorvane
