// The suicide form's checks, its filing in one update followed by the
// removals, the chart's suicide lists brought up to date, and the question
// before the window closes unsaved.
#include "zorvane/behavioral/frmSuicide.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/readback.h"
#include "zorvane/common/reads.h"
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
    // Filings of an earlier Save whose answer was lost are looked for first
    // (the connection made again when it was lost); the window held its
    // entries meanwhile. The form found filed ends the save.
    foundForm_.reset();
    if (unsettled_.Settle() == Landing::Unknown) {
        TellUnfinished(gsLastError);
        return false;
    }
    if (foundForm_) {
        const std::string found = *foundForm_;
        foundForm_.reset();
        return FormFiled(found, unloadAfter);
    }
    if (!ValidateSuicideForm()) return false;
    // The case number needs the facility code: one the load could not read
    // is read now, and nothing is filed without it.
    if (sFacilityCode.empty() && !ReadFacilityCode()) {
        TellUnfinished(NotReachedLead("the facility code"));
        return false;
    }
    vantor::IMFile &file = *oSuicideFile;
    std::string lead;
    // Removals first: a failed one stops the save before anything else is
    // filed, so that the window can stay for another attempt.
    if (gbEditMode) {
        const Landing removed = FileRemovals(lead);
        if (removed != Landing::Filed) {
            TellUnfinished(lead);
            return false;
        }
    }

    // One counter numbers every new entry of this update.
    int16_t counter = 0;
    std::string recordIENS;
    // What the update sets and adds, to read it back when its reply is lost.
    FilingReadBack expected;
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
    // A value at an entry that exists, or at a new one.
    auto set = [&](const char *alias, const std::string &iens, const std::string &value) {
        file.put_Value(alias, iens, value);
        // A new entry counts by its multiple's first field.
        if (iens.find('+') == std::string::npos)
            expected.Set(alias, iens, value);
        else if (aKnownEntries.count(alias))
            expected.Add(alias);
    };
    auto lines = [&](const char *alias, const std::string &iens, zor::TextBox &box, bool always) {
        if (always)
            TextBoxToFieldLines(file, alias, iens, box);
        else
            VisibleTextBoxToLines(file, alias, iens, box);
        if (iens.find('+') == std::string::npos)
            expected.SetLines(alias, iens, always || box.Visible() ? TextBoxToText(box) : std::string());
    };

    auto code = [this](zor::ComboBox &combo, const char *alias) {
        return TranslateCode(FieldDef(alias), combo.Text(), false);
    };
    auto put = [&](const char *alias, const std::string &value) { set(alias, "0", value); };
    const std::string caseNumber = CaseNumber(sDateOfAct);
    put("CASE NBR", caseNumber);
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
                lines("sMethodIfOther", storedIENS, txtMethodOther, false);
            continue;
        }
        const std::string methodIENS = state == "2" ? storedIENS : NewEntryIENS(counter, recordIENS);
        set("sMethod", methodIENS, std::to_string(i));
        if (i == 7) {
            for (int k = 1; k <= nOverdoseCount; ++k) {
                const std::string &row = aOverdoseRows[size_t(k)];
                const std::string action = GetPiece(row, "^", 4);
                if (action != "E" && action != "A") continue;
                const std::string iens =
                    action == "A" ? NewEntryIENS(counter, methodIENS) : GetPiece(row, "^", 1);
                set("sMethodOverdosed", iens, GetPiece(row, "^", 2));
                set("sMethodOverdosedText", iens, GetPiece(row, "^", 5));
            }
        }
        if (i == 8) lines("sMethodIfOther", methodIENS, txtMethodOther, false);
    }

    // Substances.
    if (IsChecked(chkSubstance[2])) {
        for (int k = 1; k <= nSubstanceCount; ++k) {
            const std::string &row = aSubstanceRows[size_t(k)];
            const std::string action = GetPiece(row, "^", 4);
            if (action != "E" && action != "A") continue;
            const std::string iens = action == "A" ? NewEntryIENS(counter, recordIENS) : GetPiece(row, "^", 1);
            set("sDrugsAbused", iens, GetPiece(row, "^", 2));
            set("sDrugsAbusedText", iens, GetPiece(row, "^", 5));
        }
    }

    // Contributing factors.
    for (int i = 1; i <= 13; ++i) {
        if (!IsChecked(chkConFact[i])) continue;
        if (aFactorState[size_t(i)][0] == "1") {
            if (i == 13 && txtConFactOther.Text() != sFactorOther)
                lines("sContributingFactorOther", GetPiece(aFactorState[13][1], "^", 1), txtConFactOther, false);
            continue;
        }
        const std::string iens = NewEntryIENS(counter, recordIENS);
        set("sContributingFactors", iens, std::to_string(i));
        if (i == 13) lines("sContributingFactorOther", iens, txtConFactOther, false);
    }

    lines("sDescription", recordIENS, txtDescription, true);

    // A value the record set refused (a separator typed into a text) is
    // reported before anything is filed.
    std::string error;
    file.get_LastError(error);
    if (!error.empty()) {
        file.CancelUpdate();
        TellUnfinished(suicide_save::kUpdateFailed + error);
        return false;
    }
    // What the lost update would have made, read back: a stored form by
    // the values and entries it sets, against the entries of each multiple
    // left (those read less those removed, a removed method's drugs with
    // it); a new one as the patient's form above the last entry before it.
    std::function<Landing(const std::string &)> lookFor;
    auto recordIEN = std::make_shared<std::string>(recordIENS);
    if (gbEditMode) {
        std::map<std::string, std::set<std::string>> before;
        for (const auto &[alias, known] : aKnownEntries) {
            std::set<std::string> gone = aRemovedEntries[alias];
            if (alias == "sMethodOverdosed") gone.insert(aRemovedEntries["sMethod"].begin(), aRemovedEntries["sMethod"].end());
            before[alias] = EntriesLeft(known, gone);
        }
        lookFor = [expected, before, record = recordIENS](const std::string &) {
            return SettleEntryFiling(kSuicideFile, record, DefineSuicideFields, [&](vantor::IMFile &f) {
                return expected.Check(f, [&](const std::string &alias) {
                    auto it = before.find(alias);
                    return it == before.end() ? std::set<std::string>() : it->second;
                });
            });
        };
    } else {
        lookFor = [patient = sPatientIEN, caseNumber, recordIEN](const std::string &last) {
            return NewEntryOf(kSuicideFile, last, ".04", patient, ".01", caseNumber, *recordIEN);
        };
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    gsLastError.clear();
    bool sent = false;
    const Landing landing = unsettled_.File({
        FormPart(), caseNumber,
        // The new form is numbered above the last entry now.
        gbEditMode ? std::function<std::optional<std::string>()>() : [] { return LastEntryOf(kSuicideFile); },
        [&] {
            sent = true;
            const Landing l = UpdateLanding(file, error);
            if (l == Landing::Filed) *recordIEN = FieldValue(file, "IEN");
            return l;
        },
        lookFor, [this, recordIEN] { foundForm_ = *recordIEN; }});
    zor::Screen::SetMousePointer(zor::vbDefault);
    foundForm_.reset();
    if (landing != Landing::Filed) {
        // Nothing sent: the last entry could not be read (gsLastError says so).
        if (!sent)
            lead = gsLastError;
        else if (landing == Landing::Unknown || NoReplyError(error))
            lead = kConnectionLostLead;
        else
            lead = suicide_save::kUpdateFailed + error;
        TellUnfinished(lead);
        return false;
    }
    const std::string filed = *recordIEN;
    return FormFiled(filed, unloadAfter);
}

