/*
 * Fills and drives the Labs page. Lab results come from gaLabResults and visits from
 * gaChartRecords, both read from index 1. GetVisitData lists the VISIT records, each row's tag
 * holding its record index. GetLabResults and GetVisitResults turn results into rows of
 * lvLabResults, grouped by the date key in piece 1 and filtered by the specimen mask in
 * gnLabSpecimenTypes, which GetTypes builds from the four check boxes. The Microbiology button
 * walks the V MICROBIOLOGY file through an IMFile instead. A press on lvLabVisit records the hit
 * row in bRowHit and nHitRow, which the Click handler then reads, so the two must run in that
 * order.
 */
#include "zorvane/chart/frmChart_labs.h"
#include "zorvane/lab/frmIntLabs.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/lab/frmOrderTests.h"
#include "zorvane/lab/frmTrend.h"
#include "zorvane/startup/frmMessage.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace zorvane {

namespace {

// The format used for result and microbiology dates; GetVisitData uses the same pattern without
// the trailing blank.
constexpr const char *kKeyFormat = "mm/dd/yy@hh:nn ";

// Piece n of a caret-delimited record, counted from 1.
std::string P(const std::string &record, int n) {
    return GetPiece(record, "^", n);
}

// gaLabResults keeps its entries from index 1; entry 1 is read as the
// empty text when the patient has no lab result at all.
size_t LabUpperBound() {
    // Three or more slots give the last index (a size of 3 gives 2); two, one or no slots give 1,
    // so the loops below always run at least once.
    return gaLabResults.size() > 2 ? gaLabResults.size() - 1 : 1;
}

const std::string &LabEntry(size_t i) {
    static const std::string empty;
    // An index past the end reads as one shared empty string rather than failing.
    return i < gaLabResults.size() ? gaLabResults[i] : empty;
}

bool MicroAllowed() {
    // Microbiology is offered only to holders of ZORLM.
    return UserHasKey("ZORLM");
}

bool Contains(const std::string &text, const char *part) {
    return text.find(part) != std::string::npos;
}

// The running values of the two lab views.
struct ResultRun {
    // lastKey is the date key of the result before, lastPanel the last panel heading under this
    // key, and lastTest the test name before; together they place the separator rows.
    std::string lastKey, lastPanel, lastTest;
};

// Where a result goes after its date or blank row: a panel heading after
// other results, and the first loose test after a panel's members, get a
// row of their own so that the row before stays as a separator.
zor::ListItem &PanelRow(zor::ListView &list, zor::ListItem &row, const std::string &test,
                        ResultRun &run) {
    // Under one date, a panel heading that follows other results or another panel takes a fresh
    // blank row of its own. The first panel heading under a date uses the row it was given.
    if (Contains(test, "<<PANEL>>")) {
        zor::ListItem *current = &row;
        if (!run.lastPanel.empty() || !run.lastTest.empty())
            current = &list.ListItems().Add(-1, "", " ");
        run.lastPanel = test;
        return *current;
    }
    // A test name starting with two blanks is a panel member; the first test after members that
    // lacks them gets a new row, as with "  WBC" followed by "GLUCOSE".
    if (run.lastTest.rfind("  ", 0) == 0 && test.rfind("  ", 0) != 0)
        return list.ListItems().Add(-1, "", " ");
    return row;
}

// The pieces 1 to 9 of a LabResultRecord, cut in one pass: a long history
// has tens of thousands of results to list.
struct LabPieces {
    std::string_view at[10];
    // at[0] is unused, and pieces past the record's end keep empty views; "A^B^C" gives at[1]="A",
    // at[2]="B" and at[3]="C", then stops. The views point into the record, which must outlive
    // this object.
    explicit LabPieces(std::string_view record) {
        for (int n = 1; n <= 9; ++n) {
            const size_t mark = record.find('^');
            at[n] = record.substr(0, mark);
            if (mark == std::string_view::npos) break;
            record.remove_prefix(mark + 1);
        }
    }
    // Only n from 0 to 9 is in range.
    std::string operator()(int n) const { return std::string(at[n]); }
};

void FillResultRow(zor::ListItem &row, const LabPieces &p) {
    row.SetSubItem(1, p(2));
    // Result and flag are joined with two blanks, which is what the lab report splits on to print
    // them in separate columns.
    row.SetSubItem(2, p(4) + "  " + p(5));
    row.SetSubItem(3, p(6));
    const std::string low = p(7), high = p(8);
    std::string normals;
    // When pieces 7 and 8 are both set, piece 8 comes first: "3.5" and "5.0" show as "5.0-3.5".
    // When only one is set, it shows alone.
    if (!low.empty() && !high.empty())
        normals = high + "-" + low;
    else
        normals = !high.empty() ? high : low;
    row.SetSubItem(4, normals);
    row.SetSubItem(5, p(9));
}

struct LabListColumn {
    const char *caption;
    double width; // twips
};

void SetColumns(zor::ListView &list, std::initializer_list<LabListColumn> columns) {
    // The columns are rebuilt each time, so the same list can switch between the lab and
    // microbiology layouts.
    list.SetView(zor::lvwReport);
    list.ColumnHeaders().Clear();
    for (const LabListColumn &c : columns)
        list.ColumnHeaders().Add(-1, "", c.caption, static_cast<int>(c.width));
}

void SetLabColumns(frmChart &f, int testWidth) {
    // Widths are multiples of the window's text widths of "X" and "9"; testWidth is 32 for all
    // results and 16 for one visit.
    const double x = f.TextWidth("X"), nine = f.TextWidth("9");
    SetColumns(f.lvLabResults, {{"Date/Time", 15 * nine},
                                {"Test", testWidth * x},
                                {"Result", 6 * x},
                                {"Units", 6 * x},
                                {"Normals", 15 * nine},
                                {"Specimen", 16 * x}});
}

std::string Value(vantor::IMFile &file, const std::string &field) {
    std::string v;
    file.get_Value(field, "", v);
    return v;
}

// These helpers turn the file's int16 out-flags into bools, and any nonzero value counts as true.
bool AtEnd(vantor::IMFile &file) {
    int16_t eof = 0;
    file.get_EOF(eof);
    return eof != 0;
}

bool HasMore(vantor::IMFile &file) {
    int16_t more = 0;
    file.get_IsMore(more);
    return more != 0;
}

} // namespace

