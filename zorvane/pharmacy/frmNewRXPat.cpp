#include "zorvane/pharmacy/frmNewRXPat.h"

#include "platform/forms/environment.h"
#include "vantor/imfile.h"
#include "zorvane/chart/medications.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/pharmacy/rxentry.h"

namespace zorvane {

frmNewRXPat::frmNewRXPat() : Form("frmNewRXPat") {
    SetCaption("New Pharmacy Patient Data");
    StartUpPosition = zor::StartUpCenterScreen;
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    Move(0, 0, 5940, 3600);
    struct Place {
        zor::Label *label;
        const char *tip;
        int left, top, width;
    };
    const Place banner[] = {
        {&lblName, "Patient's Full Name", 120, 120, 4215},
        {&lblSex, "Sex", 4395, 120, 495},
        {&lblSSN, "Social Security Number", 120, 390, 1215},
        {&lblChartNo, "Chart Number", 1395, 390, 1095},
        {&lblDOB, "Date of Birth", 2550, 390, 1095},
        {&lblAge, "Age", 3705, 390, 630},
    };
    for (const Place &p : banner) {
        p.label->Move(p.left, p.top, p.width, 255);
        p.label->SetToolTipText(p.tip);
        p.label->SetBackColor(zor::RGB(255, 255, 192));
    }
    frCap.Move(120, 780, 2175, 915);
    optCap.Add(0, frCap, "&1. Safety").Move(180, 270, 1815, 255);
    optCap.Add(1, frCap, "&2. Non-Safety").Move(180, 570, 1815, 255);
    lblPatStatus.SetCaption("Patient &Status");
    lblPatStatus.Move(2520, 810, 3135, 255);
    cbStatus.Move(2520, 1080, 3135, 315);
    lblNarrative.SetCaption("&Narrative");
    lblNarrative.Move(120, 1800, 2000, 255);
    txtNarrative.Move(120, 2055, 5535, 555);
    txtNarrative.SetMaxLength(80);
    cmdContinue.Move(1560, 2760, 1215, 375);
    cmdCancel.Move(3000, 2760, 1215, 375);
    cmdCancel.SetCancel(true);

    for (int i = 0; i <= 1; ++i)
        optCap[i].Click = [this, i] { nCap = static_cast<int16_t>(i); };
    txtNarrative.KeyPress = [](int &key) {
        // The narrative travels in one field: no separators, no line breaks.
        if (IsRefusedKey(key)) {
            key = 0;
            return;
        }
        if (key >= 'a' && key <= 'z') key -= 32;
    };
    cmdContinue.Click = [this] { Continue(); };
    cmdCancel.Click = [this] {
        gbDialogOK = kFalse;
        Unload();
    };
}

void frmNewRXPat::Form_Load() {
    // No list of the chart shows the pharmacy record (its Meds tab lists
    // visit medications): a record in doubt names no place in the chart.
    unsettled_.Clear();
    // What a record in doubt may hold is not changed before it is settled.
    unsettled_.LockWhileKept(*this, {&cmdContinue, &cmdCancel});
    SetFormWindowState(*this);
    ShowPatientBanner(*this);
    optCap[0].SetValue(true);
    nCap = 0;
    LoadPatientStatusesIfNeeded();
    if (gaRXPatientStatusList.empty() && ServerNotReached()) Unread("the patient statuses");
    ListStatuses();
}

void frmNewRXPat::ListStatuses() {
    cbStatus.Clear();
    // A list never loaded, or a site without statuses, offers none.
    const bool none = gaRXPatientStatusList.empty() ||
                      (gaRXPatientStatusList.size() == 1 && gaRXPatientStatusList[0].empty());
    if (none) return;
    for (const std::string &entry : gaRXPatientStatusList) {
        const std::string name = GetPiece(entry, "^", 1);
        cbStatus.AddItem(name);
        if (name == gsDefaultPatientStatus && cbStatus.ListIndex() < 0)
            cbStatus.SetListIndex(cbStatus.ListCount() - 1);
    }
}

void frmNewRXPat::Form_Activate() {
    txtNarrative.SetFocus();
}

namespace {

const char *const kPharmacyRecordPart = "the patient's pharmacy record";

// Whether the patient's pharmacy record stands on the server: its entry
// number is the patient's.
Landing PharmacyRecordOnServer(const std::string &patient) {
    EntryQuery query;
    query.file = "PHARMACY PATIENT";
    query.ien = patient;
    query.fields = {{"PATIENT", ".01"}};
    return AnyEntry(query, [](const EntryValues &) { return true; });
}

void TellRecordNotFiled(const std::string &lead, Landing landing) {
    SaveParts parts;
    parts.Add(kPharmacyRecordPart, landing);
    ErrMsg(UnfinishedSaveMessage(lead, parts));
}

} // namespace

void frmNewRXPat::Continue() {
    if (HoldsRequestSeparator(txtNarrative.Text())) {
        ErrMsg("The Narrative Holds A Character That Cannot Be Sent (^, ~ Or A Control "
               "Character)!");
        txtNarrative.SetFocus();
        return;
    }
    // A record whose filing's reply was lost is looked for first.
    const std::string narrative = txtNarrative.Text();
    if (!unsettled_.BeginSave({kPharmacyRecordPart})) return;
    if (unsettled_.TakeFound(kPharmacyRecordPart, narrative)) {
        RecordFiled();
        return;
    }
    // Statuses not read when the dialog opened are read now: the record is
    // not filed without the site's default status for want of them.
    if (gaRXPatientStatusList.empty()) {
        LoadPatientStatusesIfNeeded();
        if (gaRXPatientStatusList.empty() && ServerNotReached()) {
            TellRecordNotFiled(
                "The server could not be reached. The patient statuses could not be read.",
                Landing::NotFiled);
            return;
        }
        ListStatuses();
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        TellRecordNotFiled(FileObjectFailed("PHARMACY PATIENT", true), Landing::NotFiled);
        return;
    }
    vantor::IMFile &f = *file;
    f.put_File("PHARMACY PATIENT");
    f.put_Max(2);
    f.put_Field("Patient IEN", ".01");
    f.put_Field("CAP", ".02");
    f.put_Field("Narrative", "1");
    f.put_Field("Patient Status", "3");
    int16_t opened = 0;
    f.OpenFile(opened);
    if (!opened) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        TellRecordNotFiled(NotOpenLead(f, "the patient's pharmacy record",
                                       "Unable To Open PHARMACY PATIENT File!"),
                           Landing::NotFiled);
        return;
    }
    f.CreateNew(gsPatientIEN);
    f.put_Value("Patient IEN", "0", gsPatientIEN);
    f.put_Value("CAP", "0", nCap == 1 ? "1" : "0");
    if (!narrative.empty()) f.put_Value("Narrative", "0", narrative);
    const int status = cbStatus.ListIndex();
    if (status >= 0 && static_cast<size_t>(status) < gaRXPatientStatusList.size())
        f.put_Value("Patient Status", "0",
                    GetPiece(gaRXPatientStatusList[static_cast<size_t>(status)], "^", 5));
    std::string error;
    // The record takes the patient's number: it is looked for by it.
    const Landing landing = unsettled_.File({kPharmacyRecordPart, narrative, nullptr,
                                             [&] { return UpdateLanding(f, error); },
                                             [patient = gsPatientIEN](const std::string &) { return PharmacyRecordOnServer(patient); },
                                             nullptr});
    int16_t closed = 0;
    f.CloseFile(closed);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (landing == Landing::Filed) {
        RecordFiled();
        return;
    }
    // The server's refusal, or what became of a lost reply, is shown; the
    // dialog stays for another try.
    TellRecordNotFiled(landing == Landing::NotFiled && !error.empty() && !NoReplyError(error) ? error
                                                                                              : kConnectionLostLead,
                       landing);
}

void frmNewRXPat::RecordFiled() {
    gbPharmacyPatient = kTrue;
    gbDialogOK = kTrue;
    Unload();
}

void ShowNewRXPat() {
    frmNewRXPat window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
