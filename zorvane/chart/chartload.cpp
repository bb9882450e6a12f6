/*
 * Runs a chart load for the current patient and rebuilds three of the chart's lists from the
 * chart-data records. LoadChartData walks a fixed table of steps, each gated by a key and named in
 * the loading window. The first step sends the chart-data request through LoadLabData. The next
 * three fill the lab visit, measurement and purpose-of-visit lists from gaChartRecords. The rest
 * are handed to ChartLoaders. A shared flag set by the first step lets those three fills run only
 * after a read that reached the server; otherwise the last read's records are restored and the
 * lists keep their rows.
 */
#include "zorvane/chart/chartload.h"

#include "platform/forms/environment.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/chartrecords.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmMessage.h"

#include <functional>
#include <optional>
#include <string_view>

namespace zorvane {

namespace {

// Piece n (from 1) of a "^" record, without copying the record.
std::string_view PieceOf(std::string_view record, int n) {
    // Skips n-1 carets. For "A^B^C", n=2 starts at 2 and ends at 3, giving "B". For n=4 the third
    // search fails, giving "".
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t mark = record.find('^', start);
        if (mark == std::string_view::npos) return {};
        start = mark + 1;
    }
    const size_t end = record.find('^', start);
    return record.substr(start,
                         end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string LoadPiece(std::string_view record, int n) {
    return std::string(PieceOf(record, n));
}

// The loading window now showing, to name the step in progress.
frmMessage *LoadingWindow() {
    // The first open frmMessage wins; with none open, the step captions are simply not shown.
    for (zor::Form *form : zor::Forms())
        if (auto *message = dynamic_cast<frmMessage *>(form)) return message;
    return nullptr;
}

constexpr const char *kLoadDateTimeFormat = "mm/dd/yy@hh:nn";

// A record's date and time as the lists show it. The records of one visit
// follow one another with the same date, so the last one converted is kept.
class ShownDate {
public:
    // The returned reference changes on the next call with a different date, so callers must use
    // or copy it before converting again.
    const std::string &Of(std::string_view internal) {
        if (!held_ || internal != internal_) {
            internal_.assign(internal);
            shown_ = ConvertDT(internal_, kLoadDateTimeFormat);
            held_ = true;
        }
        return shown_;
    }

private:
    bool held_ = false;
    std::string internal_, shown_;
};

} // namespace

void LoadChartData() {
    // With no patient even the prescription flags stay as they were.
    if (gsPatientIEN.empty()) return;
    // One message at the end names every list the load could not read.
    ReadsOfAction reads;
    ChartLoaderSteps &loaders = ChartLoaders();
    // Nothing of the last read stands for the new one, but what could not
    // be read again keeps what it showed: its records come back and the
    // lists built from them stay as they were.
    std::vector<std::string> kept = std::move(gaChartRecords);
    // Slot 0 is left empty because every reader of the records starts at index 1.
    gaChartRecords.assign(1, std::string());
    bool chartDataRead = true;
    // Wraps a show function so it runs only if the lab step read the server and a chart is open.
    // chartDataRead is shared by reference with that step.
    auto onChart = [&chartDataRead](void (*show)(frmChart &)) {
        return [show, &chartDataRead] {
            if (!chartDataRead) return;
            if (frmChart *chart = frmChart::Current()) show(*chart);
        };
    };
    struct Step {
        const char *key;
        const char *caption;
        std::function<void()> run;
    };
    // Order matters: the lab step must come before the three chart steps, which read the records
    // it leaves. A loader that is not set is an empty function and is skipped at the run.
    const Step steps[] = {
        {"ZORTLR", "Getting Lab Data...",
         [&] {
             chartDataRead = LoadLabData();
             // Putting the old records back lets later readers, such as the lab visit tags, still
             // find what the lists show.
             if (!chartDataRead) gaChartRecords = std::move(kept);
         }},
        {"ZORTLR", "Getting Visit Data...", onChart(ShowLabVisits)},
        {"ZORTLR", "Getting Other Data...", onChart(ShowMeasurements)},
        {"ZORTPV", "Getting POV Data...", onChart(ShowPOVs)},
        {"ZORTRX", "Getting Med Data...", loaders.GetPolvanMedData},
        {"ZORTLR", "Getting Chart Data...", loaders.LoadPharmacySiteParameters},
        {"ZORTPR", "Getting Problems Data...", loaders.GetProbData},
        {"ZORTFS", "Getting FaceSheet Data...", loaders.GetFaceData},
        {"ZORTAP", "Getting Appointment Data...", loaders.GetAppointmentData},
        {"ZORTXR", "Getting Radiology Data...", loaders.GetRadiologyData},
        {"ZORTEP", "Getting Education Data...", loaders.GetEducationData},
        {"ZORTHS", "Getting Health Summary Param Data...", loaders.LoadHealthSummaryType},
        {"ZORBHT", "Getting BH Data...", loaders.GetBHData},
    };
    auto load = [&] {
        for (const Step &step : steps) {
            if (!UserHasKey(step.key)) continue;
            if (frmMessage *message = LoadingWindow()) message->ShowMessage(step.caption);
            if (step.run) step.run();
        }
    };
    // Read again (a new view), each list keeps the entry chosen in it. The
    // problems and their notes keep theirs by their own read.
    if (frmChart *c = frmChart::Current())
        KeepChoices({&c->lvLabVisit, &c->lvMeasurements, &c->lvPOVs, &c->lvMedications,
                     &c->lvReferralRec, &c->lvSDAppt, &c->lvXRAY, &c->lvEDProto,
                     &c->lvPersonalHistory, &c->lvVisit, &c->lvCase, &c->lvTreatPlan,
                     &c->lvSuicide},
                    load);
    else
        load();
    // Cleared after every load that has a patient, whichever steps the user's keys allowed.
    gbRXArraysLoaded = kFalse;
    gbRXAllergyLoaded = kFalse;
}

void SetEducationTabsByKey() {
    zor::Screen::SetMousePointer(zor::vbDefault);
    frmChart *chart = frmChart::Current();
    if (!chart) return;
    chart->tabPolvan.SetTabVisible(0, false);
    chart->tabPolvan.SetTabVisible(2, false);
    chart->tabPolvan.SetTabVisible(1, UserHasKey("ZORTEP"));
}

std::string ChartDataRequest() {
    std::string end = gsDataViewEnd;
    // The server wants an end; the view itself keeps none.
    if (!gsDataViewStart.empty() && end.empty()) end = rt::Format(rt::Date(), "mm/dd/yy");
    return "ZOR CHARTDATA^" + gsPatientIEN + "^" + rt::Format(gnViewOption, "#") + "^" +
           rt::Format(gnViewNumber, "#") + "^" + gsDataViewStart + "^" + end;
}

bool LoadLabData() {
    // An empty optional means the server could not be reached; a reply that came back, even a bad
    // one, is not this case.
    const std::optional<std::string> read = ReadServer(ChartDataRequest());
    if (!read) {
        // The records and lists of the last read stay as they were.
        for (const char *what :
             {"the lab visits and results", "the measurements", "the purposes of visit"})
            Unread(what);
        return false;
    }
    gsChartDataReply = *read;
    std::string_view reply(gsChartDataReply);
    // Anything from the first 0x04 byte on is ignored. An empty or "ERROR" reply is never parsed,
    // yet true is still returned, so in a chart load the lists are cleared from the single empty
    // record left there.
    reply = reply.substr(0, reply.find('\x04'));
    bool parsed = false;
    if (!reply.empty() && reply != "ERROR") parsed = ParseChartData();
    if (!parsed) InfoMsg("Unable To Collect Lab Data!");
    return true;
}

// Option 2 lists all visits in the range, option 1 the last count. For option 1 with no start and
// 5 visits: "Last 5 Visits ". Any other option gives "", and FillLabVisits then leaves the title
// alone.
std::string LabVisitsCaption(int count) {
    const std::string n = " " + std::to_string(count);
    const std::string &s = gsDataViewStart, &e = gsDataViewEnd;
    if (gnViewOption == 2) {
        if (s.empty()) return " All Lab Visits (" + n + ")";
        if (!e.empty()) return " All Lab Visits " + s + " Thru " + e + " (" + n + ")";
        return n + " All Lab Visits Starting At " + s + " (" + n + ")";
    }
    if (gnViewOption == 1) {
        if (s.empty()) return "Last" + n + " Visits ";
        if (!e.empty()) return " Last" + n + " Visits (" + s + " Thru " + e + ")";
        return " Last" + n + " Visits Starting At " + s;
    }
    return {};
}

namespace {

void FillLabVisits(frmChart &chart) {
    zor::ListView &list = chart.lvLabVisit;
    list.ListItems().Clear();
    zor::ListFill fill(list);
    int n = 0;
    ShownDate date;
    // Only VISIT records whose flags (piece 6) contain "L" are listed. The tag keeps the record's
    // index k so a chosen row leads back to its record.
    for (size_t k = 1; k < gaChartRecords.size(); ++k) {
        LetMessagesRun();
        const std::string &record = gaChartRecords[k];
        if (PieceOf(record, 2) != "VISIT") continue;
        const std::string_view flags = PieceOf(record, 6);
        if (flags.find('L') == std::string_view::npos) continue;
        zor::ListItem &row = list.ListItems().Add(-1, "", date.Of(PieceOf(record, 1)));
        row.SetSubItem(1, LoadPiece(record, 4));
        row.SetSubItem(2, std::string(flags));
        row.SetTag(std::to_string(k));
        ++n;
    }
    if (gnViewOption == 1 || gnViewOption == 2) chart.frLabVisits.SetCaption(LabVisitsCaption(n));
}

void FillMeasurements(frmChart &chart) {
    zor::ListView &list = chart.lvMeasurements;
    list.ListItems().Clear();
    zor::ListFill fill(list);
    ShownDate date;
    for (size_t k = 1; k < gaChartRecords.size(); ++k) {
        LetMessagesRun();
        const std::string &record = gaChartRecords[k];
        // SITEP carries its type in piece 1, unlike the others. Pieces 2 to 5 starting with "Y"
        // add 1, 2, 4 and 8; "Y","N","Y","N" gives 5.
        if (PieceOf(record, 1) == "SITEP") {
            int16_t types = 0;
            const int weights[] = {1, 2, 4, 8};
            for (int i = 0; i < 4; ++i)
                if (PieceOf(record, i + 2).substr(0, 1) == "Y") types += weights[i];
            gnLabCollectTypes = types;
        } else if (PieceOf(record, 2) == "MEAS") {
            zor::ListItem &row = list.ListItems().Add(-1, "", date.Of(PieceOf(record, 1)));
            row.SetSubItem(1, LoadPiece(record, 3));
            row.SetSubItem(2, LoadPiece(record, 4));
            row.SetSubItem(3, LoadPiece(record, 5));
        }
    }
}

void FillPOVs(frmChart &chart) {
    zor::ListView &list = chart.lvPOVs;
    list.ListItems().Clear();
    zor::ListFill fill(list);
    std::string previous;
    ShownDate shown;
    for (size_t k = 1; k < gaChartRecords.size(); ++k) {
        LetMessagesRun();
        const std::string &record = gaChartRecords[k];
        if (PieceOf(record, 2) != "POV") continue;
        const std::string &date = shown.Of(PieceOf(record, 1));
        // Only the first row of a date shows it. A second purpose of the same visit gets " ", and
        // previous then still holds that date.
        zor::ListItem &row = list.ListItems().Add(-1, "", date != previous ? date : " ");
        row.SetSubItem(1, LoadPiece(record, 3));
        row.SetSubItem(2, LoadPiece(record, 4));
        previous = date;
    }
}

} // namespace

// KeepChoice rebuilds the list through the fill and restores the row chosen before.
void ShowLabVisits(frmChart &chart) {
    KeepChoice(chart.lvLabVisit, [&chart] { FillLabVisits(chart); });
}

void ShowMeasurements(frmChart &chart) {
    KeepChoice(chart.lvMeasurements, [&chart] { FillMeasurements(chart); });
    // What the tab draws the list from again is this view's.
    chart.LoadMeasurementArray();
}

void ShowPOVs(frmChart &chart) {
    KeepChoice(chart.lvPOVs, [&chart] { FillPOVs(chart); });
}

} // namespace zorvane
