#include "zorvane/clinical/frmAddNote.h"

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

void ShowAddNote() {
    frmAddNote window;
    window.Show(zor::vbModal);
}

frmAddNote::frmAddNote() : Form("frmAddNote") {
    SetCaption("Qorvel Zorvane - Add Note");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9720, 3510);
    PlaceEntryBanner(*this, panStatus);
    panStatus.Move(3840, 120, 4080, 315);
    cmdExit.Move(8160, 120, 1215, 375);
    lblProblem.Move(3840, 495, 5535, 450);
    lblProblem.SetWordWrap(true);
    frStatus.Move(120, 1020, 1560, 1200);
    rbStatus.Add(0, frStatus, "&Active").Move(120, 330, 1320, 255);
    rbStatus.Add(1, frStatus, "&Inactive").Move(120, 720, 1320, 255);
    frNarrative.Move(1800, 1020, 7575, 1200);
    txtNarrative.Move(120, 270, 7335, 810);
    txtNarrative.SetMaxLength(80);
    panProbStatus.Move(120, 2340, 9255, 315);
    panProbStatus.SetBorderStyle(1);
    panProbStatus.SetAlignment(zor::vbCenter);
    cmdOK.Move(6840, 2820, 1215, 375);
    cmdClear.Move(8160, 2820, 1215, 375);

    GuardEntryBox(txtNarrative, kPieceSeparators);
    rbStatus[0].Click = [this] { sStatus = "A"; };
    rbStatus[1].Click = [this] { sStatus = "I"; };
    cmdOK.Click = [this] { Save(); };
    cmdClear.Click = [this] { Clear(); };
    cmdExit.Click = [this] { Unload(); };
}

void frmAddNote::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    ShowEntryBanner(*this, panStatus);
    // The user sees which problem the note is for before typing it.
    lblProblem.SetCaption("Problem " + GetPiece(gsSelectedProblemRecord, "^", 2) + ": " +
                          GetPiece(gsSelectedProblemRecord, "^", 6));
    if (gnOptionMode != 0) {
        SetCaption("Qorvel Zorvane - Edit Note");
    } else {
        SetCaption("Qorvel Zorvane - Add Note");
        rbStatus[0].SetValue(true);
    }
}

void frmAddNote::Form_Activate() {
    // The note is put in once: a later activation must not undo what the
    // user has typed since.
    if (gnOptionMode == 1 && !prefilled_) {
        txtNarrative.SetText(GetPiece(gsSelectedNoteRecord, "^", 8));
        const std::string status = GetPiece(gsSelectedNoteRecord, "^", 9);
        if (status.empty() || status == "A")
            rbStatus[0].SetValue(true);
        else if (status == "I")
            rbStatus[1].SetValue(true);
    }
    prefilled_ = true;
    txtNarrative.SetFocus();
}

void frmAddNote::Form_Resize() {
    SyncWindowState(*this);
}

std::string frmAddNote::NoteRequest(bool edit) const {
    const std::string &note = gsSelectedNoteRecord;
    const std::string pieces[] = {
        gsSelectedProblemIEN,
        edit ? GetPiece(note, "^", 3) : std::string(),
        edit ? std::string() : ServerFacility(),
        edit ? GetPiece(note, "^", 6) : std::string(),
        txtNarrative.Text(),
        sStatus,
        std::string(),
        std::string(),
    };
    std::string request = std::string("ZOR EDITNOTE^") + (edit ? "E" : "A") + "^";
    for (size_t i = 0; i < 8; ++i)
        request += (i ? ";" : "") + pieces[i];
    return request;
}

void frmAddNote::Save() {
    if (txtNarrative.Text().empty()) {
        ErrMsg("Enter Narrative Before Saving!");
        txtNarrative.SetFocus();
        return;
    }
    if (HoldsAnyOf(txtNarrative.Text(), kPieceSeparators)) {
        ErrMsg("Remove ; and ^ From Narrative Before Saving!");
        txtNarrative.SetFocus();
        return;
    }
    if (gnOptionMode != 0)
        EditNote();
    else
        AddNote();
}

