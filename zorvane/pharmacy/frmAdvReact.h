// The adverse reaction entry of the allergy tracking window: the event's
// date and time, when the doctor was notified, the observer (chosen from
// "NEW USER"), the severity and the related history, and for drug agents
// eight questions and the suspect drugs. Save checks the entry and keeps
// it in the adverse-reaction variables (allergyglobals.h) with gbDialogOK
// True; Cancel keeps nothing but an observer already chosen. Nothing is
// filed, and the answers to the questions are kept nowhere.
#pragma once

#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <string>

namespace zorvane {

class frmAdvReact : public zor::Form {
public:
    frmAdvReact();

    zor::Label Label1{*this, "Label1", "&Event Date/Time"};
    zor::TextBox txtEventDate{*this, "txtEventDate"};
    zor::Label Label2{*this, "Label2", "O&bserver"};
    zor::Label lblObserver{*this, "lblObserver"};
    zor::CommandButton cmdObs{*this, "cmdObs", "..."};
    zor::Label Label3{*this, "Label3", "Date/Time &MD Notified"};
    zor::TextBox txtMDDate{*this, "txtMDDate"};
    zor::Frame frAdvReacSev{*this, "frAdvReacSev", " Severity "};
    zor::ControlArray<zor::OptionButton> rbSeverity{"rbSeverity"};
    zor::CheckBox ckAnswer{*this, "ckAnswer", "&Answer Questions?"};
    zor::Frame frQuestions{*this, "frQuestions", " Questions "};
    zor::ControlArray<zor::CheckBox> ckQuestion{"ckQuestion"};
    zor::CommandButton cmdSuspectDrug{*this, "cmdSuspectDrug", "S&uspect Drug Info"};
    zor::CommandButton cmdConcomitant{*this, "cmdConcomitant", "Concomi&tant Drugs"};
    zor::CommandButton cmdReporter{*this, "cmdReporter", "&Initial Reporter"};
    zor::Label Label4{*this, "Label4", "Related &History"};
    zor::TextBox txtHistory{*this, "txtHistory", true};
    zor::CommandButton cmdOK{*this, "cmdOK", "&Save"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Cancel"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The severity chosen here: 0 none, else the option's index plus 1.
    int nSeverity = 0;

    // The history as the box shows it: its lines, wrapped ones included,
    // joined by CR LF, empty lines before the first text dropped.
    std::string JoinHistoryLines();

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void Save();
    void ChooseObserver();
    void AnswerQuestions();
    void DateBoxKeys(zor::TextBox &box, zor::Control &next);
};

// Shows the entry modally, as "Report Ad&verse Reaction" does.
void ShowAdvReact();

} // namespace zorvane
