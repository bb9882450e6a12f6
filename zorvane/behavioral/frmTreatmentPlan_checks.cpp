// The treatment-plan window's checks: each stops at the first failure, shows
// its message, moves the focus to the field concerned (showing its page
// where the field lies on one) and answers false. Dates they accept are kept
// in the working copy in internal form.
#include "zorvane/behavioral/frmTreatmentPlan.h"

#include "platform/runtime/runtime.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/validation.h"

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
    return true;
}

bool frmTreatmentPlan::FilePlan() {
    // Filing the plan and its multiples is not part of this window yet: say
    // so plainly rather than close as if saved.
    ShowError("The treatment plan was not saved.", this);
    return false;
}

} // namespace zorvane
