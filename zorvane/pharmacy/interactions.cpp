/*
 * Compares one drug with the drugs of the patient's prescriptions in the shared arrays, one lookup
 * per prescription in the "DRUG INTERACTION" file, taking each pair from the drug's entry number
 * to that prescription's. Each hit builds a nine-line message. A check-only run just shows it. A
 * filing run asks whether to go on and then opens the intervention window. The findings go to the
 * globals below for the window and the filing. A refill run goes through CheckRefillInteractions,
 * which lends the prescription's own drug to the window for as long as it is open. The walk ends
 * at the first refusal, lost connection or missing intervention.
 */
#include "zorvane/pharmacy/interactions.h"

#include "platform/forms/environment.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"
#include "zorvane/pharmacy/frmIntervene.h"
#include "zorvane/pharmacy/rxentry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorvane {

std::string gsInterventionComment;
int16_t gnInteractionSeverity = 0;
std::string gsInteractingRXNumbers;
std::string gsInteractionIENs;

const char *const kInteractionsUnreadLead =
    "The connection to the server was lost: the drug interactions could not be checked.";

const char *const kSignatureUnreadLead =
    "The server could not be reached. Your electronic signature could not be checked, so no "
    "intervention could be entered.";

namespace {

// Line break for the message boxes; a refill's intervention comment has it replaced by character
// 0x1e.
const std::string kCrLf = "\r\n";

// The prescriptions the arrays hold: no further than gnRXCount and no
// further than any array the check reads.
size_t PrescriptionsHeld() {
    // The arrays start at 1, so the last usable index of each is size - 1. With gnRXCount 5 and a
    // four-element gaRXStatus, the result is 3; a negative gnRXCount gives 0.
    size_t last = gnRXCount > 0 ? static_cast<size_t>(gnRXCount) : 0;
    for (const auto *a : {&gaRXNumber, &gaRXDrugName, &gaRXDrugIEN, &gaRXStatus, &gaRXIssueDate,
                          &gaRXLastFill})
        last = std::min(last, a->empty() ? 0 : a->size() - 1);
    return last;
}

// Deleted and cancelled prescriptions are skipped by every check; a refill also skips the
// prescription itself and expired ones.
bool PassedOver(const InteractionCheck &check, size_t i) {
    const std::string &status = gaRXStatus[i];
    if (status == "DELETED" || status == "CANCELLED") return true;
    return check.refill && (i == check.own || status == "EXPIRED");
}

std::string ProcessLine(const InteractionCheck &check) {
    // An entry check names the edit (gnRXAction 5) or the add; a refill names action 6 or 8, and
    // any other action gives an empty process line.
    if (!check.refill) return gnRXAction == 5 ? "Process: Editing RX" : "Process: Adding RX";
    if (gnRXAction == 6) return "Process: Refill RX";
    if (gnRXAction == 8) return "Process: Reinstate RX";
    return "";
}

// The nine lines that tell what interacts with what.
std::vector<std::string> InteractionMessage(const std::string &severity, const std::string &drug,
                                            size_t i) {
    // Only severities "1" and "2" add a word to the headline.
    const std::string word =
        severity == "1" ? "CRITICAL " : severity == "2" ? "SIGNIFICANT " : "";
    return {word + "DRUG INTERACTION DETECTED !!",
            "",
            drug + " Interacts with:",
            "",
            "RX No: " + gaRXNumber[i],
            "Drug: " + gaRXDrugName[i],
            "Issued: " + gaRXIssueDate[i],
            "Last Filled: " + gaRXLastFill[i],
            "Status: " + gaRXStatus[i]};
}

// Lines from index `from` on, joined by CRLF with none at the end; from 2 the text starts at
// "<drug> Interacts with:".
std::string Joined(const std::vector<std::string> &lines, size_t from) {
    std::string out;
    for (size_t k = from; k < lines.size(); ++k)
        out += (k > from ? kCrLf : "") + lines[k];
    return out;
}

// Text that is not numeric, or that falls outside the int16_t range, gives 0; "2.9" is truncated
// to 2.
int16_t SeverityNumber(const std::string &severity) {
    if (!rt::IsNumeric(severity)) return 0;
    const double v = rt::Val(severity);
    return std::isfinite(v) && std::fabs(v) < 32768 ? static_cast<int16_t>(v) : 0;
}

void SetStatus(const InteractionCheck &check, const std::string &text) {
    if (check.status) check.status->SetCaption(text);
}

// Opens the intervention window on the interaction with prescription i;
// for a refill it sees the prescription's drug and number, and the entry's
// are given back however it ends. False when the window could not reach
// the server for the signature.
bool Intervene(const InteractionCheck &check, size_t i) {
    // Without the filing's interventions this is a plain window. With them, a signature filed now,
    // or one a later Save finds filed, puts the interacting number into `standing`, so a check run
    // again skips it.
    Interventions *interventions = check.interventions;
    const auto intervene = [&] {
        if (!interventions) return ShowIntervene();
        std::set<std::string> &standing = interventions->standing;
        const bool reached = ShowIntervene(
            interventions->unsettled, [&standing, rx = gaRXNumber[i]] { standing.insert(rx); });
        if (gbDialogOK) standing.insert(gaRXNumber[i]);
        return reached;
    };
    // An entry check already has the drug and entry number the window reads.
    if (!check.refill) return intervene();
    // The destructor puts the entry's drug and number back on every way out of this function.
    struct Restore {
        std::string drug = gsChosenDrugIEN, number = gsRXEntryNumber;
        ~Restore() {
            gsChosenDrugIEN = drug;
            gsRXEntryNumber = number;
        }
    } restore;
    gsChosenDrugIEN = gaRXDrugIEN[check.own];
    gsRXEntryNumber = gaRXNumber[check.own];
    return intervene();
}

// Hands the lead of an unread check to the caller, or says it.
void TellUnread(const InteractionCheck &check, const char *lead) {
    if (check.unread)
        *check.unread = lead;
    else
        ErrMsg(lead);
}

} // namespace

