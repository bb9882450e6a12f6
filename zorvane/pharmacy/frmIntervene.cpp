/*
 * Collects a pharmacist's intervention on a drug interaction and files it as a new "MARVEX
 * INTERVENTION" entry. Form_Load picks the path. When gnInteractionSeverity is 2, the data frame
 * shows at once. Otherwise the window shrinks to the signature frame, and each Enter in txtSig
 * goes through SubmitSignature and CheckElectronicSignature, which either compares with
 * sStoredCode or asks the server. A right code loads the types and grows the window back. Save
 * checks the inputs and then hands FileIntervention's filing to unsettled_, which also finds an
 * earlier filing whose reply was lost. Every way out sets gbDialogOK before Unload.
 */
#include "zorvane/pharmacy/frmIntervene.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorlib/clib.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"
#include "zorvane/pharmacy/interactions.h"
#include "zorvane/pharmacy/rxentry.h"
#include "zorvane/pharmacy/rxrequests.h"
#include "zorvane/startup/startup.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

namespace {

const std::string kLineBreak = "\r\n";
// A one-character separator that replaces each "\r\n" in the comment and the reason before they
// are filed, so each typed line becomes one line of the text field.
const std::string kLineSep(1, '\x1e');

// Overwrites a secret before its memory is given back.
void Wipe(std::string &secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    // The characters are overwritten first, so the cleared string does not keep the secret in its
    // buffer.
    secret.clear();
}

// The window's height for each step.
constexpr int kDataHeight = 4560;
constexpr int kSignatureHeight = 1455;

// Only ASCII lowercase letters change, each lowered by 32: 'q' (113) becomes 'Q' (81). Every other
// key passes as it is.
void Capitals(int &key) {
    if (key >= 'a' && key <= 'z') key -= 32;
}

} // namespace

frmIntervene::frmIntervene() : Form("frmIntervene") {
    SetCaption("Qorvel Zorvane - Drug Interaction Intervention");
    StartUpPosition = zor::StartUpCenterScreen;
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    // The window starts at the data height. Form_Load shrinks it to kSignatureHeight when a
    // signature is asked for, and ShowData restores it.
    Move(0, 0, 6225, kDataHeight);

    // The signature step: the frame alone, its prompt above the code.
    frSig.Move(120, 120, 5895, 1215);
    lblSig.Move(240, 300, 5415, 255);
    txtSig.Move(240, 630, 3255, 315);
    // The code is masked and capped at 20 characters. Typed letters are raised to capitals by the
    // KeyPress handler below.
    txtSig.SetPasswordChar("*");
    txtSig.SetMaxLength(20);
    cmdCancel1.Move(4440, 600, 1215, 375);
    cmdCancel1.SetCancel(true);

    frData.Move(120, 120, 5895, 3855);
    lblType.SetCaption("&Intervention Type:");
    lblType.Move(240, 300, 5415, 255);
    cbType.Move(240, 555, 5415, 315);
    lblReason.SetCaption("&Reason For Intervention:");
    lblReason.Move(240, 1020, 5415, 255);
    txtReason.Move(240, 1275, 5415, 1815);
    txtReason.SetScrollBars(2); // vertical
    cmdOK.Move(1560, 3270, 1215, 375);
    cmdCancel2.Move(3120, 3270, 1215, 375);

    txtSig.KeyPress = [this](int &key) {
        // Enter is swallowed by setting the key to 0, so the text box never takes it, and the
        // typed code is checked at once.
        if (key == 13) {
            key = 0;
            SubmitSignature();
            return;
        }
        Capitals(key);
    };
    // Enter starts a new line; a "^" would cut the line it is filed in.
    txtReason.KeyPress = [](int &key) {
        // These three key codes are dropped by setting them to 0. Every other key is capitalised.
        if (key == '^' || key == 175 || key == 255) {
            key = 0;
            return;
        }
        Capitals(key);
    };
    cmdOK.Click = [this] { Save(); };
    cmdCancel1.Click = [this] { Cancel(); };
    cmdCancel2.Click = [this] { Cancel(); };
}