int SpecimenClass(const std::string &specimen) {
    // Returns one bit of the specimen mask: blood 1, urine 2, CSF 4, and 8 for anything else or
    // empty. Blood terms are checked first, so a name holding both BLOOD and CSF gives 1.
    if (specimen.empty()) return 8;
    if (Contains(specimen, "SERUM") || Contains(specimen, "BLOOD") || Contains(specimen, "PLASMA"))
        return 1;
    if (Contains(specimen, "CSF")) return 4;
    if (Contains(specimen, "URINE")) return 2;
    return 8;
}

std::string SpecimenTypeString(int mask) {
    // 15 means every bit is set. Mask 3 builds "Bld,Urn,", drops the trailing comma and returns
    // "<Bld,Urn>"; mask 8 gives "<Oth>".
    if (mask == 15) return "<All>";
    std::string text;
    if (mask & 1) text += "Bld,";
    if (mask & 2) text += "Urn,";
    if (mask & 4) text += "Csf,";
    if (mask & 8) text += "Oth";
    if (!text.empty() && text.back() == ',') text.pop_back();
    return "<" + text + ">";
}

std::string MicroStatusText(const std::string &code) {
    // Codes other than R, A and O are shown as they come.
    if (code == "R") return "Done";
    if (code == "A") return "In Lab";
    if (code == "O") return "Ordered";
    return code;
}

void frmChart::LabsTab::Connect() {
    ChartOpeners().IntLabs = ShowIntLabs;
    ChartOpeners().Trend = ShowTrend;
    ConnectOrderTests();
}

