// The visit form's entry lists: problems, Axis IV codes, procedures,
// secondary providers and drug types. Nothing is filed here: beside its
// rows each list keeps one record per row, "entry^pointer^narrative^flag",
// which tells the save what to do ("A" add, "E" edit, "D" delete, " " a
// stored row left alone, "" a new row deleted again). A row's text is the
// index of its record; records are never removed while the window is open.
#include "zorvane/behavioral/frmVisitReg.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/frmAlterPOV.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"

namespace zorvane {

namespace {

// Sub-items of the lists' columns (the row text "ArrayIndex" is column 1).
constexpr int kPOVColAED = 4, kPOVColPointer = 6;
constexpr int kAxis4ColAED = 4, kAxis4ColPointer = 5;
constexpr int kCPTColAED = 4, kCPTColPointer = 5;

// Piece `piece` of a row record replaced, by the general routine library.
std::string WithRowPiece(const std::string &record, int piece, const std::string &value) {
    std::string out = record;
    if (auto lib = goLib.Get()) lib->SetPiece(record, value, "^", int16_t(piece), out);
    return out;
}

int RowIndex(const zor::ListItem &row) {
    return int(rt::Val(row.Text()));
}

} // namespace

void frmVisitReg::WireLists() {
    cmdAxis1Add.Click = [this] { AddProblems(); };
    cmdAxis1Edit.Click = [this] { EditProblem(); };
    cmdAxis1Delete.Click = [this] { DeleteListRow(lvAxis1, aPOVRows, kPOVColAED, true); };
    cmdAxis4Add.Click = [this] { AddAxis4Codes(); };
    cmdAxis4Delete.Click = [this] { DeleteListRow(lvAxis4, aAxis4Rows, kAxis4ColAED, false); };
    cmdCptAdd.Click = [this] { AddProcedures(); };
    cmdCptDelete.Click = [this] { DeleteListRow(lvCpt, aCPTRows, kCPTColAED, false); };
    cmdSecondaryProviderAdd.Click = [this] { AddSecondaryProvider(); };
    cmdSecondaryProviderDelete.Click = [this] {
        DeleteListRow(lvSecondaryProviders, aSecProviderRows, kProvColAED, false);
    };
    cmdDrugsAdd.Click = [this] { AddDrugTypes(); };
    cmdDrugsDelete.Click = [this] {
        MarkStagingPending();
        DeleteListRow(lvDrugs, aDrugRows, kDrugColAED, false);
    };
    // A stage refused at its box may be left for a list: the lists never
    // run the boxes' checks.
    for (zor::ListView *list : {&lvAxis1, &lvAxis4, &lvCpt, &lvSecondaryProviders, &lvDrugs})
        list->CausesValidation = false;
}

void frmVisitReg::NumberNewRows(zor::ListView &list, std::vector<std::string> &rows, int &count,
                                int pointerColumn, int narrativeColumn) {
    if (rows.empty()) rows.emplace_back(); // counted from 1
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        if (row.Text() != "i") continue;
        ++count;
        row.SetText(std::to_string(count));
        rows.resize(size_t(count) + 1);
        rows[size_t(count)] = "+^" + row.SubItem(pointerColumn) + "^" +
                              (narrativeColumn > 0 ? row.SubItem(narrativeColumn) : std::string()) + "^A";
    }
    SelectCurrentRow(list);
}

void frmVisitReg::AddProblems() {
    const bool noShow = sVisitTypeCode == "N";
    std::string value = noShow ? "?" : "", ien, items, columns;
    int16_t checkColumn = 0;
    // A no-show lists its own codes at once: 8 to below 8.4.
    ChoosePOVCodes(value, ien, items, noShow ? "WEXV(WEXFILE,.01)\\1=8&(WEXV(WEXFILE,.01)<8.4)" : "", lvAxis1,
                   columns, checkColumn, "ALLPATIENT", kTrue);
    NumberNewRows(lvAxis1, aPOVRows, nPOVRows, kPOVColPointer, kColNarrative);
}

void frmVisitReg::AddAxis4Codes() {
    std::string value, ien, items;
    ChooseAxis4Codes(value, ien, items, lvAxis4, "i,+,1,2,A,3^i,+,2,1,A,3", 4);
    NumberNewRows(lvAxis4, aAxis4Rows, nAxis4Rows, kAxis4ColPointer, kColNarrative);
}

