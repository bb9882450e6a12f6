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
#include "zorvane/common/readback.h"
#include "zorvane/common/separators.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include <algorithm>

namespace zorvane {

namespace {

// Label for the current date in date-order messages; it stands where a field's caption stands in
// the calls below.
constexpr const char *kToday = "Today";

// Today's date is formatted as text and put through VADT, so it is in the same internal form as
// the checked dates in aPlanValues and can be compared with them.
std::string TodayInternal() { return VADT(rt::Format(rt::Date(), "mm/dd/yyyy")); }

// A plan with no status counts as active, like status "A"; every other status counts as inactive.
bool Active(const std::string &status) { return status.empty() || status == "A"; }

} // namespace

// Answers true when a sub-edit is still open, that is when cmdOK or cmdOkPartcp is visible: the
// user is told to finish it and the focus goes to that button on page 2, cmdOK first when both are
// visible. bSubEditOpen ends true in that case and false otherwise.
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

// The checks run in a fixed order: required values, each date's format, dates against today, dates
// against each other, the txtAxis5 score, then the review rows. The format checks come first
// because they fill the internal values that every later comparison reads. RequireValue and
// CheckDate answer true on success; CheckDateOrder and CheckNumberOrder answer true on failure.
bool frmTreatmentPlan::ValidateTreatmentPlan() {
    auto &v = aPlanValues;
    const std::string established = lblEstablish.Caption(), program = lblProgram.Caption(),
                      admit = lblCaseAdmit.Caption(), resolve = lblResolveBy.Caption(),
                      next = lblNextReview.Caption(), concur = lblConcurSup.Caption(),
                      closed = lblDateClosedResolved.Caption(), axis5 = lblAxis5.Caption();
    // Answers false, so each check can end with return fail(...); page0 brings page 0 forward
    // before the focus moves.
    auto fail = [this](bool page0, zor::Control &control) {
        if (page0) ShowPage(0);
        Focus(control);
        return false;
    };

    if (!RequireValue(established, txtEstablish.Text())) return fail(true, txtEstablish);
    // The program is read from the working copy, not from cmbProgram's text, though the focus goes
    // to cmbProgram.
    if (!RequireValue(program, v[kProgram])) return fail(true, cmbProgram);
    // Each CheckDate writes the accepted date, in internal form, into its slot of aPlanValues. The
    // comparisons below skip any slot that is left empty.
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

    // Establishment is required above, so it is always there to compare with; each optional date
    // is compared only when its own slot is filled.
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

    // An empty score skips these checks. A filled one must be a whole number and pass the order
    // checks against 100 and against 0.
    const std::string gaf = txtAxis5.Text();
    if (!gaf.empty()) {
        if (!CheckWholeNumber(axis5, gaf) || CheckNumberOrder(axis5, gaf, "100", "100", true, false) ||
            CheckNumberOrder(axis5, gaf, "0", "0", false, false))
            return fail(true, txtAxis5);
    }

    // An active plan is accepted only if every review row has a next review date. For any other
    // status, an entered closing date trims the later next-review dates and the plan is accepted.
    if (Active(v[kStatus])) return RequireReviewNextDates();
    if (!txtClosedResolved.Text().empty()) DropNextReviewsAfterClosing();
    return true;
}

// Opens the first review row that lacks a next review date for editing, with only its next-date
// controls enabled, and answers false; later such rows wait for the next check. An empty list, or
// one where every row has the date, answers true.
bool frmTreatmentPlan::RequireReviewNextDates() {
    if (ListIsEmpty(lvReviewDates)) return true;
    auto &rows = lvReviewDates.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        if (!rows(i).SubItem(kRevColNext).empty()) continue;
        // The review is opened with its next review date alone to fill in.
        rows(i).SetSelected(true);
        // nReviewRow and bEditingSavedReview mark a stored review under edit; ValidateReview reads
        // bEditingSavedReview to skip its duplicate-date search.
        nReviewRow = i;
        EnableReviewFields(false);
        ShowReviewRow();
        for (zor::Control *c : std::initializer_list<zor::Control *>{&lbNxtlRev, &DTPRevNxt, &txtRevNxt})
            c->SetEnabled(true);
        bEditingSavedReview = true;
        ShowPage(2);
        PlaceReviewButtons(true);
        // Used only for the message it shows; its answer is dropped.
        RequireValue(lbNxtlRev.Caption(), txtRevNxt.Text());
        Focus(txtRevNxt);
        return false;
    }
    return true;
}