// Only an entry check starts the lists and the comment afresh; a refill check leaves the two lists
// as they were.
bool RunInteractionCheck(const InteractionCheck &check) {
    if (!check.refill) {
        gsInteractingRXNumbers.clear();
        gsInteractionIENs.clear();
        gsInterventionComment.clear();
    }
    // Arrays that could not be read hide every interaction: nothing is filed
    // on their word.
    if (!gbRXArraysLoaded) {
        ErrMsg("The Patient's prescriptions could not be read: the drug interactions cannot be "
               "checked!");
        // A check-only run is allowed to go on; a filing run is stopped and marked as not filed.
        if (check.checkOnly) return true;
        SetStatus(check, "RX not Filed");
        return false;
    }
    const size_t held = PrescriptionsHeld();
    // An element outside 1..held is refused without any message.
    if (check.refill && (check.own < 1 || check.own > held)) return false;
    const std::string drugIEN = check.refill ? gaRXDrugIEN[check.own] : gsChosenDrugIEN;
    const std::string drug = check.refill ? gaRXDrugName[check.own] : gsChosenDrug;

    zor::Screen::SetMousePointer(zor::vbHourglass);
    bool result = true, found = false, unread = false;
    // Without a record set no lookup is made.
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    for (size_t i = 1; file && i <= held; ++i) {
        vantor::IMFile &f = *file;
        f.put_File("DRUG INTERACTION");
        f.put_XRef("SC:INTERACT|ZORSC");
        if (PassedOver(check, i)) continue;
        f.put_Start(drugIEN);
        f.put_Finish(gaRXDrugIEN[i]);
        f.put_Field("Severity", "3");
        // When the open fails but ConnectionOpen still holds, this pair is skipped as having no
        // interaction. A lost connection stops the whole walk.
        if (!OpenRecordSet(f)) {
            // A refused walk finds nothing; a lost connection hides what
            // the rest of the walks would find: nothing is filed on it.
            if (ConnectionOpen()) continue;
            unread = true;
            TellUnread(check, kInteractionsUnreadLead);
            if (!check.checkOnly) {
                result = false;
                SetStatus(check, "RX not Filed");
            }
            break;
        }
        int32_t count = 0;
        f.get_RecordCount(count);
        // No record means these two drugs do not interact.
        if (count == 0) {
            CloseRecordSet(f);
            continue;
        }
        found = true;
        const std::string severity = FieldValue(f, "Severity");
        const std::string ien = FieldValue(f, "IEN");
        const std::vector<std::string> lines = InteractionMessage(severity, drug, i);
        if (!check.refill) {
            // Each number is put in front, so finds of 100 and then 200 read "200,100,".
            gsInteractingRXNumbers = gaRXNumber[i] + "," + gsInteractingRXNumbers;
            gsInteractionIENs = ien + "," + gsInteractionIENs;
        }
        // Each hit overwrites the comment, so it is always the last interaction found: the
        // headline, a blank line, the process line, then the lines from the drug on.
        gsInterventionComment =
            lines[0] + kCrLf + kCrLf + ProcessLine(check) + kCrLf + Joined(lines, 2);
        // A check-only run shows every interaction and asks nothing.
        if (check.checkOnly) {
            InfoMsg(Joined(lines, 0));
            CloseRecordSet(f);
            continue;
        }
        // This interaction was already intervened on during this filing.
        if (check.interventions && check.interventions->standing.count(gaRXNumber[i])) {
            // Intervened on by an earlier Save.
            CloseRecordSet(f);
            continue;
        }
        const std::string question =
            Joined(lines, 0) + kCrLf + kCrLf + std::string(25, ' ') + "CONTINUE ?" + kCrLf;
        // Any answer other than Yes stops the filing at this interaction.
        if (GetYesOrNo(question) != zor::vbYes) {
            result = false;
            SetStatus(check, "RX not Filed");
            CloseRecordSet(f);
            break;
        }
        // The pointer is reset to normal before the modal window opens.
        zor::Screen::SetMousePointer(zor::vbDefault);
        // gbDialogOK is cleared here, so after the window only a filed intervention leaves it set.
        gbDialogOK = kFalse;
        gnInteractionSeverity = SeverityNumber(severity);
        if (check.refill)
            gsInterventionComment = GetReplaceStr(gsInterventionComment, kCrLf, std::string(1, '\x1e'));
        const bool reached = Intervene(check, i);
        // With no filed intervention, filing stops; the signature lead is given only when the
        // window could not reach the server.
        if (!gbDialogOK) {
            // No intervention for want of the server: the save says so.
            if (!reached) TellUnread(check, kSignatureUnreadLead);
            result = false;
            SetStatus(check, "Drug Interaction Failure RX not Filed");
            CloseRecordSet(f);
            break;
        }
        CloseRecordSet(f);
    }
    // This message appears only for an entry check that found nothing, lost no connection and was
    // not stopped.
    if (!found && !unread && result && !check.refill) InfoMsg("No Drug Interactions Found");
    zor::Screen::SetMousePointer(zor::vbDefault);
    return result;
}

bool CheckRefillInteractions(int16_t &n, std::string *unread, Interventions *interventions) {
    InteractionCheck check;
    check.refill = true;
    check.unread = unread;
    check.interventions = interventions;
    // A value of n at or below 0 becomes element 0, which RunInteractionCheck refuses.
    check.own = n > 0 ? static_cast<size_t>(n) : 0;
    return RunInteractionCheck(check);
}

bool ShowIntervene(UnsettledFilings *keep, const std::function<void()> &found) {
    frmIntervene window;
    // Unsettled interventions are kept only when a record is given to keep them in.
    if (keep) window.KeepUnsettledIn(*keep, found);
    window.Show(zor::vbModal);
    return !window.SignatureUnread();
}

} // namespace zorvane
