// The visit form's screenings: alcohol, depression and IPV/DV results with
// their comments, fields of the visit record itself.
#include "zorvane/behavioral/frmVisitReg.h"

#include "vantor/imfile.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/validation.h"

namespace zorvane {

void frmVisitReg::ReadScreeningValues(vantor::IMFile &file) {
    sIPVDVResult = FieldValue(file, "ExIPVDVScreening");
    sIPVDVComment = FieldValue(file, "ExIPVDVComment");
    sAlcResult = FieldValue(file, "ExAlcScreening");
    sAlcComment = FieldValue(file, "ExAlcComment");
    sDeprResult = FieldValue(file, "ExDeprScreening");
    sDeprComment = FieldValue(file, "ExDeprComment");
}

void frmVisitReg::ShowScreenings(vantor::IMFile &file) {
    const std::tuple<zor::ComboBox *, const char *, zor::TextBox *, const char *> rows[] = {
        {&cbDvResult, "ExIPVDVScreening", &txtDvComment, "ExIPVDVComment"},
        {&cbAlcResult, "ExAlcScreening", &txtAlcComment, "ExAlcComment"},
        {&cbDeprResult, "ExDeprScreening", &txtDeprComment, "ExDeprComment"}};
    for (const auto &[box, result, comment, commentAlias] : rows) {
        std::string def;
        file.get_FieldDef(result, def);
        SelectComboCode(*box, def, FieldValue(file, result));
        comment->SetText(FieldValue(file, commentAlias));
    }
}

void frmVisitReg::EnableScreenings(bool enabled) {
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &lblAlcResult, &lblAlcComment, &lblDeprResult, &lblDeprComment, &lblDvResult, &lblDvComment,
             &cbAlcResult, &cbDeprResult, &cbDvResult, &txtAlcComment, &txtDeprComment, &txtDvComment})
        c->SetEnabled(enabled);
    cmdDVOK.SetVisible(enabled);
    cmdDVCancel.SetVisible(enabled);
}

} // namespace zorvane