// The window's path is chosen from the interaction's severity. A significant interaction (2) skips
// the signature, and the data frame shows only to a holder of the "ZORVANE" key. For any other
// severity, the user's stored code is checked first.
void frmIntervene::Form_Load() {
    // What an intervention in doubt may hold is not changed before it is
    // settled.
    unsettled_.Clear();
    unsettled_.LockWhileKept(*this, {&frData, &cmdOK, &cmdCancel2});
    ReadsOfAction reads;
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    if (gnInteractionSeverity == 2) {
        frSig.SetVisible(false);
        frData.SetVisible(UserHasKey("ZORVANE"));
        cmdCancel2.SetCancel(true);
        LoadInterventionTypes();
        return;
    }
    frData.SetVisible(false);
    // The window as high as the signature frame, until the data show.
    Move(Left(), Top(), Width(), kSignatureHeight);
    // The try count and the no-signature flag are reset on each load, so the three-try limit
    // counts only this showing.
    nTries = 0;
    bNoSignature = false;
    const std::optional<bool> hasCode = HasSignatureCode();
    // Not read, the window closes without calling the signature missing.
    if (!hasCode) {
        bNoSignature = bSignatureUnread = true;
    } else if (!*hasCode) {
        ErrMsg("You Have No Electronic Signature Defined!");
        bNoSignature = true;
    }
}

void frmIntervene::Form_Activate() {
    // Form_Load set this flag when there is no code or it could not be read. The window closes as
    // soon as it shows, and reports failure.
    if (bNoSignature) {
        gbDialogOK = kFalse;
        Unload();
        return;
    }
    // Focus goes to the first field of the step that is showing. With neither frame visible,
    // nothing takes it.
    if (gnInteractionSeverity == 2 && frData.Visible()) txtReason.SetFocus();
    else if (frSig.Visible()) txtSig.SetFocus();
}

void frmIntervene::Form_Resize() {
    SyncWindowState(*this);
}

void frmIntervene::Form_Unload(int &) {
    // The typed code and the stored one go with the window.
    txtSig.SetText("");
    // The stored code is also overwritten, not just dropped.
    Wipe(sStoredCode);
}

// The result has three values. It is true when the server offers its own check, with record 1
// equal to "1", or when a stored code was read. It is false when the server was reached but no
// code is stored. It is nullopt when the server could not be reached, and the user has already
// been told so.
std::optional<bool> frmIntervene::HasSignatureCode() {
    // The empty code asks only whether one is stored; a server that offers
    // no such check answers otherwise, and the stored code is read instead.
    Wipe(sStoredCode);
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer("ZOR ESIG CHECK^");
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!read && ServerNotReached()) {
        Unread("your electronic signature");
        return std::nullopt;
    }
    const StatusReply reply = ReadStatusReply(read.value_or(""));
    // The server check is used only when the reply is non-empty and its first record is exactly
    // "1". Anything else falls back to the local comparison.
    bServerCheck = !reply.empty && reply.Record(1) == "1";
    if (bServerCheck) return true;
    sStoredCode = GetSignatureCode();
    // An empty code only means "unread" when the server was not reached. Otherwise it means the
    // user has none.
    if (sStoredCode.empty() && ServerNotReached()) {
        Unread("your electronic signature");
        return std::nullopt;
    }
    return !sStoredCode.empty();
}

std::string frmIntervene::GetSignatureCode() {
    // The server's user number goes through Val and Int, so only its whole-number part is used as
    // the entry to look up.
    const std::string duz = rt::NumberToText(rt::Int(rt::Val(ServerDUZ())));
    std::string code = GetFieldByIEN("NEW PERSON", "20.4", duz);
    if (code == "???") code.clear();
    return code;
}

