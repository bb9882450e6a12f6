/*
 * Adds a note to the problem chosen in the chart, or changes the note chosen there, depending on
 * gnOptionMode, and sends one "ZOR EDITNOTE" request built by NoteRequest. Save checks the
 * narrative, then passes to AddNote or EditNote. Both file through unsettled_: if a reply is lost,
 * the note is looked for on the server afterwards, and a later Save with the same request takes
 * the found filing instead of sending it again. Adding a note leaves the window open for the next
 * note, while an edit closes it. Form_Load sets the caption for the mode, and Form_Activate fills
 * in the chosen note's text and status once.
 */
#include "zorvane/clinical/frmAddNote.h"

#include "zorvane/clinical/probentry.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <memory>
#include <set>

namespace zorvane {

void ShowAddNote() {
    frmAddNote window;
    window.Show(zor::vbModal);
}

frmAddNote::frmAddNote() : Form("frmAddNote") {
    // Every way of closing asks first about a filing in doubt.
    unsettled_.ShowsIn(chartplace::kNotes);
    unsettled_.GuardClose(*this);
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
    // sStatus follows the option clicked and goes into the request as its status piece.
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
    // Its messages name the problem whose Notes show the note.
    unsettled_.ShowsIn(chartplace::NotesOf(GetPiece(gsSelectedProblemRecord, "^", 2)));
    // The user sees which problem the note is for before typing it.
    lblProblem.SetCaption("Problem " + GetPiece(gsSelectedProblemRecord, "^", 2) + ": " +
                          GetPiece(gsSelectedProblemRecord, "^", 6));
    // Any mode other than 0 is treated as editing here, but only mode 1 has the chosen note filled
    // in by Form_Activate.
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
        // An empty stored status counts as Active. A status that is neither "A" nor "I" leaves
        // both options as they were.
        if (status.empty() || status == "A")
            rbStatus[0].SetValue(true);
        else if (status == "I")
            rbStatus[1].SetValue(true);
    }
    // This is set in every mode, so the flag only marks that the first activation has passed.
    prefilled_ = true;
    txtNarrative.SetFocus();
}

void frmAddNote::Form_Resize() {
    SyncWindowState(*this);
}

// An add sends the facility in the third piece, and an edit sends the note's pieces 3 and 6 in the
// second and fourth. For example, problem "12", facility "500", narrative "x" and status "A" give
// "ZOR EDITNOTE^A^12;;500;;x;A;;".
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
    // The eight pieces are joined by seven ';' separators, so the two trailing empty pieces still
    // show as ";;".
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
    // The request separates its pieces with '^' and ';'. Either character inside the narrative
    // would shift the pieces the server reads.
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


namespace {
// These part names key the unsettled filings. An add and a change of a note are therefore settled
// apart from each other.
const char *const kNotePart = "the note";
const char *const kNoteChangePart = "the change of the note";
const char *const kNotAdded = "Note Not Added! Data Returned: ";
} // namespace

void frmAddNote::AddNote() {
    // The narrative is copied because the finder captures it and may run after the text box has
    // been cleared or retyped.
    const std::string narrative = txtNarrative.Text();
    const std::string request = NoteRequest(false);
    // A note whose filing was not settled is looked for first: it is never
    // filed twice.
    if (!unsettled_.BeginSave({kNotePart})) return;
    // A note that an earlier Save found filed from this same request counts as added, and nothing
    // is sent.
    if (unsettled_.TakeFound(kNotePart, request)) {
        NoteAdded();
        return;
    }
    FilingSent sent;
    gsLastError.clear();
    // The patient's notes on the server before the filing: a lost one is a
    // note not among them.
    auto known = std::make_shared<std::set<std::string>>();
    // The first step records which notes the server held before sending. The shared set lets that
    // step and the finder, which may outlive this call, see the same keys.
    const Landing landing = unsettled_.File({
        kNotePart, request, [known] { return RecordKeysOnServer("NOTE", *known); },
        [&] { return SendRecordRequest(request, sent); },
        [problem = gsSelectedProblemIEN, known, narrative](const std::string &) {
            // A new note is taken as this one only when it belongs to the same problem and holds
            // the same narrative.
            return FindNewRecord("NOTE", *known, [&](const std::string &record) {
                return GetPiece(record, "^", 2) == problem && GetPiece(record, "^", 8) == narrative;
            });
        },
        nullptr});
    if (landing == Landing::Filed)
        NoteAdded();
    else
        TellRecordNotFiled(kNotePart, landing, sent, kNotAdded, unsettled_.PlacesInDoubt());
}

// The narrative is emptied so another note can be typed. gbDialogOK is set only after a note has
// been filed.
void frmAddNote::NoteAdded() {
    panProbStatus.SetCaption("Note Saved!");
    txtNarrative.SetText("");
    txtNarrative.SetFocus();
    gbDialogOK = kTrue;
}

// The entry, text and status are copied before filing because the finder keeps them for a later
// read-back.
void frmAddNote::EditNote() {
    const std::string entry = GetPiece(gsSelectedNoteRecord, "^", 3);
    const std::string narrative = txtNarrative.Text();
    const std::string status = sStatus;
    const std::string request = NoteRequest(true);
    // The same change found filed by an earlier Save is not sent again.
    if (!unsettled_.BeginSave({kNoteChangePart})) return;
    if (unsettled_.TakeFound(kNoteChangePart, request)) {
        NoteEdited();
        return;
    }
    FilingSent sent;
    gsLastError.clear();
    const std::string problem = gsSelectedProblemIEN;
    // No snapshot step is given, because the note already exists. The finder reads the note by its
    // entry instead.
    const Landing landing = unsettled_.File({
        kNoteChangePart, request, nullptr,
        [&] { return SendRecordRequest(request, sent); },
        // The note holds the new text (and status).
        [problem, entry, narrative, status](const std::string &) {
            // The change counts as filed only when the note holds the sent narrative, and also the
            // sent status unless no status was chosen.
            return FindNewRecord("NOTE", {}, [&](const std::string &record) {
                return GetPiece(record, "^", 2) == problem && GetPiece(record, "^", 3) == entry &&
                       GetPiece(record, "^", 8) == narrative && (status.empty() || GetPiece(record, "^", 9) == status);
            });
        },
        nullptr});
    if (landing == Landing::Filed)
        NoteEdited();
    else
        TellRecordNotFiled(kNoteChangePart, landing, sent, kNotAdded, unsettled_.PlacesInDoubt());
}

// Piece 4 of the chosen note names it in the message. The window closes because an edit concerns
// just that one note.
void frmAddNote::NoteEdited() {
    InfoMsg("Note " + GetPiece(gsSelectedNoteRecord, "^", 4) + " Edited!");
    gbDialogOK = kTrue;
    Unload();
}

// Clear resets the status to Active, as Form_Load does for a new note.
void frmAddNote::Clear() {
    txtNarrative.SetText("");
    rbStatus[0].SetValue(true);
}

} // namespace zorvane
