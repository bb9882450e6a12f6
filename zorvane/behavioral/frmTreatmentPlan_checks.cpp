// The treatment-plan window's checks: each stops at the first failure, shows
// its message, moves the focus to the field concerned (showing its page
// where the field lies on one) and answers false. Dates they accept are kept
// in the working copy in internal form.
#include "zorvane/behavioral/frmTreatmentPlan.h"

#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/formstate.h"

#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/separators.h"
#include "zorvane/common/validation.h"
#include <algorithm>

namespace zorvane {

namespace {

constexpr const char *kToday = "Today";

std::string TodayInternal() { return VADT(rt::Format(rt::Date(), "mm/dd/yyyy")); }

bool Active(const std::string &status) { return status.empty() || status == "A"; }

} // namespace

bool frmTreatmentPlan::CheckOpenSubEdit() {
    bSubEditOpen = true;
    zor::CommandButton *open = cmdOK.Visible() ? &cmdOK : cmdOkPartcp.Visible() ? &cmdOkPartcp : nullptr;
    if (!open) {
        bSubEditOpen = false;
        return false;
    }
    ShowError("Click OK or Cancel to continue!", this);
    ShowPage(2);
    Focus(*open);
    return true;
}

bool frmTreatmentPlan::ValidateTreatmentPlan() {
    auto &v = aPlanValues;
    const std::string established = lblEstablish.Caption(), program = lblProgram.Caption(),
                      admit = lblCaseAdmit.Caption(), resolve = lblResolveBy.Caption(),
                      next = lblNextReview.Caption(), concur = lblConcurSup.Caption(),
                      closed = lblDateClosedResolved.Caption(), axis5 = lblAxis5.Caption();
    auto fail = [this](bool page0, zor::Control &control) {
        if (page0) ShowPage(0);
        Focus(control);
        return false;
    };

    if (!RequireValue(established, txtEstablish.Text())) return fail(true, txtEstablish);
    if (!RequireValue(program, v[kProgram])) return fail(true, cmbProgram);
    if (!CheckDate(established, txtEstablish.Text(), v[kEstablished])) return fail(true, txtEstablish);
    if (!CheckDate(admit, txtCaseAdmit.Text(), v[kAdmitted])) return fail(true, txtCaseAdmit);
    if (!CheckDate(resolve, txtResolveBy.Text(), v[kResolveBy])) return fail(false, txtResolveBy);
    if (!CheckDate(next, txtNextReview.Text(), v[kNextReview])) return fail(false, txtNextReview);
    if (!CheckDate(concur, txtConcurSup.Text(), v[kConcurDate])) return fail(false, txtConcurSup);
    if (!CheckDate(closed, txtClosedResolved.Text(), v[kClosed])) return fail(false, txtClosedResolved);

    const std::string today = TodayInternal();
    if (CheckDateOrder(established, v[kEstablished], kToday, today, true, false)) return fail(true, txtEstablish);
    if (CheckDateOrder(admit, v[kAdmitted], kToday, today, true, false)) return fail(true, txtCaseAdmit);
    if (CheckDateOrder(concur, v[kConcurDate], kToday, today, true, false)) return fail(true, txtConcurSup);
    if (CheckDateOrder(closed, v[kClosed], kToday, today, true, false)) return fail(true, txtClosedResolved);

    if (!v[kAdmitted].empty() && CheckDateOrder(admit, v[kAdmitted], established, v[kEstablished], true, false))
        return fail(false, txtCaseAdmit);
    if (!v[kResolveBy].empty() && CheckDateOrder(resolve, v[kResolveBy], established, v[kEstablished], true, true))
        return fail(false, txtResolveBy);
    if (!v[kResolveBy].empty() && !v[kAdmitted].empty() &&
        CheckDateOrder(resolve, v[kResolveBy], admit, v[kAdmitted], true, true))
        return fail(false, txtResolveBy);
    if (!v[kNextReview].empty() &&
        CheckDateOrder(next, v[kNextReview], established, v[kEstablished], true, true))
        return fail(false, txtNextReview);
    if (!v[kNextReview].empty() && !v[kResolveBy].empty() &&
        CheckDateOrder(next, v[kNextReview], resolve, v[kResolveBy], true, false))
        return fail(false, txtNextReview);
    if (!v[kConcurDate].empty() &&
        CheckDateOrder(concur, v[kConcurDate], established, v[kEstablished], false, false))
        return fail(false, txtConcurSup);
    if (!v[kClosed].empty() && CheckDateOrder(closed, v[kClosed], established, v[kEstablished], false, false))
        return fail(false, txtClosedResolved);

    const std::string gaf = txtAxis5.Text();
    if (!gaf.empty()) {
        if (!CheckWholeNumber(axis5, gaf) || CheckNumberOrder(axis5, gaf, "100", "100", true, false) ||
            CheckNumberOrder(axis5, gaf, "0", "0", false, false))
            return fail(true, txtAxis5);
    }

    if (Active(v[kStatus])) return RequireReviewNextDates();
    if (!txtClosedResolved.Text().empty()) DropNextReviewsAfterClosing();
    return true;
}

bool frmTreatmentPlan::RequireReviewNextDates() {
    if (ListIsEmpty(lvReviewDates)) return true;
    auto &rows = lvReviewDates.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        if (!rows(i).SubItem(kRevColNext).empty()) continue;
        // The review is opened with its next review date alone to fill in.
        rows(i).SetSelected(true);
        nReviewRow = i;
        EnableReviewFields(false);
        ShowReviewRow();
        for (zor::Control *c : std::initializer_list<zor::Control *>{&lbNxtlRev, &DTPRevNxt, &txtRevNxt})
            c->SetEnabled(true);
        bEditingSavedReview = true;
        ShowPage(2);
        PlaceReviewButtons(true);
        RequireValue(lbNxtlRev.Caption(), txtRevNxt.Text());
        Focus(txtRevNxt);
        return false;
    }
    return true;
}

