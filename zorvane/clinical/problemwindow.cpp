#include "zorvane/clinical/problemwindow.h"

#include "zorvane/clinical/probentry.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

namespace zorvane {

ProblemWindow::ProblemWindow(const std::string &name) : Form(name) {
    StartUpPosition = zor::StartUpCenterScreen;
    PlaceEntryBanner(*this, panStatus);
    cmdExit.SetCancel(true);
    rbClass.Add(0, frClass, "&Personal History");
    rbClass.Add(1, frClass, "&Family History");
    rbStatus.Add(0, frStatus, "&Active");
    rbStatus.Add(1, frStatus, "&Inactive");
    txtNarrative.SetMaxLength(80);
    panProbStatus.SetBorderStyle(1);
    panProbStatus.SetAlignment(zor::vbCenter);

    GuardEntryBox(txtNarrative, kPieceSeparators);
    GuardEntryBox(txtOnset, kPieceSeparators);
    rbClass[0].Click = [this] { sClass = "P"; };
    rbClass[1].Click = [this] { sClass = "F"; };
    rbStatus[0].Click = [this] { sStatus = "A"; };
    rbStatus[1].Click = [this] { sStatus = "I"; };
    cmdOK.Click = [this] { Save(); };
    cmdExit.Click = [this] { Unload(); };
}

void ProblemWindow::PlaceEntries() {
    panStatus.Move(3840, 120, 4080, 315);
    cmdExit.Move(8160, 120, 1215, 375);
    rbClass[0].Move(120, 330, 1800, 255);
    rbClass[1].Move(120, 720, 1800, 255);
    rbStatus[0].Move(120, 330, 1200, 255);
    rbStatus[1].Move(120, 720, 1200, 255);
}

void ProblemWindow::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    const bool edit = gnOptionMode != 0;
    LoadDiagnosis(edit);
    ShowEntryBanner(*this, panStatus);
    if (!edit) {
        SelectDefaults();
    } else {
        LoadProblem();
    }
}

void ProblemWindow::LoadProblem() {
    const std::string &record = gsSelectedProblemRecord;
    txtNarrative.SetText(GetPiece(record, "^", 6));
    const std::string onset = GetPiece(record, "^", 5);
    txtOnset.SetText(onset.empty() ? std::string() : ConvertDT(onset, "mm/dd/yy"));
    rbStatus[GetPiece(record, "^", 4) == "ACTIVE" ? 0 : 1].SetValue(true);
    rbClass[GetPiece(record, "^", 10) == "F" ? 1 : 0].SetValue(true);
}

void ProblemWindow::Form_Resize() {
    SyncWindowState(*this);
}

void ProblemWindow::SelectDefaults() {
    rbClass[0].SetValue(true);
    rbStatus[0].SetValue(true);
}

std::string ProblemWindow::ProblemRequest(bool edit) const {
    const std::string pieces[] = {
        DiagnosisPiece(edit),
        txtNarrative.Text(),
        ServerFacility(),
        txtOnset.Text(),
        sClass,
        sStatus,
        gsPatientIEN,
        edit ? gsSelectedProblemIEN : "",
    };
    std::string request = std::string("ZOR EDITPROBLEM^") + (edit ? "E" : "A") + "^";
    for (size_t i = 0; i < 8; ++i)
        request += (i ? ";" : "") + pieces[i];
    return request;
}

void ProblemWindow::Save() {
    if (!DiagnosisChosen()) return;
    if (txtNarrative.Text().empty()) {
        ErrMsg("Enter Narrative Before Saving!");
        txtNarrative.SetFocus();
        return;
    }
    // Typing and pasting keep the separators out; this guards every other road.
    for (zor::TextBox *box : {&txtNarrative, &txtOnset}) {
        if (!HoldsAnyOf(box->Text(), kPieceSeparators)) continue;
        ErrMsg(std::string("Remove ; and ^ From ") +
               (box == &txtNarrative ? "Narrative" : "Onset") + " Before Saving!");
        box->SetFocus();
        return;
    }
    if (gnOptionMode != 0)
        EditProblem();
    else
        AddProblem();
}