// A lab visit is known by its text and its first sub-item, joined with |.
frmChart::LabsTab::LabsTab(frmChart &chart)
    : TabPart(chart), cmdPlus(chart.frLabResults, "cmdPlus", "+"),
      visitChosen_(chart.lvLabVisit,
                   [](const zor::ListItem &row) { return row.Text() + "|" + row.SubItem(1); }) {
    f.frLabVisits.Move(120, 480, 9450, 1740);
    f.lvLabVisit.Move(120, 255, 9210, 1365);
    f.frLabResults.Move(120, 2280, 9450, 2700);
    f.frLabResults.SetCaption(" All Results ");
    f.lvLabResults.Move(120, 255, 9210, 2325);
    cmdPlus.Move(9450 - 120 - 375, 0, 375, 255);
    cmdPlus.SetFontBold(true);
    f.cmdLabs.SetCaption("Labs");
    f.cmdMicro.SetCaption("Micro&biology");
    f.cmdTrends.SetCaption("Graph");
    f.cmdOrderLabs.SetCaption("Order Labs");
    f.cmdIntLabs.SetCaption("Interim Labs");
    f.cmdChangeVView.SetCaption("Change View");
    f.cmdPrintLabs.SetCaption("Print");
    int left = 120;
    // The seven buttons sit 1335 twips apart starting at 120, so the last one starts at 8130 and
    // ends at 9405.
    for (zor::CommandButton *b : {&f.cmdLabs, &f.cmdMicro, &f.cmdTrends, &f.cmdOrderLabs,
                                  &f.cmdIntLabs, &f.cmdChangeVView, &f.cmdPrintLabs}) {
        b->Move(left, 5100, 1275, 375);
        left += 1335;
    }
    f.Frame11.SetCaption(" Specimen Type ");
    f.Frame11.Move(120, 4500, 6375, 555);
    const char *specimens[] = {"Blood", "Urine", "CSF", "Other"};
    for (int i = 0; i <= 3; ++i) {
        zor::CheckBox &box = f.ckbLabSpec.Add(i, f.Frame11, specimens[i]);
        // The boxes step 1095 twips: Blood at 120, Urine at 1215, CSF at 2310 and Other at 3405.
        box.Move(120 + i * 1095, 225, 1035, 255);
        // The frame is hidden: the focus move may fail, and that is no matter.
        box.Click = [this] {
            if (f.cmdRedispTests.EffectivelyVisible() && f.cmdRedispTests.Enabled())
                f.cmdRedispTests.SetFocus();
        };
    }
    f.cmdSpecAll.SetCaption("All");
    f.cmdRedispTests.SetCaption("Redisplay Tests");
    f.cmdSpecAll.Move(4560, 180, 735, 315);
    f.cmdRedispTests.Move(5355, 180, 915, 315);
    // The specimen frame and the Clear button are laid out but start hidden.
    f.Frame11.SetVisible(false);
    f.cmdVisitClear.SetCaption("Clear ");
    f.cmdVisitClear.Move(8100, 4500, 1215, 375);
    f.cmdVisitClear.SetVisible(false);

    f.cmdChangeVView.Click = [this] { ChangeView(); };
    f.cmdMicro.Click = [this] { Micro_Click(); };
    f.cmdLabs.Click = [this] { Labs_Click(); };
    f.cmdRedispTests.Click = [this] { RedispTests_Click(); };
    f.cmdSpecAll.Click = [this] { SpecAll_Click(); };
    f.cmdVisitClear.Click = [this] { VisitClear_Click(); };
    f.lvLabVisit.MouseDown = [this](int, int, float x, float y) { LabVisit_MouseDown(x, y); };
    f.lvLabVisit.Click = [this] { LabVisit_Click(); };
    cmdPlus.Click = [this] { Plus_Click(); };
    f.cmdTrends.Click = [] {
        if (ChartOpeners().Trend) ChartOpeners().Trend();
    };
    f.cmdOrderLabs.Click = [] {
        if (ChartOpeners().OrderTests) ChartOpeners().OrderTests();
    };
    f.cmdIntLabs.Click = [] {
        if (ChartOpeners().IntLabs) ChartOpeners().IntLabs();
    };
}

