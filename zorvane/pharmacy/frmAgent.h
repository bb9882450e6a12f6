// The causative agent look-up of the allergy tracking window. The user
// types an agent; "ZOR GETAGENTS" answers with AgentRecords (name, entry
// number, file root, file name, cross-reference, type letters D/F/O by
// "^"), best match first. OK takes the best match; a text beginning with
// "?" lists the matches for a pick; a text that matches nothing may be
// recorded as an "other" agent. An agent the patient already has (a key of
// goPatientAllergies) is refused. The chosen agent's record goes under
// "New" of goPatientAllergies as the window closes; any other way out
// leaves "New" as it was. Nothing is filed.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <string>
#include <vector>

namespace zorvane {

class frmAgent : public zor::Form {
public:
    frmAgent();

    zor::Frame frAgents{*this, "frAgents", " Causative Agents  "};
    zor::Label lblEntry{frAgents, "lblEntry", "Enter Causative Agent:"};
    zor::TextBox txtEntry{frAgents, "txtEntry"};
    zor::ListView lvItems{frAgents, "lvItems"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Cancel"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The records of the last reply, from 1 (element 0 unused).
    std::vector<std::string> aAgentRecords;

    // The OK action: a look-up of the text, or the pick of a listed row.
    void OK();

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void LookUp(const std::string &text);
    void Pick();
    // Stores the record under "New" and closes, unless the patient has the
    // agent already.
    void Take(const std::string &name, const std::string &record);
};

// Shows the look-up modally, as the allergy tracking window's "..." does.
void ShowAgent();

} // namespace zorvane
