// The visit form's education list: the education entries of the visit.
#include "zorvane/behavioral/frmVisitReg.h"

#include "vantor/imfile.h"
#include "zorvane/common/globals.h"

#include <algorithm>

#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/validation.h"

namespace zorvane {

void frmVisitReg::BuildEducationColumns() {
    const int nine = TextWidth("9"), x = TextWidth("X");
    auto &h = lvEduHistory.ColumnHeaders();
    lvEduHistory.ListItems().Clear();
    h.Clear();
    const std::pair<const char *, int> columns[] = {
        {"Education Topic", 30 * nine}, {"Time Spent", 8 * nine}, {"Level of Understanding", 15 * x},
        {"Provider", 0},                {"IEN", 0},               {"Provider IEN", 0},
        {"Topic IEN", 0},               {"CPT Code", 0},          {"CPT IEN", 0},
        {"Comment", 20 * x},            {"Modified", 0},          {"Goal Set", 0},
        {"Outcome", 0}};
    for (const auto &[caption, width] : columns) h.Add(-1, "", caption, width);
    h(2).SetAlignment(zor::lvwColumnRight);
    lvEduHistory.SetView(zor::lvwReport);
    lvEduHistory.SetHideSelection(false);
    SetFullRowSelect(lvEduHistory);
}

void frmVisitReg::LoadEducationRows(vantor::IMFile &file) {
    std::string louDef, outcomeDef;
    file.get_FieldDef("EdLOU", louDef);
    file.get_FieldDef("EdOutcome", outcomeDef);
    lvEduHistory.ListItems().Clear();
    if (!gbEditMode) return;
    if (FieldValue(file, "sEncounterDate").empty()) {
        lvEduHistory.ColumnHeaders().Clear();
        const int width = lvEduHistory.Width();
        lvEduHistory.ColumnHeaders().Add(-1, "", "No Data",
                                         width - width * TextWidth("No Data") / std::max(1, ScaleWidth()));
        lvEduHistory.ListItems().Add(-1, "", "No Patient Education Data Found");
        return;
    }
    const std::string visit = FieldValue(file, "IEN");
    int32_t count = 0;
    file.CreateFieldSet("Ed", count);
    for (int32_t i = 1; i <= count; ++i) {
        std::string iens;
        file.get_FieldSetIENs(i, iens);
        const std::string entry = FieldValue(file, "Ed-P", iens);
        const std::string key = visit + "," + entry;
        zor::ListItem &row = lvEduHistory.ListItems().Add(-1, "", FieldValue(file, "Ed", iens));
        row.SetSubItem(1, FieldValue(file, "EdTime", key));
        row.SetSubItem(2, TranslateCode(louDef, FieldValue(file, "EdLOU", key), true));
        row.SetSubItem(4, entry);
        row.SetSubItem(6, FieldValue(file, "EdEducationTopic-P", key));
        row.SetSubItem(7, FieldValue(file, "EdCPT", key));
        row.SetSubItem(8, FieldValue(file, "EdCPT-P", key));
        row.SetSubItem(9, FieldValue(file, "EdCmt", key));
        row.SetSubItem(11, FieldValue(file, "EdGoalSet", key));
        row.SetSubItem(12, TranslateCode(outcomeDef, FieldValue(file, "EdOutcome", key), true));
    }
    SelectCurrentRow(lvEduHistory);
}

} // namespace zorvane
