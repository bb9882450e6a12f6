/*
 * Builds, checks and files the add and edit requests that the problem windows share. The
 * constructor wires the options to sClass and sStatus and guards the text boxes. Form_Load fills
 * the banner, then either picks the defaults or loads gsSelectedProblemRecord, depending on
 * gnOptionMode. Save checks the entries and then calls AddProblem or EditProblem. Both file
 * through unsettled_, which looks for an earlier filing in doubt before sending and, after a lost
 * reply, reads the server back to decide whether the record landed.
 */
#include "zorvane/clinical/problemwindow.h"

#include "zorvane/clinical/probentry.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <memory>
#include <set>

namespace zorvane {

ProblemWindow::ProblemWindow(const std::string &name) : Form(name) {
    // Every way of closing asks first about a filing in doubt.
    unsettled_.ShowsIn(chartplace::kProblems);
    unsettled_.GuardClose(*this);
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

    // ';' and '^' would shift the pieces that ProblemRequest joins, so both boxes refuse them
    // whether typed or pasted.
    GuardEntryBox(txtNarrative, kPieceSeparators);
    GuardEntryBox(txtOnset, kPieceSeparators);
    // The letters set here are the class and status codes sent as pieces 5 and 6 of the request.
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
    ReadsOfAction reads;
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    // A nonzero gnOptionMode means editing gsSelectedProblemRecord; zero means adding.
    // LoadDiagnosis runs before the shared entries are filled.
    const bool edit = gnOptionMode != 0;
    LoadDiagnosis(edit);
    ShowEntryBanner(*this, panStatus);
    if (!edit) {
        SelectDefaults();
    } else {
        LoadProblem();
    }
}

// Piece 4 is the status, and anything but "ACTIVE" selects Inactive. Piece 5 is the onset, shown
// as mm/dd/yy. Piece 6 is the narrative, and piece 10 is the class, where anything but "F" selects
// Personal History.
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

// For example, pieces X, Cough, 500, 01/02/03, P, A, 77 on an add give "ZOR
// EDITPROBLEM^A^X;Cough;500;01/02/03;P;A;77;". The eighth piece is empty, so the request ends in
// ';'.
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
    // The bound of 8 must stay equal to the number of entries in `pieces`.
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
    // The mode read at load decides the request, so a window opened for editing never adds.
    if (gnOptionMode != 0)
        EditProblem();
    else
        AddProblem();
}

namespace {

const char *const kProblemPart = "the problem";
const char *const kProblemChangePart = "the change of the problem";

} // namespace

void ProblemWindow::AddProblem() {
    const std::string request = ProblemRequest(false);
    // A problem whose filing was not settled is looked for first: it is
    // never filed twice.
    if (!unsettled_.BeginSave({kProblemPart})) return;
    // The same request, found filed after an earlier lost reply, is reported as added.
    // foundNumber_ was set by the last callback below.
    if (unsettled_.TakeFound(kProblemPart, request)) {
        ProblemAdded(foundNumber_);
        return;
    }
    // The narrative is copied, and the baseline and the found record are shared pointers, so the
    // lookup kept by unsettled_ can still use them after this returns.
    const std::string narrative = txtNarrative.Text();
    // The patient's problems on the server before the filing: a lost one
    // is a problem not among them.
    auto known = std::make_shared<std::set<std::string>>();
    auto found = std::make_shared<std::string>();
    FilingSent sent;
    gsLastError.clear();
    const Landing landing = unsettled_.File(
        {kProblemPart, request,
         [known] { return RecordKeysOnServer("PROB", *known); },
         [&] { return SendRecordRequest(request, sent); },
         [known, narrative, found](const std::string &) {
             // A new problem is a PROB record whose key was missing from the baseline and whose
             // piece 6 equals the narrative as typed.
             return FindNewRecord(
                 "PROB", *known,
                 [&](const std::string &record) { return GetPiece(record, "^", 6) == narrative; },
                 found.get());
         },
         [this, found] { foundNumber_ = GetPiece(*found, "^", 2); }});
    // Anything but Filed is explained under kProblemPart, with the server's refusal prefixed by
    // the lead given here.
    if (landing != Landing::Filed) {
        TellRecordNotFiled(kProblemPart, landing, sent,
                           "Problem Not Added! Data Returned: ", unsettled_.PlacesInDoubt());
        return;
    }
    // Found on the server after a lost reply, or the server's answer.
    ProblemAdded(sent.lost ? GetPiece(*found, "^", 2) : GetPiece(ReplyRecord(gsChartDataReply, 2), "^", 2));
}

// The window stays open for another add: the entries go back to their defaults, and gbDialogOK
// tells the caller that something was filed.
void ProblemWindow::ProblemAdded(const std::string &number) {
    panProbStatus.SetCaption("Problem " + number + " added!");
    InfoMsg(number + " Saved!");
    txtOnset.SetText("");
    txtNarrative.SetText("");
    SelectDefaults();
    ResetAfterAdd();
    gbDialogOK = kTrue;
}

void ProblemWindow::EditProblem() {
    const std::string request = ProblemRequest(true);
    // The same change found filed by an earlier Save is not sent again.
    if (!unsettled_.BeginSave({kProblemChangePart})) return;
    if (unsettled_.TakeFound(kProblemChangePart, request)) {
        ProblemEdited();
        return;
    }
    const std::string problem = gsSelectedProblemIEN;
    const std::string narrative = txtNarrative.Text();
    // The status is spelled the way the server lists it in piece 4, as LoadProblem reads it.
    const std::string status = sStatus == "I" ? "INACTIVE" : "ACTIVE";
    const std::string problemClass = sClass;
    // The onset as the server keeps it; a text the library cannot read is
    // left to the server and not compared.
    const std::string onset = txtOnset.Text().empty() ? std::string() : VADT(txtOnset.Text());
    // A typed onset that VADT cannot read, such as "13/45/99", leaves `onset` empty and makes
    // onsetKnown false, so the lookup does not compare piece 5.
    const bool onsetKnown = txtOnset.Text().empty() || !onset.empty();
    FilingSent sent;
    gsLastError.clear();
    // An edit needs no baseline: the record already exists, so the lookup uses an empty known set
    // and any matching PROB record counts.
    const Landing landing = unsettled_.File(
        {kProblemChangePart, request, nullptr, [&] { return SendRecordRequest(request, sent); },
         // The problem holds what the change sets: a change of the class or
         // the onset alone is not found by the narrative.
         [problem, narrative, status, problemClass, onset, onsetKnown](const std::string &) {
             // Piece 7 holds the problem's entry number, which ties the match to the record being
             // edited.
             return FindNewRecord("PROB", {}, [&](const std::string &record) {
                 return GetPiece(record, "^", 7) == problem &&
                        GetPiece(record, "^", 6) == narrative &&
                        GetPiece(record, "^", 4) == status &&
                        GetPiece(record, "^", 10) == problemClass &&
                        (!onsetKnown || GetPiece(record, "^", 5) == onset);
             });
         },
         nullptr});
    if (landing != Landing::Filed) {
        TellRecordNotFiled(kProblemChangePart, landing, sent,
                           "Problem Not Edited! Data Returned: ", unsettled_.PlacesInDoubt());
        return;
    }
    ProblemEdited();
}

// Unlike an add, a successful edit closes the window.
void ProblemWindow::ProblemEdited() {
    InfoMsg("Problem Edit Successful!");
    gbDialogOK = kTrue;
    Unload();
}

} // namespace zorvane
