#include "zorvane/pharmacy/frmIntervene.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorlib/clib.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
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
const std::string kLineSep(1, '\x1e');

// Overwrites a secret before its memory is given back.
void Wipe(std::string &secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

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
    Move(0, 0, 6225, 4560);

    frSig.Move(120, 120, 5895, 975);
    txtSig.Move(240, 390, 3255, 315);
    txtSig.SetPasswordChar("*");
    txtSig.SetMaxLength(20);
    cmdCancel1.Move(4440, 360, 1215, 375);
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
        if (key == 13) {
            key = 0;
            SubmitSignature();
            return;
        }
        Capitals(key);
    };
    // Enter starts a new line; a "^" would cut the line it is filed in.
    txtReason.KeyPress = [](int &key) {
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

void frmIntervene::Form_Load() {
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
    nTries = 0;
    bNoSignature = false;
    if (!HasSignatureCode()) {
        ErrMsg("You Have No Electronic Signature Defined!");
        bNoSignature = true;
    }
}

void frmIntervene::Form_Activate() {
    if (bNoSignature) {
        gbDialogOK = kFalse;
        Unload();
        return;
    }
    if (gnInteractionSeverity == 2 && frData.Visible()) txtReason.SetFocus();
    else if (frSig.Visible()) txtSig.SetFocus();
}

void frmIntervene::Form_Resize() {
    SyncWindowState(*this);
}

void frmIntervene::Form_Unload(int &) {
    // The typed code and the stored one go with the window.
    txtSig.SetText("");
    Wipe(sStoredCode);
}

bool frmIntervene::HasSignatureCode() {
    // The empty code asks only whether one is stored; a server that offers
    // no such check answers otherwise, and the stored code is read instead.
    Wipe(sStoredCode);
    const StatusReply reply = ReadStatusReply(ExecuteRequest("ZOR ESIG CHECK^"));
    bServerCheck = !reply.empty && reply.Record(1) == "1";
    if (bServerCheck) return true;
    sStoredCode = GetSignatureCode();
    return !sStoredCode.empty();
}

std::string frmIntervene::GetSignatureCode() {
    const std::string duz = rt::NumberToText(rt::Int(rt::Val(ServerDUZ())));
    std::string code = GetFieldByIEN("NEW PERSON", "20.4", duz);
    if (code == "???") code.clear();
    return code;
}

bool frmIntervene::CheckElectronicSignature() {
    std::string typed = txtSig.Text(), scrambled;
    if (auto server = goServer.Get()) server->EncriptString(typed, 1, scrambled);
    Wipe(typed);
    // The scrambled form never holds "^"; an empty one is never right.
    if (scrambled.empty() || HoldsRequestSeparator(scrambled)) return false;
    if (!bServerCheck) {
        const bool equal = !sStoredCode.empty() && scrambled == sStoredCode;
        Wipe(scrambled);
        return equal;
    }
    std::string request = "ZOR ESIG CHECK^" + scrambled;
    const StatusReply reply = ReadStatusReply(ExecuteRequest(request));
    Wipe(request);
    Wipe(scrambled);
    return !reply.empty && reply.Record(1) == "1";
}

void frmIntervene::SubmitSignature() {
    ++nTries;
    if (CheckElectronicSignature()) {
        txtSig.SetText("");
        frSig.SetVisible(false);
        LoadInterventionTypes();
        ShowData();
        if (frData.Visible()) txtReason.SetFocus();
        return;
    }
    ErrMsg("Electronic Signature Not Correct!");
    if (nTries >= 3) {
        gbDialogOK = kFalse;
        Unload();
        return;
    }
    if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(txtSig.hWnd()));
}

void frmIntervene::ShowData() {
    frData.SetVisible(UserHasKey("ZORVANE"));
    cmdCancel2.SetCancel(true);
}

void frmIntervene::LoadInterventionTypes() {
    cbType.Clear();
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return;
    vantor::IMFile &f = *file;
    f.put_File("MARVEX INTERVENTION TYPE");
    f.put_XRef("B");
    f.put_Max(32000);
    f.put_Field("Type", ".01");
    if (!OpenRecordSet(f)) return;
    while (true) {
        for (int16_t eof = 0; f.get_EOF(eof), !eof; f.MoveNext()) {
            const std::string type = FieldValue(f, "Type");
            int16_t at = -1;
            if (auto lib = goLib.Get()) lib->InCombo(static_cast<int32_t>(cbType.hWnd()), type, at);
            if (at != -1) continue; // the first entry of a name is kept
            cbType.AddItem(type);
            const double ien = rt::Val(FieldValue(f, "IEN"));
            cbType.SetItemData(cbType.NewIndex(), std::isfinite(ien) ? static_cast<long>(ien) : 0);
        }
        int16_t more = 0, got = 0;
        f.get_IsMore(more);
        if (!more) break;
        f.GetMore(got);
        if (!got) break;
    }
    CloseRecordSet(f);
    const std::string preferred = gnInteractionSeverity == 2   ? "SIGNIFICANT DRUG INTERACTION"
                                  : gnInteractionSeverity == 1 ? "CRITICAL DRUG INTERACTION"
                                                               : "";
    cbType.SetListIndex(-1);
    for (int i = 0; !preferred.empty() && i < cbType.ListCount(); ++i)
        if (cbType.List(i) == preferred) {
            cbType.SetListIndex(i);
            break;
        }
}

void frmIntervene::Save() {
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
    if (txtReason.Text().find('^') != std::string::npos) {
        ErrMsg("The Reason May Not Hold A \"^\"!");
        txtReason.SetFocus();
        return;
    }
    gbDialogOK = kTrue;
    FileIntervention();
    Unload();
}

void frmIntervene::FileIntervention() {
    const std::string today = VADT(rt::Format(rt::Date(), "mm/dd/yyyy"));
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        ErrMsg("Unable To Create File Object!");
        gbDialogOK = kFalse;
        return;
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
        gbDialogOK = kFalse;
        return;
    }
    const std::string duz = ServerDUZ();
    f.AddNew();
    f.put_Value("Intervention Date", "", today);
    f.put_Value("Patient", "", gsPatientIEN);
    f.put_Value("Provider", "", duz);
    f.put_Value("Pharmacist", "", duz);
    f.put_Value("Drug", "", gsChosenDrugIEN);
    f.put_Value("Instituted By", "", "2");
    f.put_Value("Intervention Type", "", std::to_string(cbType.ItemData(cbType.ListIndex())));
    f.put_Value("Package", "", "0");
    f.put_Value("RX No", "", gsRXEntryNumber);
    f.put_Value("Division", "", gsOutpatientSiteIEN);
    // The texts' lines go into the same new record ("+1") as the fields.
    f.put_Value("Comment", "+1", GetReplaceStr(gsInterventionComment, kLineBreak, kLineSep));
    f.put_Value("Reason", "+1", GetReplaceStr(txtReason.Text(), kLineBreak, kLineSep));
    f.Update();
    std::string error;
    f.get_LastError(error);
    if (!error.empty()) {
        ErrMsg(error);
        gbDialogOK = kFalse;
    }
    CloseRecordSet(f);
}

void frmIntervene::Cancel() {
    gbDialogOK = kFalse;
    Unload();
}

} // namespace zorvane