void frmTreatmentPlan::DropNextReviewsAfterClosing() {
    auto &v = aPlanValues;
    if (v[kNextReview] > v[kClosed]) {
        txtNextReview.SetText("");
        v[kNextReview].clear();
    }
    if (ListIsEmpty(lvReviewDates)) return;
    auto &rows = lvReviewDates.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        const std::string next = ConvertDateText(rows(i).SubItem(kRevColNext), false);
        if (next > v[kClosed]) {
            rows(i).SetSubItem(kRevColNext, "");
            rows(i).SetSubItem(kRevColFlag, "E");
            bReviewsChanged = true;
        }
    }
}

bool frmTreatmentPlan::ValidateReview() {
    auto &v = aPlanValues;
    const std::string established = lblEstablish.Caption(), admit = lblCaseAdmit.Caption(),
                      resolve = lblResolveBy.Caption(), closed = lblDateClosedResolved.Caption(),
                      review = lblReviewDate.Caption(), next = lbNxtlRev.Caption();
    auto fail = [this](zor::Control &control) {
        Focus(control);
        return false;
    };

    if (v[kAdmitted].empty()) {
        RequireListColumn(kAdmitted, aPlanFields);
        return fail(txtCaseAdmit);
    }
    if (CheckDateOrder(admit, v[kAdmitted], established, v[kEstablished], true, false)) return fail(txtCaseAdmit);
    if (!RequireValue(review, txtReviewDate.Text())) return fail(txtReviewDate);
    if (!CheckDate(review, txtReviewDate.Text(), v[kRevDate])) return fail(txtReviewDate);
    if (CheckDateOrder(review, v[kRevDate], kToday, TodayInternal(), true, false)) return fail(txtReviewDate);
    if (!bEditingSavedReview) {
        const std::string shown = ConvertDateText(v[kRevDate], true);
        auto &rows = lvReviewDates.ListItems();
        for (int i = 1; i <= rows.Count(); ++i) {
            if (rows(i).Text() != shown) continue;
            ShowError("A review already exists for this date!", this);
            rows(i).SetSelected(true);
            return fail(txtReviewDate);
        }
    }
    if (CheckDateOrder(review, v[kRevDate], established, v[kEstablished], true, true)) return fail(txtReviewDate);
    if (!v[kResolveBy].empty() && CheckDateOrder(review, v[kRevDate], resolve, v[kResolveBy], true, false))
        return fail(txtReviewDate);
    if (!CheckDate(next, txtRevNxt.Text(), v[kRevNext])) return fail(txtRevNxt);
    const bool active = Active(v[kStatus]);
    if (active || !txtRevNxt.Text().empty()) {
        if (CheckDateOrder(next, v[kRevNext], review, v[kRevDate], true, true)) return fail(txtRevNxt);
        // An empty closing date is no date: there is nothing to compare with.
        if (!active && !v[kClosed].empty() &&
            CheckDateOrder(next, v[kRevNext], closed, v[kClosed], true, false))
            return fail(txtRevNxt);
    }
    if (v[kRevNext] > v[kNextReview]) {
        txtNextReview.SetText(txtRevNxt.Text());
        v[kNextReview] = v[kRevNext];
    }
    return true;
}