void frmAddNote::AddNote() {
    const std::string narrative = txtNarrative.Text();
    // A note whose filing was not settled is looked for first: it is never
    // filed twice.
    if (!unsettledNote_.empty()) {
        const Landing earlier = NewNoteOnServer(unsettledNote_);
        if (earlier == Landing::Unknown) {
            TellLostFiling("the note \"" + unsettledNote_ + "\"", earlier, kStillUnsettledLead);
            return;
        }
        const bool same = unsettledNote_ == narrative;
        unsettledNote_.clear();
        if (earlier == Landing::Filed && same) {
            NoteAdded();
            return;
        }
    }
    if (!RequireConnection("the note")) return;
    bool lost = false;
    const int n = SendFilingRequest(NoteRequest(false), &lost);
    if (lost) {
        const Landing landing = NewNoteOnServer(narrative);
        if (landing == Landing::Filed) {
            NoteAdded();
            return;
        }
        if (landing == Landing::Unknown) unsettledNote_ = narrative;
        TellLostFiling("the note", landing);
    } else if (n == -1) {
        ErrMsg(ReplyRecord(gsChartDataReply, 2));
    } else if (n <= 0) { // no count below -1 means a filing
        ErrMsg("Note Not Added! Data Returned: " + StripEndByte(gsChartDataReply));
    } else {
        // The reply names the note's entry and its problem's.
        const std::string filed = ReplyRecord(gsChartDataReply, 2);
        filedNotes_.insert(GetPiece(filed, "^", 2) + "," + GetPiece(filed, "^", 1));
        NoteAdded();
    }
}

void frmAddNote::NoteAdded() {
    panProbStatus.SetCaption("Note Saved!");
    txtNarrative.SetText("");
    txtNarrative.SetFocus();
    gbDialogOK = kTrue;
}

Landing frmAddNote::NewNoteOnServer(const std::string &narrative) {
    std::set<std::string> known = KnownRecords("NOTE");
    known.insert(filedNotes_.begin(), filedNotes_.end());
    std::string found;
    const Landing landing = FindNewRecord(
        "NOTE", known,
        [&](const std::string &record) {
            return GetPiece(record, "^", 2) == gsSelectedProblemIEN && GetPiece(record, "^", 8) == narrative;
        },
        &found);
    if (landing == Landing::Filed) filedNotes_.insert(ProblemRecordKey(found));
    return landing;
}

void frmAddNote::EditNote() {
    if (!RequireConnection("the change of the note")) return;
    bool lost = false;
    const int n = SendFilingRequest(NoteRequest(true), &lost);
    if (lost) {
        // A change sent again does no harm; the user is told what the
        // server holds now.
        const std::string entry = GetPiece(gsSelectedNoteRecord, "^", 3);
        const std::string narrative = txtNarrative.Text();
        const Landing landing = FindNewRecord("NOTE", {}, [&](const std::string &record) {
            return GetPiece(record, "^", 2) == gsSelectedProblemIEN && GetPiece(record, "^", 3) == entry &&
                   GetPiece(record, "^", 8) == narrative && (sStatus.empty() || GetPiece(record, "^", 9) == sStatus);
        });
        if (landing == Landing::Filed)
            NoteEdited();
        else
            TellLostFiling("the change of the note", landing);
    } else if (n == -1) {
        ErrMsg(ReplyRecord(gsChartDataReply, 2));
    } else if (n <= 0) { // no count below -1 means a filing
        ErrMsg("Note Not Added! Data Returned: " + StripEndByte(gsChartDataReply));
    } else {
        NoteEdited();
    }
}

void frmAddNote::NoteEdited() {
    InfoMsg("Note " + GetPiece(gsSelectedNoteRecord, "^", 4) + " Edited!");
    gbDialogOK = kTrue;
    Unload();
}

void frmAddNote::Clear() {
    txtNarrative.SetText("");
    rbStatus[0].SetValue(true);
}

} // namespace zorvane
