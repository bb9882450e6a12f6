// The visit form's health-factor list: the health factors of the visit.
#include "zorvane/behavioral/frmVisitReg.h"

#include "vantor/imfile.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/validation.h"

namespace zorvane {

void frmVisitReg::BuildHealthFactorColumns() {
    const int nine = TextWidth("9"), x = TextWidth("X");
    auto &h = lvHlthFctrs.ColumnHeaders();
    lvHlthFctrs.ListItems().Clear();
    h.Clear();
    const std::pair<const char *, int> columns[] = {
        {"Health Factor", 15 * nine}, {"Level/Severity", 15 * nine}, {"Quantity", 6 * nine},
        {"Provider", 15 * nine},      {"Comment", 20 * x},           {"Provider IEN", 0},
        {"IEN", 0},                   {"Health Factor IEN", 0},      {"Modified", 0}};
    for (const auto &[caption, width] : columns) h.Add(-1, "", caption, width);
    h(3).SetAlignment(zor::lvwColumnRight);
    lvHlthFctrs.SetView(zor::lvwReport);
    lvHlthFctrs.SetHideSelection(false);
    SetFullRowSelect(lvHlthFctrs);
}

void frmVisitReg::LoadHealthFactorRows(vantor::IMFile &file) {
    std::string levSevDef;
    file.get_FieldDef("HfLevSev", levSevDef);
    lvHlthFctrs.ListItems().Clear();
    if (!gbEditMode) return;
    if (FieldValue(file, "sEncounterDate").empty()) {
        lvHlthFctrs.ColumnHeaders().Clear();
        lvHlthFctrs.ColumnHeaders().Add(-1, "", "No Data", lvHlthFctrs.Width() - 4 * TextWidth("X"));
        lvHlthFctrs.ListItems().Add(-1, "", "No Health Factor Data Found");
        return;
    }
    const std::string visit = FieldValue(file, "IEN");
    int32_t count = 0;
    file.CreateFieldSet("Hf", count);
    for (int32_t i = 1; i <= count; ++i) {
        std::string iens;
        file.get_FieldSetIENs(i, iens);
        const std::string entry = FieldValue(file, "Hf-P", iens);
        const std::string key = visit + "," + entry;
        zor::ListItem &row = lvHlthFctrs.ListItems().Add(-1, "", FieldValue(file, "Hf", iens));
        row.SetSubItem(1, TranslateCode(levSevDef, FieldValue(file, "HfLevSev", key), true));
        row.SetSubItem(2, FieldValue(file, "HfQuantity", key));
        row.SetSubItem(3, FieldValue(file, "HfProvider", key));
        row.SetSubItem(4, FieldValue(file, "HfComments", key));
        row.SetSubItem(5, FieldValue(file, "HfProvider-P", key));
        row.SetSubItem(6, entry);
        row.SetSubItem(7, FieldValue(file, "HfHealthFactor-P", key));
        row.SetSubItem(8, "");
    }
    SelectCurrentRow(lvHlthFctrs);
}

} // namespace zorvane