void frmChart::LabsTab::ChangeView() {
    // gbDialogOK is reset first, so only a dialog that sets it starts the reload.
    gbDialogOK = kFalse;
    if (Openers().ChangeView) Openers().ChangeView();
    if (!gbDialogOK) return;
    zor::DoEvents();
    // Loader mode 1 is set before the modal loading window runs; the braces end that window's life
    // before the pointer is restored.
    gnLoaderMode = 1;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    {
        frmMessage loading;
        loading.Show(zor::vbModal);
    }
    zor::DoEvents();
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmChart::LabsTab::TickAllSpecimens() {
    for (int i = 0; i <= 3; ++i)
        f.ckbLabSpec[i].SetValue(zor::vbChecked);
}

void frmChart::LabsTab::Micro_Click() {
    f.frLabResults.SetCaption(" Microbiology Results For " + sChosenLabVisit + " ");
    f.lvLabResults.ListItems().Clear();
    const double x = f.TextWidth("X"), nine = f.TextWidth("9"), high = f.TextHeight("9");
    SetColumns(f.lvLabResults, {{"Visit Date/Time", 15 * x},
                                {"Culture", 15 * nine},
                                {"Status", 6 * x},
                                {"Organism", 16 * x},
                                {"Drugs", 15 * nine},
                                {"Result", 15 * x},
                                {"Specimen", 13.8 * x},
                                {"Accession", 13.8 * x},
                                {"Collection Date", 15 * high}});
    f.cmdMicro.SetEnabled(false);
    f.cmdLabs.SetEnabled(true);
    GetMicrobiologyData();
}

void frmChart::LabsTab::Labs_Click() {
    // Labs undoes what Microbiology did: the visit list is enabled again, all four boxes are
    // ticked (mask 15) and all results are listed.
    f.lvLabVisit.SetEnabled(true);
    TickAllSpecimens();
    gnLabSpecimenTypes = static_cast<int16_t>(f.GetTypes());
    f.GetLabResults();
    f.cmdLabs.SetEnabled(false);
    f.cmdMicro.SetEnabled(MicroAllowed());
}

void frmChart::LabsTab::RedispTests_Click() {
    // The mask is read again from the boxes. With a visit selected, only its results are listed;
    // otherwise all are.
    gnLabSpecimenTypes = static_cast<int16_t>(f.GetTypes());
    if (zor::ListItem *row = f.lvLabVisit.SelectedItem())
        f.GetVisitResults(*row);
    else
        f.GetLabResults();
    f.cmdMicro.SetEnabled(MicroAllowed());
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmChart::LabsTab::SpecAll_Click() {
    TickAllSpecimens();
    f.cmdRedispTests.SetValue(true);
    f.cmdMicro.SetEnabled(MicroAllowed());
}

bool frmChart::LabsTab::ResetSpecimenFilter() {
    TickAllSpecimens();
    gnLabSpecimenTypes = static_cast<int16_t>(f.GetTypes());
    f.GetLabResults();
    return true;
}

void frmChart::LabsTab::VisitClear_Click() {
    // Clearing the selection returns to all results under the boxes' current mask; Clear stays
    // disabled until a visit is chosen again.
    f.lvLabVisit.ClearSelection();
    gnLabSpecimenTypes = static_cast<int16_t>(f.GetTypes());
    f.GetLabResults();
    f.cmdVisitClear.SetEnabled(false);
    if (f.lvLabVisit.EffectivelyVisible() && f.lvLabVisit.Enabled()) f.lvLabVisit.SetFocus();
}

void frmChart::LabsTab::LabVisit_MouseDown(float x, float y) {
    // bRowHit is reset on every press, so a press outside any row makes the Click that follows do
    // nothing.
    f.bRowHit = false;
    if (zor::ListItem *row = f.lvLabVisit.HitTest(x, y)) {
        f.bRowHit = true;
        f.nHitRow = row->Index();
        return;
    }
    // A press right of the first column still takes the row on that line.
    for (float left = 1; left <= x; left += 15) {
        // The scan runs from x=1 in 15-twip steps up to the press, so a press at x=40 tries 1, 16
        // and 31.
        if (zor::ListItem *row = f.lvLabVisit.HitTest(left, y)) {
            f.bRowHit = true;
            f.nHitRow = row->Index();
            return;
        }
    }
}

void frmChart::LabsTab::LabVisit_Click() {
    if (!f.bRowHit) return;
    if (f.nHitRow < 1 || f.nHitRow > f.lvLabVisit.ListItems().Count()) return;
    zor::ListItem &row = f.lvLabVisit.ListItems()(f.nHitRow);
    // The chosen visit's text is kept in sChosenLabVisit for the Microbiology caption.
    f.lvLabVisit.SetSelectedItem(&row);
    sChosenLabVisit = row.Text();
    gnLabSpecimenTypes = static_cast<int16_t>(f.GetTypes());
    f.cmdVisitClear.SetEnabled(true);
    f.GetVisitResults(row);
}

void frmChart::LabsTab::Plus_Click() {
    zor::Frame &frame = f.frLabResults;
    zor::ListView &list = f.lvLabResults;
    // The caption tells the state: "+" enlarges the frame and saves its geometry, and "-" restores
    // it.
    if (cmdPlus.Caption() == "+") {
        nSavedFrameLeft = frame.Left();
        nSavedFrameTop = frame.Top();
        nSavedFrameWidth = frame.Width();
        nSavedFrameHeight = frame.Height();
        nSavedListHeight = list.Height();
        nSavedListWidth = list.Width();
        f.cmdMicro.SetVisible(false);
        f.cmdLabs.SetVisible(false);
        f.cmdIntLabs.SetVisible(false);
        // The enlarged frame fills the page from under the tab strip (which
        // would hide its caption and "-") down to the buttons that stay
        // shown (which would cover its rows).
        const int top = f.tabChart.ClientTop();
        int bottom = f.tabChart.Height();
        for (zor::CommandButton *b :
             {&f.cmdTrends, &f.cmdOrderLabs, &f.cmdChangeVView, &f.cmdPrintLabs})
            if (b->Visible() && b->Top() > top) bottom = std::min(bottom, b->Top() - 60);
        frame.Move(0, top, f.tabChart.Width(), bottom - top);
        // The list keeps its left and top margins, and its height leaves 1.3 times its top; a
        // 4000-twip frame with a 255 top gives 3668.
        list.Move(list.Left(), list.Top(), frame.Width() - 2 * list.Left(),
                  static_cast<int>(frame.Height() - 1.3 * list.Top()));
        // The visits it covers would show through the frame's caption row.
        f.frLabVisits.SetVisible(false);
        cmdPlus.SetCaption("-");
    } else {
        f.cmdMicro.SetVisible(true);
        f.cmdLabs.SetVisible(true);
        f.cmdIntLabs.SetVisible(true);
        f.frLabVisits.SetVisible(true);
        frame.Move(nSavedFrameLeft, nSavedFrameTop, nSavedFrameWidth, nSavedFrameHeight);
        // Only the list's width and height were saved; its left and top stay as they are.
        list.Move(list.Left(), list.Top(), nSavedListWidth, nSavedListHeight);
        cmdPlus.SetCaption("+");
    }
}

void frmChart::LabsTab::GetMicrobiologyData() {
    zor::ListView &list = f.lvLabResults;
    // The visit list stays disabled while microbiology is shown, until Labs enables it again.
    f.lvLabVisit.SetEnabled(false);
    zor::Screen::SetMousePointer(zor::vbHourglass);
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    // Without a record set, nothing is read or listed and the list stays cleared.
    if (!file) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        return;
    }
    file->put_File("V MICROBIOLOGY");
    file->put_XRef("SC:MIC|ZORSC1");
    file->put_Start(gsPatientIEN);
    const std::string tick = "`";
    // The finish value joins view start, view end, view number, 0 and 2 with back-quotes; start S,
    // end E and view 5 give "S`E`5`0`2".
    file->put_Finish(gsDataViewStart + tick + gsDataViewEnd + tick +
                     std::to_string(static_cast<long>(gnViewNumber)) + tick + "0" + tick + "2");
    // Each field spec is read back under its alias through Value.
    const std::pair<const char *, const char *> fields[] = {
        {"CULTURE", ".01"}, {"ORGANISM", ".04"},  {"DRUG", ".05"},
        {"RESULT", ".07"},  {"SPECIMEN", "1103"}, {"COLLDATE", "1201"},
        {"ACCN", ".06"},    {"VISIT", ".03"},     {"STATUS", "1109"}};
    for (const auto &[alias, spec] : fields)
        file->put_Field(alias, spec);
    int16_t opened = 0;
    file->OpenFile(opened);
    // Every batch of the walk before anything is listed: results cut short
    // by a lost server are not shown as the results.
    bool unread = !opened && ServerNotReached(*file);
    // The walk stops when a batch returns nothing or no more is flagged; only an empty batch from
    // an unreached server marks the read as failed.
    for (int16_t got = 1; opened && !unread && got && HasMore(*file);) {
        file->GetMore(got);
        unread = !got && ServerNotReached(*file);
    }
    if (unread) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        Unread("the microbiology results");
        return;
    }
    // A file that did not open while the server was reached shows nothing and gives no message.
    if (!opened) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        return;
    }
    file->MoveFirst();
    // An empty file, or a first record with no culture, gives the single notice row.
    if (AtEnd(*file) || Value(*file, "CULTURE").empty()) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        list.ListItems().Add(-1, "", "No Microbiology Data Found");
        int16_t closed = 0;
        file->CloseFile(closed);
        return;
    }
    // The last values decide which columns a row repeats, and a new visit date resets them all.
    std::string lastVisit, lastCulture, lastOrganism, lastDrug, lastSpecimen;
    {
        for (; !AtEnd(*file); file->MoveNext()) {
            const std::string culture = Value(*file, "CULTURE");
            const std::string organism = Value(*file, "ORGANISM");
            const std::string drug = Value(*file, "DRUG");
            const std::string result = Value(*file, "RESULT");
            const std::string specimen = Value(*file, "SPECIMEN");
            const std::string collected = Value(*file, "COLLDATE");
            const std::string accession = Value(*file, "ACCN");
            const std::string visit = Value(*file, "VISIT");
            // The status is a set of codes: its stored code tells the text.
            const std::string status = MicroStatusText(Value(*file, "STATUS-P"));

            zor::ListItem *row = nullptr;
            // Each record adds a row: the date row for a new visit, and a blank-text row
            // otherwise.
            if (visit != lastVisit) {
                row = &list.ListItems().Add(-1, "", ConvertDT(visit, kKeyFormat));
                lastVisit = visit;
                lastCulture.clear();
                lastOrganism.clear();
                lastDrug.clear();
                lastSpecimen.clear();
            } else {
                row = &list.ListItems().Add(-1, "", " ");
            }
            // A new specimen or culture fills every column. A new organism under them skips
            // culture and specimen. A new drug fills only status, drug, result, accession and
            // date. A record that matches all of them leaves its row blank.
            if (specimen != lastSpecimen || culture != lastCulture) {
                row->SetSubItem(1, culture);
                row->SetSubItem(2, status);
                row->SetSubItem(3, organism);
                row->SetSubItem(4, drug);
                row->SetSubItem(5, result);
                row->SetSubItem(6, specimen);
                row->SetSubItem(7, accession);
                row->SetSubItem(8, ConvertDT(collected, kKeyFormat));
                lastCulture = culture;
                lastOrganism = organism;
                lastDrug = drug;
                lastSpecimen = specimen;
            } else if (organism != lastOrganism) {
                row->SetSubItem(2, status);
                row->SetSubItem(3, organism);
                row->SetSubItem(4, drug);
                row->SetSubItem(5, result);
                row->SetSubItem(7, accession);
                row->SetSubItem(8, ConvertDT(collected, kKeyFormat));
                lastOrganism = organism;
                // A new organism starts its own drugs: the same drug as the
                // organism before must still show.
                lastDrug = drug;
            } else if (drug != lastDrug) {
                row->SetSubItem(2, status);
                row->SetSubItem(4, drug);
                row->SetSubItem(5, result);
                row->SetSubItem(7, accession);
                row->SetSubItem(8, ConvertDT(collected, kKeyFormat));
                lastDrug = drug;
            }
        }
    }
    int16_t closed = 0;
    file->CloseFile(closed);
    zor::Screen::SetMousePointer(zor::vbDefault);
}