frmIntervene::SignatureAnswer frmIntervene::CheckElectronicSignature() {
    // The answer starts as Wrong. Any path that sets nothing, such as a missing server object or
    // an unexpected reply, counts as a wrong code.
    SignatureAnswer answer;
    std::string typed = txtSig.Text(), scrambled;
    if (auto server = goServer.Get()) server->EncriptString(typed, 1, scrambled);
    Wipe(typed);
    // The scrambled form never holds "^"; an empty one is never right.
    if (scrambled.empty() || HoldsRequestSeparator(scrambled)) return answer;
    // For the local check, both sides are in scrambled form. An empty stored code never matches.
    if (!bServerCheck) {
        answer.outcome = !sStoredCode.empty() && scrambled == sStoredCode ? SignatureAnswer::Right
                                                                          : SignatureAnswer::Wrong;
        Wipe(scrambled);
        return answer;
    }
    std::string request = "ZOR ESIG CHECK^" + scrambled;
    const StatusReply reply = ReadStatusReply(ExecuteRequest(request));
    Wipe(request);
    Wipe(scrambled);
    // An empty reply is NoAnswer, which is not counted as a try. A non-empty reply that is neither
    // "1" nor a refusal with a reason stays Wrong.
    if (reply.empty) {
        answer.outcome = SignatureAnswer::NoAnswer;
    } else if (reply.Record(1) == "1") {
        answer.outcome = SignatureAnswer::Right;
    } else if (reply.Status() == "-1" && !reply.Record(2).empty()) {
        // The server's own reason (a lock-out after too many wrong codes
        // above all): the typed code was not even compared.
        answer.outcome = SignatureAnswer::Refused;
        answer.text = reply.Record(2);
    }
    return answer;
}

void frmIntervene::SubmitSignature() {
    const SignatureAnswer answer = CheckElectronicSignature();
    switch (answer.outcome) {
    case SignatureAnswer::Right:
        // A right code is counted too. Only the Wrong case tests the limit.
        ++nTries;
        txtSig.SetText("");
        frSig.SetVisible(false);
        LoadInterventionTypes();
        ShowData();
        if (frData.Visible()) txtReason.SetFocus();
        return;
    case SignatureAnswer::Refused:
        // Another try is refused the same way: the window closes.
        ErrMsg(answer.text);
        gbDialogOK = kFalse;
        Unload();
        return;
    case SignatureAnswer::NoAnswer:
        // Not a wrong code: the try is not counted.
        ErrMsg("The Server Did Not Answer The Electronic Signature Check! Please Enter It Again.");
        break;
    case SignatureAnswer::Wrong:
        ++nTries;
        ErrMsg("Electronic Signature Not Correct!");
        // The third wrong code (nTries reaching 3) closes the window with gbDialogOK false.
        // Earlier ones leave the field for another try.
        if (nTries >= 3) {
            gbDialogOK = kFalse;
            Unload();
            return;
        }
        break;
    }
    // The typed code is selected, so the next keystrokes replace it.
    if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(txtSig.hWnd()));
}

void frmIntervene::ShowData() {
    // The window grows back from the signature height before the data frame, which sits below, is
    // shown.
    Move(Left(), Top(), Width(), kDataHeight);
    frData.SetVisible(UserHasKey("ZORVANE"));
    cmdCancel2.SetCancel(true);
}

// Reads every type name through the "B" cross-reference, up to 32000 per batch, following GetMore
// until IsMore is false. The combo is refilled only after the file opens, and each item's data
// holds the entry number. The preferred type for the severity is then selected if present.
void frmIntervene::LoadInterventionTypes() {
    bTypesUnread = false;
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return;
    vantor::IMFile &f = *file;
    f.put_File("MARVEX INTERVENTION TYPE");
    f.put_XRef("B");
    f.put_Max(32000);
    f.put_Field("Type", ".01");
    if (!OpenRecordSet(f)) {
        // The types shown stay: an empty list is not "no types".
        bTypesUnread = ServerNotReached(f);
        if (bTypesUnread) Unread("the intervention types");
        return;
    }
    // The list is cleared only once the read has started, so a failed open keeps the types shown
    // before.
    cbType.Clear();
    while (true) {
        for (int16_t eof = 0; f.get_EOF(eof), !eof; f.MoveNext()) {
            const std::string type = FieldValue(f, "Type");
            int16_t at = -1;
            if (auto lib = goLib.Get()) lib->InCombo(static_cast<int32_t>(cbType.hWnd()), type, at);
            // A name already in the combo is skipped, so duplicates in the file show once.
            if (at != -1) continue; // the first entry of a name is kept
            cbType.AddItem(type);
            const double ien = rt::Val(FieldValue(f, "IEN"));
            // A non-numeric number (Val giving a non-finite value) is stored as 0.
            cbType.SetItemData(cbType.NewIndex(), std::isfinite(ien) ? static_cast<long>(ien) : 0);
        }
        int16_t more = 0, got = 0;
        f.get_IsMore(more);
        if (!more) break;
        f.GetMore(got);
        // A GetMore that returns nothing ends the read with the types got so far. bTypesUnread is
        // set only when the server was not reached.
        if (!got) {
            bTypesUnread = ServerNotReached(f);
            if (bTypesUnread) Unread("the rest of the intervention types");
            break;
        }
    }
    CloseRecordSet(f);
    const std::string preferred = gnInteractionSeverity == 2   ? "SIGNIFICANT DRUG INTERACTION"
                                  : gnInteractionSeverity == 1 ? "CRITICAL DRUG INTERACTION"
                                                               : "";
    // Nothing is chosen when the severity has no preferred name or it is not in the list. Save
    // then asks for a type.
    cbType.SetListIndex(-1);
    for (int i = 0; !preferred.empty() && i < cbType.ListCount(); ++i)
        if (cbType.List(i) == preferred) {
            cbType.SetListIndex(i);
            break;
        }
}