void ProblemWindow::AddProblem() {
    const std::string narrative = txtNarrative.Text();
    // A problem whose filing was not settled is looked for first: it is
    // never filed twice.
    if (!unsettledProblem_.empty()) {
        std::string found;
        const Landing earlier = NewProblemOnServer(unsettledProblem_, found);
        if (earlier == Landing::Unknown) {
            TellLostFiling("the problem \"" + unsettledProblem_ + "\"", earlier, kStillUnsettledLead);
            return;
        }
        const bool same = unsettledProblem_ == narrative;
        unsettledProblem_.clear();
        if (earlier == Landing::Filed && same) {
            ProblemAdded(GetPiece(found, "^", 2));
            return;
        }
    }
    if (!RequireConnection("the problem")) return;
    bool lost = false;
    const int n = SendFilingRequest(ProblemRequest(false), &lost);
    if (lost) {
        std::string found;
        const Landing landing = NewProblemOnServer(narrative, found);
        if (landing == Landing::Filed) {
            ProblemAdded(GetPiece(found, "^", 2));
            return;
        }
        if (landing == Landing::Unknown) unsettledProblem_ = narrative;
        TellLostFiling("the problem", landing);
        return;
    }
    if (n == -1) {
        ErrMsg(ReplyRecord(gsChartDataReply, 2));
        return;
    }
    if (n <= 0) { // no count below -1 means a filing
        ErrMsg("Problem Not Added! Data Returned: " + StripEndByte(gsChartDataReply));
        return;
    }
    filedProblems_.insert(GetPiece(ReplyRecord(gsChartDataReply, 2), "^", 1));
    ProblemAdded(GetPiece(ReplyRecord(gsChartDataReply, 2), "^", 2));
}

void ProblemWindow::ProblemAdded(const std::string &number) {
    panProbStatus.SetCaption("Problem " + number + " added!");
    InfoMsg(number + " Saved!");
    txtOnset.SetText("");
    txtNarrative.SetText("");
    SelectDefaults();
    ResetAfterAdd();
    gbDialogOK = kTrue;
}

Landing ProblemWindow::NewProblemOnServer(const std::string &narrative, std::string &found) {
    std::set<std::string> known = KnownRecords("PROB");
    known.insert(filedProblems_.begin(), filedProblems_.end());
    const Landing landing = FindNewRecord(
        "PROB", known, [&](const std::string &record) { return GetPiece(record, "^", 6) == narrative; },
        &found);
    if (landing == Landing::Filed) filedProblems_.insert(GetPiece(found, "^", 7));
    return landing;
}

void ProblemWindow::EditProblem() {
    if (!RequireConnection("the change of the problem")) return;
    bool lost = false;
    const int n = SendFilingRequest(ProblemRequest(true), &lost);
    if (lost) {
        // A change sent again does no harm; the user is told what the
        // server holds now.
        const std::string narrative = txtNarrative.Text();
        const std::string status = sStatus == "I" ? "INACTIVE" : "ACTIVE";
        const Landing landing = FindNewRecord("PROB", {}, [&](const std::string &record) {
            return GetPiece(record, "^", 7) == gsSelectedProblemIEN && GetPiece(record, "^", 6) == narrative &&
                   GetPiece(record, "^", 4) == status;
        });
        if (landing == Landing::Filed)
            ProblemEdited();
        else
            TellLostFiling("the change of the problem", landing);
        return;
    }
    if (n == -1) {
        ErrMsg(ReplyRecord(gsChartDataReply, 2));
        return;
    }
    if (n <= 0) { // no count below -1 means a filing
        ErrMsg("Problem Not Edited! Data Returned: " + StripEndByte(gsChartDataReply));
        return;
    }
    ProblemEdited();
}

void ProblemWindow::ProblemEdited() {
    InfoMsg("Problem Edit Successful!");
    gbDialogOK = kTrue;
    Unload();
}

} // namespace zorvane