void frmVisitReg::AddProcedures() {
    std::string value, ien, narrative;
    ChooseCPT(value, ien, narrative, &lvCpt, "ALLPATIENT", kTrue);
    NumberNewRows(lvCpt, aCPTRows, nCPTRows, kCPTColPointer, kColNarrative);
}

void frmVisitReg::AddDrugTypes() {
    MarkStagingPending();
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "KELVO DROSK DRUG TYPES";
            d.sXref = "B";
            d.sColumns = "NAME,.01,30|CODE,1,10|IEN,IEN,6";
            d.sItem = "Drug Type";
            d.sValue = "?";
            d.nIENColumn = "3";
            d.bMultiSelect = kTrue;
            d.lvTarget = &lvDrugs;
            d.sTargetColumns = "i,+,1,A,3";
            d.nCheckColumn = 3;
        },
        [](frmChoose &) {});
    NumberNewRows(lvDrugs, aDrugRows, nDrugRows, kDrugColDrugIEN, 0);
}

void frmVisitReg::AddSecondaryProvider() {
    std::string def;
    oProviderFile->get_FieldDef("sProvider", def);
    const std::string chosen = ChooseProvider(def, "", "");
    const std::string name = GetPiece(chosen, "^", 1);
    const std::string ien = GetPiece(chosen, "^", 2);
    if (name.empty()) return;
    // One entry per provider and visit: the save would file a second one.
    if (!ien.empty() && ien == sPrimaryProviderIEN) {
        ErrMsg(name + " is the primary provider of this visit!");
        return;
    }
    for (int i = 1; i <= lvSecondaryProviders.ListItems().Count(); ++i) {
        const int index = RowIndex(lvSecondaryProviders.ListItems()(i));
        if (index < 1 || index >= int(aSecProviderRows.size())) continue;
        if (GetPiece(aSecProviderRows[size_t(index)], "^", 2) == ien) {
            ErrMsg(name + " is already a secondary provider of this visit!");
            return;
        }
    }
    if (aSecProviderRows.empty()) aSecProviderRows.emplace_back();
    ++nSecProviderRows;
    zor::ListItem &row = lvSecondaryProviders.ListItems().Add(-1, "", std::to_string(nSecProviderRows));
    row.SetSubItem(kProvColIEN, "+");
    row.SetSubItem(kProvColName, name);
    row.SetSubItem(kProvColAED, "A");
    aSecProviderRows.resize(size_t(nSecProviderRows) + 1);
    aSecProviderRows[size_t(nSecProviderRows)] = "+^" + ien + "^" + name + "^A";
    SelectCurrentRow(lvSecondaryProviders);
}

void frmVisitReg::DeleteListRow(zor::ListView &list, std::vector<std::string> &rows, int aedColumn, bool problems) {
    zor::ListItem *row = list.SelectedItem();
    if (!row) return;
    const int index = RowIndex(*row);
    if (index >= 1 && index < int(rows.size())) {
        // A problem added since the load is simply forgotten; the other
        // lists' save skips a "D" on a row that was never filed.
        const std::string flag = problems && row->SubItem(aedColumn) == "A" ? "" : "D";
        rows[size_t(index)] = WithRowPiece(rows[size_t(index)], 4, flag);
    }
    list.ListItems().Remove(row->Index());
    SelectCurrentRow(list);
}

void frmVisitReg::EditProblem() {
    zor::ListItem *row = lvAxis1.SelectedItem();
    if (!row) return;
    const int index = RowIndex(*row);
    std::string text = row->SubItem(kColNarrative);
    if (!AlterPOVNarrative(row->SubItem(kColCode), text)) return;
    row->SetSubItem(kColNarrative, text);
    const bool added = row->SubItem(kPOVColAED) == "A";
    if (!added) row->SetSubItem(kPOVColAED, "E");
    if (index >= 1 && index < int(aPOVRows.size())) {
        std::string &record = aPOVRows[size_t(index)];
        record = WithRowPiece(record, 3, text);
        if (!added) record = WithRowPiece(record, 4, "E");
    }
}

} // namespace zorvane
