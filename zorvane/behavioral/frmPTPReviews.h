// One review of a patient's treatment plan: its dates, the responsible
// therapist and physician, the progress summary and the review's
// participants. It writes nothing to the server.
//
// The opener sets the public members, fills gaReviewParticipants (rows from
// 1; row 0 is never read) and gnNewParticipantCount, shows the window
// modally, and after it reads the members and the rows back when bUpdate is
// true. A row's action then tells what happened to it in the window: "A"
// added (its IENS ends in a new entry number "+n"), "E" a stored
// participant changed, "D" a stored participant removed, "" unchanged.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/flexgrid.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {

// A participant: name, relationship, IENS of the participant entry, action
// ("A", "E", "D" or ""); the fifth text is not used.
using ReviewParticipant = std::array<std::string, 5>;
constexpr int kParticipantName = 0;
constexpr int kParticipantRelationship = 1;
constexpr int kParticipantIENS = 2;
constexpr int kParticipantAction = 3;

// The participants of every review of the plan, rows from 1.
extern std::vector<ReviewParticipant> gaReviewParticipants;
// The last number given to a participant added here.
extern int16_t gnNewParticipantCount;

class frmPTPReviews : public zor::Form {
public:
    frmPTPReviews();

    zor::Label lblReviewDate{*this, "lblReviewDate", "Review Date"};
    zor::DatePicker dtpReviewDate{*this, "dtpReviewDate"};
    zor::CommandButton cmdTherapist{*this, "cmdTherapist", "Responsible Therapist"};
    zor::Label lblResponsibleTherapist{*this, "lblResponsibleTherapist"};
    zor::CommandButton cmdPhysician{*this, "cmdPhysician", "Responsible Physician"};
    zor::Label lblResponsiblePhysician{*this, "lblResponsiblePhysician"};
    zor::Label lblProgress{*this, "lblProgress", "Progress Summary"};
    zor::TextBox txtProgress{*this, "txtProgress", true};
    zor::Label lblParticipants{*this, "lblParticipants", "Participants"};
    zor::FlexGrid grdParticipants{*this, "grdParticipants"};
    zor::TextBox Text1{*this, "Text1"};
    zor::Label lblNextRevDate{*this, "lblNextRevDate", "Next Review Date"};
    zor::DatePicker dtpNextRevDate{*this, "dtpNextRevDate"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    std::string sRevDate;
    std::string sResTherapist, sResTherapistIEN;
    std::string sResPhysician, sResPhysicianIEN;
    std::string sResTherapistFieldDef, sResPhysicianFieldDef;
    std::string sProgress;
    std::string sNextRevDate;
    // The review whose participants are shown; new ones are numbered below it.
    std::string sRVIEN;
    bool bUpdate = false;
    std::string sParticipant, sEditmode, sParticipants;

    // Opens the cell editor on the current cell for a key.
    void GridEdit(int KeyAscii);
    // Appends the row that stands for the next participant.
    void AddNewEntryRow();

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void grdParticipants_KeyPress(int &KeyAscii);
    void grdParticipants_KeyDown(int &KeyCode, int Shift);
    void grdParticipants_GotFocus();
    void grdParticipants_LeaveCell();
    void Text1_KeyDown(int &KeyCode, int Shift);
    void Text1_LostFocus();
    void cmdOK_Click();
    // Gives the grid the focus, lets it store the editor's text, then moves.
    void MoveFromEditor(int rowStep, int colStep);

    bool bNewLineFlag = false;
};

} // namespace zorvane