namespace {

const char *const kInterventionPart = "the intervention";
const char *const kTypesUnreadLead =
    "The server could not be reached. The intervention types could not be read.";

// Builds the "not saved" message for the single intervention part, with the state it was left in.
void TellInterventionNotFiled(const std::string &lead, Landing landing) {
    SaveParts parts;
    parts.Add(kInterventionPart, landing);
    ErrMsg(UnfinishedSaveMessage(lead, parts));
}

} // namespace

void frmIntervene::Save() {
    // Types that could not be read are read again before one is asked for:
    // the user is not told to choose from a list the server never gave.
    if (cbType.ListIndex() < 0 && bTypesUnread) {
        LoadInterventionTypes();
        if (bTypesUnread) {
            TellInterventionNotFiled(kTypesUnreadLead, Landing::NotFiled);
            return;
        }
    }
    if (cbType.ListIndex() < 0) {
        ErrMsg("No Intervention Type Chosen!");
        cbType.SetFocus();
        return;
    }
    if (txtReason.Text().empty()) {
        ErrMsg("No Reason Entered!");
        txtReason.SetFocus();
        return;
    }
    // The key filter stops a typed "^". This check covers any text that still holds one.
    if (txtReason.Text().find('^') != std::string::npos) {
        ErrMsg("The Reason May Not Hold A \"^\"!");
        txtReason.SetFocus();
        return;
    }
    // gbDialogOK is set before filing and set back to false below if the filing does not stand.
    gbDialogOK = kTrue;
    if (FileIntervention()) {
        Unload();
        return;
    }
    // The type and the reason stay for Save again; Cancel gives up.
    gbDialogOK = kFalse;
}

// Asks for the entries numbered after `last`, screened to the patient when it is a whole entry
// number. It returns Filed on the first entry that matches the date (internal form), patient, drug
// and prescription number, Unknown when the query fails, and NotFiled otherwise.
Landing frmIntervene::InterventionOnServer(const std::string &last, const std::string &today,
                                           const std::string &patient, const std::string &drug,
                                           const std::string &number) {
    EntryQuery query;
    query.file = "MARVEX INTERVENTION";
    query.fields = {{"DATE", ".01"}, {"PATIENT", ".02"}, {"DRUG", ".05"}, {"RXNO", ".15"}};
    if (IsWholeEntryNumber(patient)) query.screen = "WEXV(WEXFILE,.02)=" + patient;
    const auto records = EntriesAfter(query, last);
    if (!records) return Landing::Unknown;
    for (const EntryValues &r : *records)
        if (InternalOf(r, "DATE") == today && r.at("PATIENT-P") == patient && r.at("DRUG-P") == drug &&
            r.at("RXNO") == number)
            return Landing::Filed;
    return Landing::NotFiled;
}

