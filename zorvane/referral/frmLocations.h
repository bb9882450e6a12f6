// The server list chooser: one entry of a list the server keeps, chosen by
// the beginning of its name, 50 rows a page. The opener sets gnChooserKind;
// OK copies the row's name and IEN into the kind's pair of globals.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <string>

namespace zorvane {

// Globals of the kinds whose lists belong to the patient's registration.
extern std::string gsChosenTribe, gsChosenTribeIEN;
extern std::string gsChosenOtherTribe, gsChosenOtherTribeIEN;
extern std::string gsChosenCommunityIEN;
extern std::string gsChosenState, gsChosenStateIEN;
extern std::string gsChosenReligion, gsChosenReligionIEN;

class frmLocations : public zor::Form {
public:
    frmLocations();

    zor::Frame frPatients{*this, "frPatients", " Facilities "};
    zor::Label lblEntry{frPatients, "lblEntry", "Enter Facility:"};
    zor::TextBox txtEntry{frPatients, "txtEntry"};
    zor::CommandButton cmdDisplay{frPatients, "cmdDisplay", "&Display"};
    zor::ListView lvLocations{frPatients, "lvLocations"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    std::string sReply;
    std::string sMoreFrom;
    bool bListCurrent = false;
    bool bEmptyingQuery = false;

    // False when the server could not be reached (said; the list stays).
    bool GetList();
    void GetData();
    void GetMore();

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void Display();
    void OK();
    void Take(zor::ListItem &row);
    int ienColumn() const;
};

} // namespace zorvane