void frmSuicide::TellUnfinished(const std::string &lead) {
    // The removals filed in this showing, those still to file, and the form
    // (filed last: never filed while a message is due).
    SaveParts parts;
    parts.saved = removedParts_;
    for (const Removal &r : PendingRemovals())
        if (!unsettled_.Holds(r.part)) parts.Add(r.part, Landing::NotFiled);
    if (!unsettled_.Holds(FormPart())) parts.Add(FormPart(), Landing::NotFiled);
    unsettled_.AddTo(parts);
    ErrMsg(UnfinishedSaveMessage(lead, parts, unsettled_.PlacesInDoubt()));
}

bool frmSuicide::FormFiled(const std::string &recordIEN, bool unloadAfter) {
    if (gbChartMode) RefreshChartLists(recordIEN);
    CloseRecordSet(*oSuicideFile);
    gbDataChanged = kTrue;
    if (unloadAfter) Unload();
    return true;
}

std::string frmSuicide::FormPart() const { return gbEditMode ? "the changes to the suicide form" : "the suicide form"; }

Landing frmSuicide::RemoveNode(const Removal &removal, std::string &lead) {
    std::string error;
    const Landing landing =
        FileNodeRemoval(unsettled_, *oSuicideFile, kSuicideFile, FieldValue(*oSuicideFile, "IEN"),
                        DefineSuicideFields,
                        {removal.alias, removal.iens, removal.part,
                         [this, removal] {
                             aRemovedEntries[removal.alias].insert(removal.iens);
                             removedParts_.push_back(removal.part);
                             removal.done();
                         }},
                        error);
    if (landing == Landing::Unknown || NoReplyError(error))
        lead = kConnectionLostLead;
    else if (landing == Landing::NotFiled)
        lead = suicide_save::kUpdateFailed + error;
    return landing;
}

