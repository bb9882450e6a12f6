// The suicide form's checks, its filing in one update followed by the
// removals, the chart's suicide lists brought up to date, and the question
// before the window closes unsaved.
#include "zorvane/behavioral/frmSuicide.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"

namespace zorvane {

// File-local names live in their own namespace: the unity build joins files.
namespace suicide_save {

constexpr const char *kUpdateFailed = "Suicide File Update Failed - ";

bool IsChecked(const zor::CheckBox &box) { return box.Value() == zor::vbChecked; }

std::string TodayInternal() { return VADT(rt::Format(rt::Date(), "mm/dd/yyyy")); }

} // namespace suicide_save

bool frmSuicide::ValidateSuicideForm() {
    const std::string caption = lblPrompt[7].Caption();
    auto fail = [this] {
        if (txtDate.Visible() && txtDate.Enabled()) txtDate.SetFocus();
        return false;
    };
    const std::string text = txtDate.Text();
    if (!RequireValue(caption, text)) return fail();
    std::string internal;
    if (!CheckDate(caption, text, internal)) return fail();
    if (CheckDateOrder(caption, internal, "Today", suicide_save::TodayInternal(), true, false)) return fail();
    sDateOfAct = internal;
    return true;
}

std::string frmSuicide::CaseNumber(const std::string &internalDate) const {
    // The internal date is YYYMMDD with the years counted from 1700.
    const std::string day = GetPiece(internalDate, ".", 1);
    std::string date;
    if (day.size() == 7) {
        const int year = int(rt::Val(day.substr(0, 3))) + 1700;
        date = day.substr(3, 2) + day.substr(5, 2) + std::to_string(year);
    }
    std::string patient = sPatientIEN;
    if (patient.size() < 10) patient.insert(0, 10 - patient.size(), '0');
    return sFacilityCode + date + patient;
}

bool frmSuicide::SaveSuicideForm(bool unloadAfter) {
    if (!oSuicideFile) return false;
    try {
        return FileSuicideForm(unloadAfter);
    } catch (const std::exception &e) {
        ShowSaveError(e.what());
        return false;
    }
}

bool frmSuicide::FileSuicideForm(bool unloadAfter) {
    using suicide_save::IsChecked;
    if (!ValidateSuicideForm()) return false;
    vantor::IMFile &file = *oSuicideFile;
    // Removals first: a failed one stops the save before anything else is
    // filed, so that the window can stay for another attempt.
    if (gbEditMode && !FileRemovals()) return false;

    // One counter numbers every new entry of this update.
    int16_t counter = 0;
    std::string recordIENS;
    file.CancelUpdate();
    if (gbEditMode) {
        file.Edit();
        recordIENS = FieldValue(file, "IEN");
    } else {
        recordIENS = NewEntryIENS(counter, "");
        file.AddNew();
        file.put_Value("PATIENT", "0", sPatientIEN);
        file.put_Value("DATE CREATED", "0", suicide_save::TodayInternal());
    }

    auto code = [this](zor::ComboBox &combo, const char *alias) {
        return TranslateCode(FieldDef(alias), combo.Text(), false);
    };
    auto put = [&file](const char *alias, const std::string &value) { file.put_Value(alias, "0", value); };
    put("CASE NBR", CaseNumber(sDateOfAct));
    put("LOCAL CASE NBR", NullToAt(txtCaseNbr.Text()));
    put("PROVIDER", NullToAt(sCfrmPrimaryProvider_IEN));
    put("EMPLOYED", code(cmbEmployed, "EMPLOYED"));
    put("DATE OF ACT", sDateOfAct);
    put("ACT COMMUNITY", NullToAt(sCommunityIEN));
    put("RELATIONSHIP STATUS", code(cboRelationship, "RELATIONSHIP STATUS"));
    put("EDUCATION", code(cboEducation, "EDUCATION"));
    put("HIGHEST GRADE COMPLETED", NullToAt(txtEducation.Text()));
    put("ACT", cboAct.ListIndex() >= 0 ? code(cboAct, "ACT") : "");
    put("PREVIOUS ATTEMPTS", code(cboPreviousAttempts, "PREVIOUS ATTEMPTS"));
    put("LOCATION OF ACT", code(cboActLocation, "LOCATION OF ACT"));
    put("sLethality", cbolLethality.ListIndex() >= 0 ? code(cbolLethality, "sLethality") : "@");
    put("sDisposition", sDispositionIEN);
    put("sActLocOther", NullToAt(txtActLocation.Text()));
    // The boxes put their code when clicked; a new form's record set takes
    // values only once it is adding, so the checked box's code goes again.
    for (int i = 1; i <= 3; ++i)
        if (IsChecked(chkSubstance[i])) put("sSubstanceUse", std::string(1, "12U"[i - 1]));

    // Methods.
    for (int i = 1; i <= 9; ++i) {
        if (!IsChecked(chkMethod[i])) continue;
        const std::string state = aMethodState[size_t(i)][0];
        const std::string storedIENS = GetPiece(aMethodState[size_t(i)][1], "^", 1);
        if (state == "1") {
            // A stored "Other:" keeps its entry; a changed text is filed.
            if (i == 8 && txtMethodOther.Text() != sMethodOther)
                VisibleTextBoxToLines(file, "sMethodIfOther", storedIENS, txtMethodOther);
            continue;
        }
        const std::string methodIENS = state == "2" ? storedIENS : NewEntryIENS(counter, recordIENS);
        file.put_Value("sMethod", methodIENS, std::to_string(i));
        if (i == 7) {
            for (int k = 1; k <= nOverdoseCount; ++k) {
                const std::string &row = aOverdoseRows[size_t(k)];
                const std::string action = GetPiece(row, "^", 4);
                if (action != "E" && action != "A") continue;
                const std::string iens =
                    action == "A" ? NewEntryIENS(counter, methodIENS) : GetPiece(row, "^", 1);
                file.put_Value("sMethodOverdosed", iens, GetPiece(row, "^", 2));
                file.put_Value("sMethodOverdosedText", iens, GetPiece(row, "^", 5));
            }
        }
        if (i == 8) VisibleTextBoxToLines(file, "sMethodIfOther", methodIENS, txtMethodOther);
    }

    // Substances.
    if (IsChecked(chkSubstance[2])) {
        for (int k = 1; k <= nSubstanceCount; ++k) {
            const std::string &row = aSubstanceRows[size_t(k)];
            const std::string action = GetPiece(row, "^", 4);
            if (action != "E" && action != "A") continue;
            const std::string iens = action == "A" ? NewEntryIENS(counter, recordIENS) : GetPiece(row, "^", 1);
            file.put_Value("sDrugsAbused", iens, GetPiece(row, "^", 2));
            file.put_Value("sDrugsAbusedText", iens, GetPiece(row, "^", 5));
        }
    }

    // Contributing factors.
    for (int i = 1; i <= 13; ++i) {
        if (!IsChecked(chkConFact[i])) continue;
        if (aFactorState[size_t(i)][0] == "1") {
            if (i == 13 && txtConFactOther.Text() != sFactorOther)
                VisibleTextBoxToLines(file, "sContributingFactorOther",
                                      GetPiece(aFactorState[13][1], "^", 1), txtConFactOther);
            continue;
        }
        const std::string iens = NewEntryIENS(counter, recordIENS);
        file.put_Value("sContributingFactors", iens, std::to_string(i));
        if (i == 13) VisibleTextBoxToLines(file, "sContributingFactorOther", iens, txtConFactOther);
    }

    TextBoxToFieldLines(file, "sDescription", recordIENS, txtDescription);

    // A value the record set refused (a separator typed into a text) is
    // reported before anything is filed.
    std::string error;
    file.get_LastError(error);
    if (error.empty()) {
        zor::Screen::SetMousePointer(zor::vbHourglass);
        file.Update();
        zor::Screen::SetMousePointer(zor::vbDefault);
        file.get_LastError(error);
    } else {
        file.CancelUpdate();
    }
    if (!error.empty()) {
        ErrMsg(suicide_save::kUpdateFailed + error);
        return false;
    }
    const std::string recordIEN = FieldValue(file, "IEN");
    if (gbChartMode) RefreshChartLists(recordIEN);
    CloseRecordSet(file);
    gbDataChanged = kTrue;
    if (unloadAfter) Unload();
    return true;
}

bool frmSuicide::RemoveNode(const char *alias, const std::string &iens) {
    vantor::IMFile &file = *oSuicideFile;
    file.DeleteNode(alias, iens);
    file.Update();
    std::string error;
    file.get_LastError(error);
    if (error.empty()) return true;
    ErrMsg(suicide_save::kUpdateFailed + error);
    return false;
}

bool frmSuicide::FileRemovals() {
    using suicide_save::IsChecked;
    // Removals of stored entries, in a fixed order; the first failure stops.
    // Each one done is forgotten, so that a later save does not repeat it.
    for (int i = 1; i <= 9; ++i) {
        const std::string &state = aMethodState[size_t(i)][0];
        if (IsChecked(chkMethod[i]) || state.empty()) continue;
        if (!RemoveNode("sMethod", GetPiece(aMethodState[size_t(i)][1], "^", 1))) return false;
        aMethodState[size_t(i)] = {};
    }
    // A removed method took its drugs with it.
    const bool overdoseStored = !aMethodState[7][0].empty();
    for (int k = 1; k <= nOverdoseCount; ++k) {
        std::string &row = aOverdoseRows[size_t(k)];
        if (GetPiece(row, "^", 4) != "D" || GetPiece(row, "^", 1) == "+") continue;
        if (overdoseStored && !RemoveNode("sMethodOverdosed", GetPiece(row, "^", 1))) return false;
        row = "+^^^D";
    }
    for (int k = 1; k <= nSubstanceCount; ++k) {
        std::string &row = aSubstanceRows[size_t(k)];
        if (GetPiece(row, "^", 1) == "+") continue;
        if (GetPiece(row, "^", 4) != "D" && IsChecked(chkSubstance[2])) continue;
        if (!RemoveNode("sDrugsAbused", GetPiece(row, "^", 1))) return false;
        row = "+^^^D";
    }
    for (int i = 1; i <= 13; ++i) {
        if (IsChecked(chkConFact[i]) || aFactorState[size_t(i)][0] != "1") continue;
        if (!RemoveNode("sContributingFactors", GetPiece(aFactorState[size_t(i)][1], "^", 1))) return false;
        aFactorState[size_t(i)] = {};
    }
    return true;
}

void frmSuicide::RefreshChartLists(const std::string &recordIEN) {
    frmChart *chart = frmChart::Current();
    if (!chart) return;
    auto reload = [&recordIEN](zor::ListView &list) {
        VBool chartMode = kTrue;
        std::string start, end, key, lastDate, lastIEN, direction;
        int16_t maximum = 0;
        LoadSuicideFormList(list, chartMode, start, end, maximum, key, lastDate, lastIEN, direction);
        auto &rows = list.ListItems();
        for (int r = 1; r <= rows.Count(); ++r) {
            if (rows(r).SubItem(4) != recordIEN) continue;
            list.SetSelectedItem(&rows(r));
            rows(r).SetSelected(true);
            return;
        }
        if (rows.Count() > 0)
            if (zor::ListItem *row = list.CurrentItem()) row->SetSelected(true);
    };
    reload(chart->lvSuicide);
    if (chart->Specials().CurrentView() == frmChart::SpecialsTab::View::Suicide) reload(chart->lvSpecials);
}

void frmSuicide::ShowSaveError(const std::string &what) {
    std::string error;
    int16_t open = 0;
    oSuicideFile->get_IsFileOpen(open);
    if (open) {
        oSuicideFile->get_LastError(error);
        CloseRecordSet(*oSuicideFile);
        if (!error.empty()) ErrMsg(error);
        gbDataChanged = kTrue;
        Unload();
    }
    const std::string message =
        !error.empty() ? error
                       : "An error has occurred in the application in the:   prodedure.\r\rError Number: 0\r\r" + what +
                             "\r\n\r\nPlease contact your system's administrator.";
    zor::MsgBox(message, zor::vbCritical, "Error Encountered");
}

// ---- closing ---------------------------------------------------------------------------

void frmSuicide::Form_QueryUnload(int &Cancel, int /*UnloadMode*/) {
    if (gbDataChanged || bClosedAtLoad || !oSuicideFile) return;
    // The record set stays open until the question is answered: Yes saves
    // through it, and closes the window only when the save succeeded.
    if (!MayCloseAfterSaveQuestion([this] { return SaveSuicideForm(false); })) Cancel = 1;
}

} // namespace zorvane