// ---- public members of the window --------------------------------------------

int frmChart::GetTypes() {
    // Box i adds 2 to the power i, so Blood and CSF ticked give 5; none ticked is read as all, 15.
    int mask = 0;
    const int weights[] = {1, 2, 4, 8};
    for (int i = 0; i <= 3; ++i)
        if (ckbLabSpec.Exists(i) && ckbLabSpec[i].Value() == zor::vbChecked) mask += weights[i];
    return mask == 0 ? 15 : mask;
}

std::string frmChart::GetTypeString() {
    // Mask 5 gives "<Bld,Csf>".
    return SpecimenTypeString(gnLabSpecimenTypes);
}

void frmChart::GetLabResults() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    lvLabResults.ListItems().Clear();
    SetLabColumns(*this, 32);
    zor::ListFill fill(lvLabResults);
    int count = 0;
    ResultRun run;
    for (size_t i = 1; i <= LabUpperBound(); ++i) {
        const LabPieces p(LabEntry(i));
        // A result whose specimen bit is not in the mask is skipped and not counted.
        if (!(SpecimenClass(p(9)) & gnLabSpecimenTypes)) continue;
        ++count;
        zor::ListItem *row = nullptr;
        // A new date key adds an empty separator row, then the date row, and starts the panel
        // tracking over; the same key adds a blank-text row.
        if (p.at[1] != run.lastKey) {
            lvLabResults.ListItems().Add(-1, "", " ");
            row = &lvLabResults.ListItems().Add(-1, "", ConvertDT(p(1), kKeyFormat));
            run.lastPanel.clear();
            run.lastTest.clear();
        } else {
            row = &lvLabResults.ListItems().Add(-1, "", " ");
        }
        const std::string test = p(2);
        // PanelRow may add another row, and it returns the row the result goes on.
        row = &PanelRow(lvLabResults, *row, test, run);
        FillResultRow(*row, p);
        // lastKey takes the key only of listed results, so a skipped result never starts a date
        // group.
        run.lastKey = p.at[1];
        run.lastTest = test;
    }
    frLabResults.SetCaption(" All Tests (" + rt::Format(count, "###") + ") " + GetTypeString());
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmChart::GetVisitResults(zor::ListItem &visitRow) {
    // Microbiology is offered for a visit only when its sub-item 2 holds a B and the user holds
    // ZORLM.
    if (visitRow.SubItem(2).find('B') != std::string::npos)
        cmdMicro.SetEnabled(UserHasKey("ZORLM"));
    else
        cmdMicro.SetEnabled(false);
    // The tag holds the gaChartRecords index that GetVisitData stored; an index outside 1 to size
    // - 1 leaves the key empty.
    const long index = std::atol(visitRow.Tag().c_str());
    std::string visitKey;
    if (index >= 1 && static_cast<size_t>(index) < gaChartRecords.size())
        visitKey = P(gaChartRecords[static_cast<size_t>(index)], 1);
    lvLabResults.ListItems().Clear();
    SetLabColumns(*this, 16);
    zor::ListFill fill(lvLabResults);
    int count = 0;
    ResultRun run;
    for (size_t i = 1; i <= LabUpperBound(); ++i) {
        const LabPieces p(LabEntry(i));
        // Only results whose piece 1 equals the visit record's piece 1 are kept, and then the
        // specimen mask applies.
        if (p.at[1] != visitKey) continue;
        if (!(SpecimenClass(p(9)) & gnLabSpecimenTypes)) continue;
        zor::ListItem *row = nullptr;
        // The first match gets the visit's date row and later ones get blank-text rows; no
        // separator row is added here.
        if (count == 0) {
            row = &lvLabResults.ListItems().Add(-1, "", ConvertDT(p(1), kKeyFormat));
            run.lastPanel.clear();
            run.lastTest.clear();
        } else {
            row = &lvLabResults.ListItems().Add(-1, "", " ");
        }
        const std::string test = p(2);
        row = &PanelRow(lvLabResults, *row, test, run);
        FillResultRow(*row, p);
        ++count;
        run.lastTest = test;
    }
    frLabResults.SetCaption(" " + std::to_string(count) + " Tests For Chosen Visit: " +
                            ConvertDT(visitKey, kKeyFormat) + " " + GetTypeString());
}