bool frmIntervene::FileIntervention() {
    const std::string today = VADT(rt::Format(rt::Date(), "mm/dd/yyyy"));
    // An intervention whose filing was not settled is looked for first: it
    // is never filed twice.
    const std::string reason = txtReason.Text();
    // A false BeginSave stops the save with nothing sent. unsettled_ is left to explain why.
    if (!unsettled_.BeginSave({kInterventionPart})) return false;
    // The entry whose reply was lost was found on the server, so the save counts as done without
    // filing again.
    if (unsettled_.TakeFound(kInterventionPart, reason)) return true;
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        TellInterventionNotFiled("Unable To Create File Object!", Landing::NotFiled);
        return false;
    }
    vantor::IMFile &f = *file;
    f.put_File("MARVEX INTERVENTION");
    f.put_Max(2);
    SetFields(f, {{"Intervention Date", ".01"},
                  {"Patient", ".02"},
                  {"Provider", ".03"},
                  {"Pharmacist", ".04"},
                  {"Drug", ".05"},
                  {"Instituted By", ".06"},
                  {"Intervention Type", ".07"},
                  {"Package", ".14"},
                  {"RX No", ".15"},
                  {"Division", ".16"},
                  {"Comment", "1100!.01"},
                  {"Reason", "1300!.01"}});
    if (!OpenRecordSet(f)) {
        TellInterventionNotFiled(FileNotOpen("MARVEX INTERVENTION", true), Landing::NotFiled);
        return false;
    }
    const std::string duz = ServerDUZ();
    f.AddNew();
    f.put_Value("Intervention Date", "", today);
    f.put_Value("Patient", "", gsPatientIEN);
    f.put_Value("Provider", "", duz);
    f.put_Value("Pharmacist", "", duz);
    f.put_Value("Drug", "", gsChosenDrugIEN);
    f.put_Value("Instituted By", "", "2");
    // The chosen combo item's data is the type's entry number stored by LoadInterventionTypes.
    f.put_Value("Intervention Type", "", std::to_string(cbType.ItemData(cbType.ListIndex())));
    f.put_Value("Package", "", "0");
    f.put_Value("RX No", "", gsRXEntryNumber);
    f.put_Value("Division", "", gsOutpatientSiteIEN);
    // The texts' lines go into the same new record ("+1") as the fields.
    f.put_Value("Comment", "+1", GetReplaceStr(gsInterventionComment, kLineBreak, kLineSep));
    f.put_Value("Reason", "+1", GetReplaceStr(reason, kLineBreak, kLineSep));
    std::string error;
    gsLastError.clear();
    // unsettled_ gets the part name, the reason that identifies it, the last entry number before
    // filing, the filing call itself, and the lookup that settles an unknown outcome by searching
    // after that number. The lookup captures copies of the date and the globals, so it still holds
    // if it runs later.
    const Landing landing = unsettled_.File({
        kInterventionPart, reason,
        // The entry the filing adds is numbered above the last one now.
        [] { return LastEntryOf("MARVEX INTERVENTION"); },
        [&] { return UpdateLanding(f, error); },
        [today, patient = gsPatientIEN, drug = gsChosenDrugIEN, number = gsRXEntryNumber](const std::string &last) {
            return InterventionOnServer(last, today, patient, drug, number);
        },
        nullptr});
    CloseRecordSet(f);
    if (landing == Landing::Filed) return true;
    // The message is picked in this order: an error raised before sending; a server error on a
    // plain not-filed; otherwise the connection-lost lead with whatever landing was reached.
    if (!gsLastError.empty())
        // Nothing was sent.
        TellInterventionNotFiled(gsLastError, Landing::NotFiled);
    else if (landing == Landing::NotFiled && !error.empty() && !NoReplyError(error))
        TellInterventionNotFiled(error, landing);
    else
        TellInterventionNotFiled(kConnectionLostLead, landing);
    gsLastError.clear();
    return false;
}

void frmIntervene::KeepUnsettledIn(UnsettledFilings &record, const std::function<void()> &found) {
    // Hands the unsettled intervention on to the owner's record when this window closes. `found`
    // runs once it is found there.
    unsettled_.PassOnClose(record, found);
}

void frmIntervene::Cancel() {
    // Cancel always reports failure, even after a right signature.
    gbDialogOK = kFalse;
    Unload();
}

} // namespace zorvane
