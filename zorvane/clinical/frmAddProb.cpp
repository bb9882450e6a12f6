/*
 * Sets up the problem window for a problem whose diagnosis is unknown, building on ProblemWindow
 * with a pair of diagnosis options. In add mode only the uncoded option is shown. In edit mode the
 * chosen problem's diagnosis is shown, and its description is read from the ICD DIAGNOSIS file
 * when its entry is a positive number. DiagnosisPiece decides which diagnosis value a filing
 * sends.
 */
#include "zorvane/clinical/frmAddProb.h"

#include "vantor/imfile.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/startup_globals.h"

#include <cmath>
#include <cstdio>

namespace zorvane {

namespace {
// This value is sent as the diagnosis whenever the problem is new or the uncoded option is chosen.
constexpr const char *kUncodedDiagnosis = "90048";
}

void ShowAddProb() {
    frmAddProb window;
    window.Show(zor::vbModal);
}

frmAddProb::frmAddProb() : ProblemWindow("frmAddProb") {
    SetCaption("Qorvel Zorvane - Add Problem With Unknown Diagnosis");
    Move(0, 0, 9720, 4410);
    PlaceEntries();
    frDiagnosis.Move(120, 1020, 3000, 1200);
    rbDiag.Add(0, frDiagnosis, "&DX:").Move(120, 330, 2760, 255);
    rbDiag.Add(1, frDiagnosis, "&Uncoded Diagnosis (.9999)").Move(120, 720, 2760, 255);
    frClass.Move(3240, 1020, 2160, 1200);
    frStatus.Move(5520, 1020, 1440, 1200);
    frOnset.Move(7080, 1020, 2295, 1200);
    txtOnset.Move(120, 480, 2055, 315);
    frNarrative.Move(120, 2340, 9255, 1080);
    txtNarrative.Move(120, 270, 9015, 690);
    panProbStatus.Move(120, 3540, 9255, 315);
    cmdClear.SetCaption("Cl&ear");
    cmdOK.Move(6840, 3960, 1215, 375);
    cmdClear.Move(8160, 3960, 1215, 375);
    cmdClear.Click = [this] { Clear(); };
}

void frmAddProb::LoadDiagnosis(bool edit) {
    if (!edit) {
        SetCaption("Qorvel Zorvane - Add Problem With Unknown Diagnosis");
        rbDiag[1].SetValue(true);
        rbDiag[0].SetVisible(false);
        return;
    }
    SetCaption("Qorvel Zorvane - Edit Problem With Unknown Diagnosis");
    // Pieces 3 and 11 of the chosen problem give the diagnosis and its entry. The description is
    // cleared first, so a failed read shows no text instead of an earlier one.
    sDiagnosis = GetPiece(gsSelectedProblemRecord, "^", 3);
    sDiagnosisIEN = GetPiece(gsSelectedProblemRecord, "^", 11);
    sDescription.clear();
    // An entry that does not read as a positive number, an empty one included, skips the lookup.
    if (std::atof(sDiagnosisIEN.c_str()) > 0) ReadDescription();
    rbDiag[0].SetVisible(true);
    // Only the part of the diagnosis before its first ';' is shown.
    rbDiag[0].SetCaption("DX:  " + GetPiece(sDiagnosis, ";", 1));
    rbDiag[0].SetValue(true);
    if (!sDescription.empty()) panProbStatus.SetCaption("DX: " + sDescription);
}

void frmAddProb::ReadDescription() {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        ErrMsg("Unable To Create File Object!\r\nNo ICD Diagnosis Parameters Obtained!");
        return;
    }
    // The entry as plain decimal text, whatever form the record held.
    char ien[32];
    // For example, "0012.50" is sent as "12.5".
    std::snprintf(ien, sizeof ien, "%.15g", std::atof(sDiagnosisIEN.c_str()));
    file->put_File("ICD DIAGNOSIS");
    file->put_IEN(ien);
    file->put_Field("Name", ".01");
    file->put_Field("Diagnosis", "10");
    int16_t opened = 0;
    file->OpenFile(opened);
    // If the file did not open, the description stays empty. Only when the server could not be
    // reached is the description recorded as unread.
    if (opened != 0) {
        sDescription = FieldValue(*file, "Diagnosis", "0");
        int16_t closed = 0;
        file->CloseFile(closed);
    } else if (ServerNotReached(*file)) {
        Unread("the description of diagnosis " + GetPiece(sDiagnosis, ";", 1));
    }
}

void frmAddProb::Form_Activate() {
    txtOnset.SetFocus();
}

std::string frmAddProb::DiagnosisPiece(bool edit) const {
    // An edit sends the problem's own entry only while the "DX:" option stays chosen.
    if (!edit || rbDiag[1].Value()) return kUncodedDiagnosis;
    return sDiagnosisIEN;
}

// In add mode the "DX:" option is hidden, so the uncoded one stays the
// selected option a user can see.
void frmAddProb::ResetAfterAdd() {
    rbDiag[gnOptionMode == 0 ? 1 : 0].SetValue(true);
    txtOnset.SetFocus();
}

void frmAddProb::Clear() {
    // The diagnosis option is chosen by the mode just as in ResetAfterAdd, so Clear never leaves
    // the hidden option selected in add mode.
    SelectDefaults();
    rbDiag[gnOptionMode == 0 ? 1 : 0].SetValue(true);
    txtOnset.SetText("");
    txtNarrative.SetText("");
    txtNarrative.SetFocus();
}

} // namespace zorvane