// Dates are compared as strings in internal form. A next review date later than the closing date
// is blanked, on the plan and in each review row. An empty date is never greater, so it stays as
// it is.
void frmTreatmentPlan::DropNextReviewsAfterClosing() {
    auto &v = aPlanValues;
    if (v[kNextReview] > v[kClosed]) {
        txtNextReview.SetText("");
        v[kNextReview].clear();
    }
    if (ListIsEmpty(lvReviewDates)) return;
    auto &rows = lvReviewDates.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        // The row shows its date in display form, so the date is converted back before the
        // comparison.
        const std::string next = ConvertDateText(rows(i).SubItem(kRevColNext), false);
        if (next > v[kClosed]) {
            rows(i).SetSubItem(kRevColNext, "");
            rows(i).SetSubItem(kRevColFlag, "E");
            // bReviewsChanged is what makes FilePlanEntry and PendingRemovals go through the
            // review rows at all.
            bReviewsChanged = true;
        }
    }
}

// Checks the review being entered. On failure only the focus moves; the page stays as it is. A
// review needs an admission date in order with establishment, and a valid review date in order
// with today, establishment and any resolve-by date. For a new review, no row may already have
// that date. Accepting it may raise the plan's next review date.
bool frmTreatmentPlan::ValidateReview() {
    auto &v = aPlanValues;
    const std::string established = lblEstablish.Caption(), admit = lblCaseAdmit.Caption(),
                      resolve = lblResolveBy.Caption(), closed = lblDateClosedResolved.Caption(),
                      review = lblReviewDate.Caption(), next = lbNxtlRev.Caption();
    auto fail = [this](zor::Control &control) {
        Focus(control);
        return false;
    };

    // The admission date is required for a review, though the plan check lets it stay empty.
    if (v[kAdmitted].empty()) {
        RequireListColumn(kAdmitted, aPlanFields);
        return fail(txtCaseAdmit);
    }
    if (CheckDateOrder(admit, v[kAdmitted], established, v[kEstablished], true, false)) return fail(txtCaseAdmit);
    if (!RequireValue(review, txtReviewDate.Text())) return fail(txtReviewDate);
    if (!CheckDate(review, txtReviewDate.Text(), v[kRevDate])) return fail(txtReviewDate);
    if (CheckDateOrder(review, v[kRevDate], kToday, TodayInternal(), true, false)) return fail(txtReviewDate);
    if (!bEditingSavedReview) {
        // Rows show their review date in display form in the first column, so the new date is
        // converted to that form to match.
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
    // The next date is format-checked even when empty; the order checks below run only for an
    // active plan or a filled next date.
    if (!CheckDate(next, txtRevNxt.Text(), v[kRevNext])) return fail(txtRevNxt);
    const bool active = Active(v[kStatus]);
    if (active || !txtRevNxt.Text().empty()) {
        if (CheckDateOrder(next, v[kRevNext], review, v[kRevDate], true, true)) return fail(txtRevNxt);
        // An empty closing date is no date: there is nothing to compare with.
        if (!active && !v[kClosed].empty() &&
            CheckDateOrder(next, v[kRevNext], closed, v[kClosed], true, false))
            return fail(txtRevNxt);
    }
    // Compared as strings in internal form: a later next date, or any filled one when the plan has
    // none, becomes the plan's next review, both on screen as typed and in the working copy.
    if (v[kRevNext] > v[kNextReview]) {
        txtNextReview.SetText(txtRevNxt.Text());
        v[kNextReview] = v[kRevNext];
    }
    return true;
}

// The name is checked before the relationship, and presence before separators; the first failure
// focuses its field.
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

namespace plan_save {

// What the field-spec engine writes for these entries, noted for a read-back:
// values at an entry that exists; a new entry by its multiple's first field.
void NoteSpecValues(FilingReadBack &expected, const SpecArray &values, const SpecArray &entries,
                    const std::string &indexList, const std::string &iens, bool atEntry) {
    // A "+" in the IENS marks an entry still to be added; such an entry is noted only by its
    // label.
    const bool added = iens.find('+') != std::string::npos;
    const int n = GetNumOfPieces(indexList, ",");
    for (int i = 1; i <= n; ++i) {
        // indexList holds comma-separated indices into entries and values; an index below 1 or
        // outside either array is skipped.
        const int k = int(rt::Val(GetPiece(indexList, ",", i)));
        if (k < 1 || k >= int(entries.size()) || k >= int(values.size())) continue;
        // Each entry spec gives label, path and flag as its first three comma pieces.
        const std::string label = GetPiece(entries[size_t(k)], ",", 1);
        const std::string path = GetPiece(entries[size_t(k)], ",", 2);
        const std::string flag = GetPiece(entries[size_t(k)], ",", 3);
        if (added) {
            // A new entry of a multiple counts by its first field.
            if (path.size() > 4 && path.substr(path.size() - 4) == "!.01" && flag != "W") expected.Add(label);
        } else if (flag == "W") {
            // Values with flag "W" are noted as lines at the entry.
            expected.SetLines(label, iens, values[size_t(k)]);
        } else if (flag.empty() || flag == "P") {
            // Entries with no flag or flag "P" are noted as single values: at the entry when
            // written there, otherwise at "0" with the value passed through NullToAt. Other flags
            // are not noted.
            expected.Set(label, atEntry ? iens : "0", atEntry ? values[size_t(k)] : NullToAt(values[size_t(k)]));
        }
    }
}

} // namespace plan_save

// The text is also the key under which unsettled_ holds the plan's filing, so gbEditMode must not
// change between FilePlanEntry and TellUnfinished.
std::string frmTreatmentPlan::PlanPart() const {
    return gbEditMode ? "the changes to the treatment plan" : "the treatment plan";
}

// Reads the review's stored date through oPlanFile and gives it in display form, the form the
// review rows show.
std::string frmTreatmentPlan::ReviewDateAt(const std::string &reviewIENS) const {
    return ConvertDateText(FieldValue(*oPlanFile, "Rev Date", reviewIENS), true);
}

// Writes the plan fields, the AxisIV changes and, when reviews changed, every review row with its
// participants, noting each write in expected. It then hands one filing request to unsettled_. It
// answers how that request landed and, unless it was filed, puts the message's lead text in lead.
// Deleted participants and replaced reviews are left for PendingRemovals and RemoveEntry.
Landing frmTreatmentPlan::FilePlanEntry(std::string &lead) {
    vantor::IMFile &f = *oPlanFile;
    // One counter numbers every new entry of this filing, so the plan, AxisIV rows, reviews and
    // participants added together get distinct new-entry IENS.
    int16_t counter = 0;
    std::string plan;
    // What the filing sets and adds, to read it back when its reply is lost.
    FilingReadBack expected;
    if (gbEditMode) {
        f.Edit();
        plan = PlanIEN();
    } else {
        f.AddNew();
        plan = NewEntryIENS(counter, "");
    }
    auto write = [&](const std::string &indexList, const std::string &iens, bool atEntry) {
        if (atEntry)
            WriteSpecValuesAt(f, aPlanValues, aPlanFields, indexList, iens);
        else
            WriteSpecValues(f, aPlanValues, aPlanFields, indexList, iens);
        plan_save::NoteSpecValues(expected, aPlanValues, aPlanFields, indexList, iens, atEntry);
    };
    write(kPlanIndexList, plan, false);

    // Slot 0 and the last slot are not read; each deleted AxisIV entry is written as "@".
    for (size_t i = 1; i + 1 < aDeletedAxis4IENS.size(); ++i)
        if (!aDeletedAxis4IENS[i].empty()) {
            f.put_Value("AxisIV", aDeletedAxis4IENS[i], "@");
            expected.Set("AxisIV", aDeletedAxis4IENS[i], "@");
        }
    for (int r = 1; r <= lvAxis4.ListItems().Count(); ++r) {
        zor::ListItem &row = lvAxis4.ListItems()(r);
        // A row with no flag is unchanged and is not written; a row with no IEN becomes a new
        // entry under the plan.
        if (row.SubItem(kAx4ColFlag).empty()) continue;
        std::string iens = row.SubItem(kAx4ColIEN);
        if (iens.empty()) iens = NewEntryIENS(counter, plan);
        // The row's code goes into the working copy because write reads its values from
        // aPlanValues.
        aPlanValues[kAxis4Code] = row.Text();
        write("15", iens, true);
    }

    if (bReviewsChanged) {
        // A list whose only row begins with the word "No" holds no review and is cleared first.
        if (lvReviewDates.ListItems().Count() == 1 && GetPiece(lvReviewDates.ListItems()(1).Text(), " ", 1) == "No")
            lvReviewDates.ListItems().Clear();
        std::string latest, latestNext;
        for (int r = 1; r <= lvReviewDates.ListItems().Count(); ++r) {
            const std::string indices = lvReviewDates.ListItems()(r).SubItem(kRevColIndices);
            std::string flag;
            // After this call, an empty gsWorkIEN means the row's review is not stored yet.
            ReviewRowToValues(r, flag);
            std::string review = gsWorkIEN;
            // The row with the greatest review date, compared as a string, gives latestNext.
            if (aPlanValues[kRevDate] > latest) {
                latest = aPlanValues[kRevDate];
                latestNext = aPlanValues[kRevNext];
            }
            // A review under a new entry number takes every participant
            // along, so none is lost when the old entry goes.
            const bool newReview = review.empty();
            // The new review's IENS is its new-entry IENS followed by ":" and the review date.
            if (newReview) review = NewEntryIENS(counter, plan) + ":" + aPlanValues[kRevDate];
            write(kReviewIndexList, review, true);
            // The number of comma pieces in the row's slot list; an empty list has none.
            const int n = indices.empty() ? 0 : int(std::count(indices.begin(), indices.end(), ',')) + 1;
            for (int i = 1; i <= n; ++i) {
                const int slot = int(rt::Val(GetPiece(indices, ",", i)));
                if (slot < 1) continue;
                UnstageParticipant(slot);
                // Participants flagged "D" are left for PendingRemovals.
                if (sRowFlag == "D") continue;
                std::string at;
                // Under a new review, or without an entry of its own, a participant is added; a
                // stored one is rewritten only when flagged "A" or "E", and any other flag means
                // unchanged.
                if (newReview || gsWorkIEN.empty()) {
                    at = NewEntryIENS(counter, review);
                } else if (sRowFlag == "A" || sRowFlag == "E") {
                    at = gsWorkIEN;
                } else {
                    continue;
                }
                write(kParticipantIndexList, at, true);
            }
        }
        // The plan's next review is not left after its latest review's.
        const std::string planNext = aPlanValues[kNextReview];
        if (!latestNext.empty() && !planNext.empty() && planNext > latestNext) {
            // Only the date part before "." is kept, and only index list "7" is written at the
            // plan; the screen then shows the value in display form.
            aPlanValues[kNextReview] = GetPiece(latestNext, ".", 1);
            write("7", plan, false);
            txtNextReview.SetText(ConvertDateText(aPlanValues[kNextReview], true));
        }
    }
    // The plan's IENS is put back in gsWorkIEN after the review rows have used it.
    gsWorkIEN = plan;
    // What the filing would have made, read back after a lost reply: a
    // stored plan by the values and entries it sets, a new one as the
    // patient's plan of that establishment date above the last entry
    // before it.
    std::function<Landing(const std::string &)> lookFor;
    if (gbEditMode) {
        const SpecArray fields = aPlanFields;
        // Everything is captured by value, so the check is made against aKnownEntries as they
        // stood when the filing was built.
        lookFor = [expected, fields, plan, before = aKnownEntries](const std::string &) {
            return SettleEntryFiling(
                kPlanFile, plan, [&](vantor::IMFile &set) { DefineSpecFields(set, fields); },
                [&](vantor::IMFile &set) {
                    return expected.Check(set, [&](const std::string &alias) {
                        auto it = before.find(alias);
                        return it == before.end() ? std::set<std::string>() : it->second;
                    });
                });
        };
    } else {
        lookFor = [patient = gsPatientIEN, established = aPlanValues[kEstablished]](const std::string &last) {
            std::string found;
            return NewEntryOf(kPlanFile, last, ".02", patient, ".01", established, found);
        };
    }
    std::string error;
    gsLastError.clear();
    bool sent = false;
    // Given the part name, the plan IENS, a way to read the last entry first (for a new plan
    // only), the send step, the lookup, and PlanFiled for when the plan is filed.
    const Landing landing = unsettled_.File({
        PlanPart(), plan,
        // The new plan is numbered above the last entry now.
        gbEditMode ? std::function<std::optional<std::string>()>() : [] { return LastEntryOf(kPlanFile); },
        [&] {
            sent = true;
            return UpdateLanding(f, error);
        },
        lookFor, [this] { PlanFiled(); }});
    // When the send step never ran, the lead is the error already kept. An unknown landing or a
    // no-reply error gets the lost-connection lead; anything else reports the update error.
    if (landing == Landing::Filed) return landing;
    if (!sent) {
        // The last entry could not be read: gsLastError says so.
        lead = gsLastError;
    } else if (landing == Landing::Unknown || NoReplyError(error)) {
        lead = kConnectionLostLead;
    } else {
        lead = " File Update failed! - " + error;
        gsLastError = error;
    }
    return landing;
}

// Lists the removals still to file after the plan: first each replaced review in
// aReplacedReviewIENS, then each deleted stored participant whose review is not itself going. Each
// carries an action that runs once it is filed and clears its record, so the next call no longer
// lists it.
std::vector<frmTreatmentPlan::Removal> frmTreatmentPlan::PendingRemovals() {
    std::vector<Removal> out;
    if (!bReviewsChanged) return out;
    // The deleted participants' slots: name ^ relationship ^ IENS ^ flag.
    std::vector<int> deletedSlots;
    for (int r = 1; r <= lvReviewDates.ListItems().Count(); ++r) {
        const std::string deleted = lvReviewDates.ListItems()(r).SubItem(kRevColDeleted);
        const int n = deleted.empty() ? 0 : int(std::count(deleted.begin(), deleted.end(), ',')) + 1;
        for (int i = 1; i <= n; ++i) {
            const int slot = int(rt::Val(GetPiece(deleted, ",", i)));
            // Out-of-range slots are skipped; only participants flagged "D" with a stored IENS
            // need a removal.
            if (slot < 1 || slot >= int(aParticipantStage.size())) continue;
            const std::string &staged = aParticipantStage[size_t(slot)];
            if (GetPiece(staged, "^", 4) == "D" && !GetPiece(staged, "^", 3).empty()) deletedSlots.push_back(slot);
        }
    }
    // A removed participant is forgotten: neither its IENS nor its flag stays.
    auto forget = [this](int slot) {
        aParticipantStage[size_t(slot)] = GetPiece(aParticipantStage[size_t(slot)], "^", 1, 2) + "^^";
    };
    std::set<std::string> reviewsGoing;
    // As with aDeletedAxis4IENS, slot 0 and the last slot are not read.
    for (size_t i = 1; i + 1 < aReplacedReviewIENS.size(); ++i) {
        const std::string iens = aReplacedReviewIENS[i];
        if (iens.empty()) continue;
        // The first two comma pieces of an IENS name its review; participants are matched to the
        // review by these pieces.
        const std::string review = GetPiece(iens, ",", 1, 2);
        reviewsGoing.insert(review);
        const std::string date = ReviewDateAt(iens);
        // The review may stand again under its date, as a new entry.
        bool refiled = false;
        for (int r = 1; r <= lvReviewDates.ListItems().Count(); ++r)
            refiled = refiled || lvReviewDates.ListItems()(r).Text() == date;
        out.push_back({"Rev Date", iens,
                       std::string("the removal of the ") + (refiled ? "earlier entry of the " : "") +
                           "review of " + date,
                       [this, i, review, deletedSlots, forget] {
                           aReplacedReviewIENS[i].clear();
                           // Its deleted participants went with it.
                           for (int slot : deletedSlots)
                               if (GetPiece(GetPiece(aParticipantStage[size_t(slot)], "^", 3), ",", 1, 2) == review)
                                   forget(slot);
                       }});
    }
    for (int slot : deletedSlots) {
        const std::string &staged = aParticipantStage[size_t(slot)];
        const std::string iens = GetPiece(staged, "^", 3);
        // Participants of a review that is being removed go with it and get no removal of their
        // own.
        if (reviewsGoing.count(GetPiece(iens, ",", 1, 2))) continue;
        out.push_back({"Participant Name", iens,
                       "the removal of the participant " + GetPiece(staged, "^", 1) + " from the review of " +
                           ReviewDateAt(GetPiece(iens, ",", 1, 2)),
                       [forget, slot] { forget(slot); }});
    }
    return out;
}

// Files one removal through FileNodeRemoval; once it is filed, its part is kept for TellUnfinished
// and its done action runs. A filed removal leaves lead as it was.
Landing frmTreatmentPlan::RemoveEntry(const Removal &removal, std::string &lead) {
    std::string error;
    const Landing landing = FileNodeRemoval(
        unsettled_, *oPlanFile, kPlanFile, PlanIEN(),
        [fields = aPlanFields](vantor::IMFile &set) { DefineSpecFields(set, fields); },
        {removal.alias, removal.iens, removal.part,
         [this, removal] {
             removedParts_.push_back(removal.part);
             removal.done();
         }},
        error);
    if (landing == Landing::Unknown || NoReplyError(error)) {
        lead = kConnectionLostLead;
    } else if (landing == Landing::NotFiled) {
        lead = " File Update failed! - " + error;
        gsLastError = error;
    }
    return landing;
}

void frmTreatmentPlan::PlanFiled() {
    // bRemovalsPending keeps FilePlan from sending the plan again; Save and Close stay enabled so
    // the removals can be tried again or the window left.
    bRemovalsPending = true;
    // The filed working copy stays for the removals only.
    EnableAllControls(*this, false);
    cmdSave.SetEnabled(true);
    cmdClose.SetEnabled(true);
}

// Builds the list of parts with how each landed, skipping any part unsettled_ holds, then lets
// unsettled_ add its own and shows the message with the places still in doubt.
void frmTreatmentPlan::TellUnfinished(const std::string &lead) {
    // The plan (filed before any removal), the removals filed in this
    // showing and those still to file.
    SaveParts parts;
    if (!unsettled_.Holds(PlanPart())) parts.Add(PlanPart(), bRemovalsPending ? Landing::Filed : Landing::NotFiled);
    for (const std::string &part : removedParts_) parts.Add(part, Landing::Filed);
    // PendingRemovals is asked again, so removals whose done action has run are not listed twice.
    for (const Removal &r : PendingRemovals())
        if (!unsettled_.Holds(r.part)) parts.Add(r.part, Landing::NotFiled);
    unsettled_.AddTo(parts);
    ErrMsg(UnfinishedSaveMessage(lead, parts, unsettled_.PlacesInDoubt()));
}

// Files the plan, then each pending removal in turn; the first that does not land stops the save
// with a message. The file is closed only when all have landed.
bool frmTreatmentPlan::FilePlan() {
    gsLastError.clear();
    std::string lead;
    // Once the one filing request has been taken, only the removals are
    // left: sending it again could file the new entries twice.
    if (!bRemovalsPending) {
        if (FilePlanEntry(lead) != Landing::Filed) {
            TellUnfinished(lead);
            return false;
        }
        PlanFiled();
    }
    for (const Removal &removal : PendingRemovals()) {
        if (RemoveEntry(removal, lead) != Landing::Filed) {
            TellUnfinished(lead);
            return false;
        }
    }
    int16_t closed = 0;
    oPlanFile->CloseFile(closed);
    return true;
}

} // namespace zorvane
