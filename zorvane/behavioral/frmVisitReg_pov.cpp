// The visit form's "POV" page: the problems (Axis I and II), Axis III,
// the Axis IV codes and Axis V.
#include "zorvane/behavioral/frmVisitReg.h"

#include "vantor/imfile.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

void frmVisitReg::LayOutPOVPage() {
    lblPOV.Move(120, 480, 6000, 255);
    lblPOV.SetFontBold(true);
    lblAxis1.Move(120, 760, 11535, 255);
    frAxis1.Move(120, 1020, 11655, 2340);
    lvAxis1.Move(120, 300, 10200, 1920);
    cmdAxis1Add.Move(10440, 300, 1095, 345);
    cmdAxis1Edit.Move(10440, 720, 1095, 345);
    cmdAxis1Delete.Move(10440, 1140, 1095, 345);
    frAxis3.Move(120, 3420, 5700, 2040);
    txtAxis3.Move(120, 300, 5460, 1620);
    txtAxis3.SetScrollBars(2);
    frAxis4.Move(5940, 3420, 5835, 2040);
    lvAxis4.Move(120, 300, 4440, 1620);
    cmdAxis4Add.Move(4620, 300, 1095, 345);
    cmdAxis4Delete.Move(4620, 720, 1095, 345);
    lblAxis5.Move(120, 5640, 5100, 255);
    txtAxis5.Move(5280, 5610, 615, 315);
    txtAxis5.SetMaxLength(3);
    Check1.Move(6300, 5640, 3300, 255);
    Check1.SetVisible(false);
}

// Zero-width columns stay hidden, so only Code and Narrative show. ArrayIndex holds the row
// record's index in aPOVRows or aAxis4Rows; the save finds a list row again by comparing the row's
// text with that index (ListRowOf).
void frmVisitReg::SetPOVColumns() {
    SetReportColumns(lvAxis1, {{"ArrayIndex", 0},
                               {"IEN", 0},
                               {"Code", 6},
                               {"Narrative", 50},
                               {"AED", 0},
                               {"Description", 0},
                               {"POV IEN", 0}});
    SetReportColumns(lvAxis4,
                     {{"ArrayIndex", 0}, {"IEN", 0}, {"Code", 6}, {"Narrative", 50}, {"AED", 0}, {"POV IEN", 0}});
}

void frmVisitReg::LoadProblems(bool opened) {
    lvAxis1.ListItems().Clear();
    aPOVRows.assign(1, "");
    nPOVRows = 0;
    // A new visit, or a record set that did not open, leaves the list empty with nPOVRows at 0.
    if (!gbEditMode || !opened) return;
    vantor::IMFile &file = *oPOVFile;
    // Every entry: a visit may hold more problems than one batch brings.
    const std::string visit = VisitIEN();
    // Entries of other visits in the set are skipped by the OfThisVisit test.
    ForEachRecord(file, true, [&] {
        if (!OfThisVisit(file, visit)) return;
        const std::string entry = FieldValue(file, "IEN");
        const std::string code = FieldValue(file, "sAxis1s");
        const std::string narrative = FieldValue(file, "sAxis1_Narr");
        // Row record "entry^internal code^narrative^ ": the blank fourth piece marks a row as
        // loaded and unchanged. The list row shows the external code instead.
        AddLoadedRow(lvAxis1, aPOVRows, entry + "^" + FieldValue(file, "sAxis1s-P") + "^" + narrative + "^ ",
                     {entry, code, narrative});
    });
    // One row record was appended per matching entry after the empty slot 0, so the count is the
    // size less one.
    nPOVRows = int(aPOVRows.size()) - 1;
    SelectCurrentRow(lvAxis1);
}

// Builds the Axis IV rows from the visit record's sAxis4s multiple. Each entry's IENS is kept as
// the row's entry and later identifies it when it is removed.
void frmVisitReg::LoadAxis4Rows() {
    lvAxis4.ListItems().Clear();
    aAxis4Rows.assign(1, "");
    nAxis4Rows = 0;
    vantor::IMFile &visit = *oVisitFile;
    int32_t count = 0;
    visit.CreateFieldSet("sAxis4s", count);
    const std::string ien = VisitIEN();
    for (int32_t n = 1; n <= count; ++n) {
        std::string iens;
        visit.get_FieldSetIENs(n, iens);
        const std::string code = FieldValue(visit, "sAxis4s", iens);
        // The narrative is kept under the code's own entry.
        const std::string narrative =
            FieldValue(visit, "sAxis4_Narr", ien + "," + FieldValue(visit, "sAxis4s-P", iens));
        AddLoadedRow(lvAxis4, aAxis4Rows, iens + "^" + code + "^" + narrative + "^ ", {iens, code, narrative, ""});
    }
    // A field set that reports a negative count still leaves the count at 0.
    nAxis4Rows = count > 0 ? count : 0;
    SelectCurrentRow(lvAxis4);
}

} // namespace zorvane