void frmChart::GetVisitData() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    lvLabVisit.ListItems().Clear();
    int count = 0;
    // Records from index 1 whose piece 2 is VISIT are listed, and each tag keeps k for
    // GetVisitResults.
    for (size_t k = 1; k < gaChartRecords.size(); ++k) {
        const std::string &record = gaChartRecords[k];
        if (P(record, 2) != "VISIT") continue;
        zor::ListItem &row =
            lvLabVisit.ListItems().Add(-1, "", ConvertDT(P(record, 1), "mm/dd/yy@hh:nn"));
        row.SetSubItem(1, P(record, 4));
        row.SetTag(std::to_string(k));
        ++count;
    }
    const std::string n = " " + std::to_string(count);
    const std::string &s = gsDataViewStart, &e = gsDataViewEnd;
    // both means start and end are set, and startOnly means only the start is set; neither gives a
    // caption with no range.
    const bool both = !s.empty() && !e.empty(), startOnly = !s.empty() && e.empty();
    std::string caption;
    // gnViewOption 1 and 2 choose the caption first, and only otherwise does gnViewNumber 9999
    // choose the labs-only wording. For example, option 1 with both set and 4 visits gives " Last
    // 4 Visits (S Thru E)".
    if (gnViewOption == 1) {
        if (both)
            caption = " Last" + n + " Visits (" + s + " Thru " + e + ")";
        else if (startOnly)
            caption = " Last" + n + " Visits Starting At " + s;
        else
            caption = "Last" + n + " Visits ";
    } else if (gnViewOption == 2) {
        if (both)
            caption = " All Lab Visits " + s + " Thru " + e + " (" + n + ")";
        else if (startOnly)
            caption = n + " All Lab Visits Starting At " + s + " (" + n + ")";
        else
            caption = " All Lab Visits (" + n + ")";
    } else if (gnViewNumber == 9999) {
        if (both)
            caption = " All Lab Visits " + s + " Thru " + e + " With Labs Only (" + n + ")";
        else if (startOnly)
            caption = " All Lab Visits Starting At " + s + " With Labs Only (" + n + ")";
        else
            caption = " All Visits With Labs Only (" + n + ")";
    } else {
        if (both)
            caption = " Last" + n + " Visits With Labs (" + s + " Thru " + e + ")";
        else if (startOnly)
            caption = " Last" + n + " Visits With Labs Starting At " + s;
        else
            caption = " Last" + n + " Visits With Labs ";
    }
    frLabVisits.SetCaption(caption);
}

} // namespace zorvane