std::vector<frmSuicide::Removal> frmSuicide::PendingRemovals() {
    using suicide_save::IsChecked;
    std::vector<Removal> out;
    vantor::IMFile &file = *oSuicideFile;
    // The name of a stored drug or substance as it was read, with its text.
    auto named = [&](const char *alias, const std::string &row) {
        const std::string text = GetPiece(row, "^", 5);
        return FieldValue(file, alias, GetPiece(row, "^", 1)) + (text.empty() ? "" : " (" + text + ")");
    };
    bool overdoseRemoved = false;
    for (int i = 1; i <= 9; ++i) {
        const std::string &state = aMethodState[size_t(i)][0];
        if (IsChecked(chkMethod[i]) || state.empty()) continue;
        std::string method = chkMethod[i].Caption();
        if (!method.empty() && method.back() == ':') method.pop_back();
        // A removed method takes its drugs with it.
        overdoseRemoved = overdoseRemoved || i == 7;
        out.push_back({"sMethod", GetPiece(aMethodState[size_t(i)][1], "^", 1), "the removal of the method " + method,
                       [this, i] {
                           aMethodState[size_t(i)] = {};
                           if (i != 7) return;
                           for (int k = 1; k <= nOverdoseCount; ++k)
                               if (GetPiece(aOverdoseRows[size_t(k)], "^", 4) == "D") aOverdoseRows[size_t(k)] = "+^^^D";
                       }});
    }
    for (int k = 1; k <= nOverdoseCount && !overdoseRemoved; ++k) {
        const std::string &row = aOverdoseRows[size_t(k)];
        if (GetPiece(row, "^", 4) != "D" || GetPiece(row, "^", 1) == "+") continue;
        const std::string iens = GetPiece(row, "^", 1);
        if (aMethodState[7][0].empty()) {
            // Its method is not stored: nothing of it is left to remove.
            aOverdoseRows[size_t(k)] = "+^^^D";
            continue;
        }
        out.push_back({"sMethodOverdosed", iens, "the removal of the overdose drug " + named("sMethodOverdosed", row),
                       [this, k] { aOverdoseRows[size_t(k)] = "+^^^D"; }});
    }
    for (int k = 1; k <= nSubstanceCount; ++k) {
        const std::string &row = aSubstanceRows[size_t(k)];
        if (GetPiece(row, "^", 1) == "+") continue;
        if (GetPiece(row, "^", 4) != "D" && IsChecked(chkSubstance[2])) continue;
        const std::string iens = GetPiece(row, "^", 1);
        out.push_back({"sDrugsAbused", iens, "the removal of the substance " + named("sDrugsAbused", row),
                       [this, k] { aSubstanceRows[size_t(k)] = "+^^^D"; }});
    }
    for (int i = 1; i <= 13; ++i) {
        if (IsChecked(chkConFact[i]) || aFactorState[size_t(i)][0] != "1") continue;
        out.push_back({"sContributingFactors", GetPiece(aFactorState[size_t(i)][1], "^", 1),
                       "the removal of the contributing factor " + chkConFact[i].Caption(),
                       [this, i] { aFactorState[size_t(i)] = {}; }});
    }
    return out;
}

Landing frmSuicide::FileRemovals(std::string &lead) {
    // Removals of stored entries, in a fixed order; the first failure stops.
    // Each one done is forgotten, so that a later save does not repeat it.
    for (const Removal &r : PendingRemovals()) {
        const Landing landing = RemoveNode(r, lead);
        if (landing != Landing::Filed) return landing;
    }
    return Landing::Filed;
}

void frmSuicide::RefreshChartLists(const std::string &recordIEN) {
    frmChart *chart = frmChart::Current();
    if (!chart) return;
    // Lists that could not be read again are said once.
    ReadsOfAction reads;
    auto reload = [&recordIEN](zor::ListView &list) {
        VBool chartMode = kTrue;
        std::string start, end, key, lastDate, lastIEN, direction;
        int16_t maximum = 0;
        if (!LoadSuicideFormList(list, chartMode, start, end, maximum, key, lastDate, lastIEN, direction))
            return;
        // The form saved is chosen; else the list kept the choice on its
        // entry.
        auto &rows = list.ListItems();
        for (int r = 1; r <= rows.Count(); ++r) {
            if (rows(r).SubItem(4) != recordIEN) continue;
            list.SetSelectedItem(&rows(r));
            rows(r).SetSelected(true);
            FollowChoice(list);
            return;
        }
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