bool frmTreatmentPlan::ValidateParticipant() {
    if (aPlanValues[kParticipant].empty()) {
        RequireListColumn(kParticipant, aPlanFields);
        Focus(txtParticipant);
        return false;
    }
    if (aPlanValues[kRelationship].empty()) {
        RequireListColumn(kRelationship, aPlanFields);
        Focus(txtRelationship);
        return false;
    }
    // The two travel as "^"-pieces of the participant's staging slot.
    if (!CheckSeparators(lblParticipant.Caption(), aPlanValues[kParticipant])) {
        Focus(txtParticipant);
        return false;
    }
    if (!CheckSeparators(lblRelationship.Caption(), aPlanValues[kRelationship])) {
        Focus(txtRelationship);
        return false;
    }
    return true;
}

bool frmTreatmentPlan::FilePlan() {
    vantor::IMFile &f = *oPlanFile;
    gsLastError.clear();
    auto lastError = [&f] {
        std::string e;
        f.get_LastError(e);
        return e;
    };
    auto failed = [](const std::string &error) {
        gsLastError = error;
        ErrMsg(" File Update failed! - " + error);
        return false;
    };

    // Once the one filing request has been taken, only the removals are left:
    // sending it again could file the new entries twice.
    if (!bRemovalsPending) {
        int16_t counter = 0;
        std::string plan;
        if (gbEditMode) {
            f.Edit();
            plan = PlanIEN();
        } else {
            f.AddNew();
            plan = NewEntryIENS(counter, "");
        }
        WriteSpecValues(f, aPlanValues, aPlanFields, kPlanIndexList, plan);

        for (size_t i = 1; i + 1 < aDeletedAxis4IENS.size(); ++i)
            if (!aDeletedAxis4IENS[i].empty()) f.put_Value("AxisIV", aDeletedAxis4IENS[i], "@");
        for (int r = 1; r <= lvAxis4.ListItems().Count(); ++r) {
            zor::ListItem &row = lvAxis4.ListItems()(r);
            if (row.SubItem(kAx4ColFlag).empty()) continue;
            std::string iens = row.SubItem(kAx4ColIEN);
            if (iens.empty()) iens = NewEntryIENS(counter, plan);
            aPlanValues[kAxis4Code] = row.Text();
            WriteSpecValuesAt(f, aPlanValues, aPlanFields, "15", iens);
        }

        if (bReviewsChanged) {
            if (lvReviewDates.ListItems().Count() == 1 &&
                GetPiece(lvReviewDates.ListItems()(1).Text(), " ", 1) == "No")
                lvReviewDates.ListItems().Clear();
            std::string latest, latestNext;
            for (int r = 1; r <= lvReviewDates.ListItems().Count(); ++r) {
                const std::string indices = lvReviewDates.ListItems()(r).SubItem(kRevColIndices);
                std::string flag;
                ReviewRowToValues(r, flag);
                std::string review = gsWorkIEN;
                if (aPlanValues[kRevDate] > latest) {
                    latest = aPlanValues[kRevDate];
                    latestNext = aPlanValues[kRevNext];
                }
                // A review under a new entry number takes every participant
                // along, so none is lost when the old entry goes.
                const bool newReview = review.empty();
                if (newReview) review = NewEntryIENS(counter, plan) + ":" + aPlanValues[kRevDate];
                WriteSpecValuesAt(f, aPlanValues, aPlanFields, kReviewIndexList, review);
                const int n = indices.empty() ? 0 : int(std::count(indices.begin(), indices.end(), ',')) + 1;
                for (int i = 1; i <= n; ++i) {
                    const int slot = int(rt::Val(GetPiece(indices, ",", i)));
                    if (slot < 1) continue;
                    UnstageParticipant(slot);
                    if (sRowFlag == "D") continue;
                    std::string at;
                    if (newReview || gsWorkIEN.empty()) {
                        at = NewEntryIENS(counter, review);
                    } else if (sRowFlag == "A" || sRowFlag == "E") {
                        at = gsWorkIEN;
                    } else {
                        continue;
                    }
                    WriteSpecValuesAt(f, aPlanValues, aPlanFields, kParticipantIndexList, at);
                }
            }
            // The plan's next review is not left after its latest review's.
            const std::string planNext = aPlanValues[kNextReview];
            if (!latestNext.empty() && !planNext.empty() && planNext > latestNext) {
                aPlanValues[kNextReview] = GetPiece(latestNext, ".", 1);
                WriteSpecValues(f, aPlanValues, aPlanFields, "7", plan);
                txtNextReview.SetText(ConvertDateText(aPlanValues[kNextReview], true));
            }
        }
        gsWorkIEN = plan;
        f.Update();
        const std::string error = lastError();
        if (!error.empty()) return failed(error);
        bRemovalsPending = true;
        // The filed working copy stays for the removals only.
        EnableAllControls(*this, false);
        cmdSave.SetEnabled(true);
        cmdClose.SetEnabled(true);
    }

    if (bReviewsChanged) {
        std::vector<std::string> removed;
        for (size_t i = 1; i + 1 < aReplacedReviewIENS.size(); ++i) {
            std::string &iens = aReplacedReviewIENS[i];
            if (iens.empty()) continue;
            f.DeleteNode("Rev Date", iens);
            f.Update();
            const std::string error = lastError();
            if (!error.empty()) return failed(error);
            removed.push_back(GetPiece(iens, ",", 1, 2));
            iens.clear();
        }
        for (int r = 1; r <= lvReviewDates.ListItems().Count(); ++r) {
            const std::string deleted = lvReviewDates.ListItems()(r).SubItem(kRevColDeleted);
            const int n = deleted.empty() ? 0 : int(std::count(deleted.begin(), deleted.end(), ',')) + 1;
            for (int i = 1; i <= n; ++i) {
                const int slot = int(rt::Val(GetPiece(deleted, ",", i)));
                if (slot < 1 || slot >= int(aParticipantStage.size())) continue;
                UnstageParticipant(slot);
                if (sRowFlag != "D" || gsWorkIEN.empty()) continue;
                // Gone already with a removed review.
                const bool gone = std::find(removed.begin(), removed.end(), GetPiece(gsWorkIEN, ",", 1, 2)) !=
                                  removed.end();
                if (!gone) {
                    f.DeleteNode("Participant Name", gsWorkIEN);
                    f.Update();
                    const std::string error = lastError();
                    if (!error.empty()) return failed(error);
                }
                aParticipantStage[size_t(slot)] = GetPiece(aParticipantStage[size_t(slot)], "^", 1, 2) + "^^";
            }
        }
    }
    int16_t closed = 0;
    f.CloseFile(closed);
    return true;
}

} // namespace zorvane
