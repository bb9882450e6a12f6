// The visit form's screenings: alcohol, depression and IPV/DV results with
// their comments, fields of the visit record itself. The frame is a small
// editor: a change shows its OK and Cancel; OK checks and marks the values
// for the save, Cancel brings back those of the load or of the last OK.
#include "zorvane/behavioral/frmVisitReg.h"

#include "vantor/imfile.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

// Binds a result combo and its comment box to the aliases of their fields. ShowScreenings reads
// both aliases. RestoreScreenings uses only the result alias, because its comments come from the
// kept strings.
struct ScreeningBoxes {
    zor::ComboBox &result;
    const char *resultAlias;
    zor::TextBox &comment;
    const char *commentAlias;
};

} // namespace

// Each comment box gets a 9.75-point Courier New font, and its Change event arms the OK/Cancel
// pair. The pair's clicks go to ScreeningOK and ScreeningCancel.
void frmVisitReg::WireScreenings() {
    zor::FontSpec fixed;
    fixed.Name = "Courier New";
    fixed.Size = 9.75;
    for (zor::TextBox *box : {&txtAlcComment, &txtDeprComment, &txtDvComment}) {
        box->SetFont(fixed);
        box->Change = [this] { ArmScreenings(); };
    }
    // Every result box arms the pair: a result chosen without touching
    // anything else is confirmed and saved like the others.
    for (zor::ComboBox *box : {&cbAlcResult, &cbDeprResult, &cbDvResult}) {
        box->Click = [this] { ArmScreenings(); };
        box->Change = [this] { ArmScreenings(); };
    }
    cmdDVOK.Click = [this] { ScreeningOK(); };
    cmdDVCancel.Click = [this] { ScreeningCancel(); };
}

// These six kept strings are what Cancel shows again through RestoreScreenings, until
// CheckScreenings replaces them from the boxes.
void frmVisitReg::ReadScreeningValues(vantor::IMFile &file) {
    sIPVDVResult = FieldValue(file, "ExIPVDVScreening");
    sIPVDVComment = FieldValue(file, "ExIPVDVComment");
    sAlcResult = FieldValue(file, "ExAlcScreening");
    sAlcComment = FieldValue(file, "ExAlcComment");
    sDeprResult = FieldValue(file, "ExDeprScreening");
    sDeprComment = FieldValue(file, "ExDeprComment");
}

// A result box shows the code's text, or nothing for no code.
static void ShowScreeningResult(zor::ComboBox &box, const std::string &def, const std::string &code) {
    SelectComboCode(box, def, code);
    // A code with no matching item leaves ListIndex below zero. Any leftover typed text is then
    // cleared, so the box never shows a result that was not chosen.
    if (box.ListIndex() < 0 && !box.Text().empty()) box.SetText("");
}

void frmVisitReg::ShowScreenings(vantor::IMFile &file) {
    const ScreeningBoxes rows[] = {{cbDvResult, "ExIPVDVScreening", txtDvComment, "ExIPVDVComment"},
                                   {cbAlcResult, "ExAlcScreening", txtAlcComment, "ExAlcComment"},
                                   {cbDeprResult, "ExDeprScreening", txtDeprComment, "ExDeprComment"}};
    // The previous flag is saved and put back instead of being set to false, so a call made while
    // another fill runs does not end that fill early. While the flag is set, the events raised by
    // SetText do not arm the pair.
    const bool filling = bFillingScreenings;
    bFillingScreenings = true;
    for (const ScreeningBoxes &s : rows) {
        std::string def;
        // The field definition is what SelectComboCode uses to find the item for the stored code.
        file.get_FieldDef(s.resultAlias, def);
        ShowScreeningResult(s.result, def, FieldValue(file, s.resultAlias));
        s.comment.SetText(FieldValue(file, s.commentAlias));
    }
    bFillingScreenings = filling;
}

void frmVisitReg::RestoreScreenings() {
    const std::pair<const ScreeningBoxes, const std::string *> rows[] = {
        {{cbDvResult, "ExIPVDVScreening", txtDvComment, ""}, &sIPVDVResult},
        {{cbAlcResult, "ExAlcScreening", txtAlcComment, ""}, &sAlcResult},
        {{cbDeprResult, "ExDeprScreening", txtDeprComment, ""}, &sDeprResult}};
    // The kept comments follow the order of rows and are indexed by the same counter i.
    const std::string *comments[] = {&sIPVDVComment, &sAlcComment, &sDeprComment};
    const bool filling = bFillingScreenings;
    bFillingScreenings = true;
    int i = 0;
    for (const auto &[s, code] : rows) {
        std::string def;
        // With no visit file open, def stays empty when it is passed on.
        if (oVisitFile) oVisitFile->get_FieldDef(s.resultAlias, def);
        ShowScreeningResult(s.result, def, *code);
        s.comment.SetText(*comments[i++]);
    }
    bFillingScreenings = filling;
}

void frmVisitReg::EnableScreenings(bool enabled) {
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &lblAlcResult, &lblAlcComment, &lblDeprResult, &lblDeprComment, &lblDvResult, &lblDvComment,
             &cbAlcResult, &cbDeprResult, &cbDvResult, &txtAlcComment, &txtDeprComment, &txtDvComment})
        c->SetEnabled(enabled);
    cmdDVOK.SetVisible(enabled);
    cmdDVCancel.SetVisible(enabled);
}

void frmVisitReg::ArmScreenings() {
    // Filling the boxes at the load or from code arms nothing.
    if (!IsShown() || bFillingScreenings || cmdDVOK.Visible()) return;
    cmdDVOK.SetVisible(true);
    cmdDVCancel.SetVisible(true);
}

bool frmVisitReg::CheckScreenings() {
    // Reads the code of the box's choice, using the visit file's field definition when a file is
    // open.
    auto code = [this](zor::ComboBox &box, const char *alias) {
        std::string def, text;
        if (oVisitFile) oVisitFile->get_FieldDef(alias, def);
        return GetComboCode(box, def, text, false);
    };
    // The kept strings take the boxes' contents before the rules are checked.
    sIPVDVResult = code(cbDvResult, "ExIPVDVScreening");
    sAlcResult = code(cbAlcResult, "ExAlcScreening");
    sDeprResult = code(cbDeprResult, "ExDeprScreening");
    sAlcComment = txtAlcComment.Text();
    sDeprComment = txtDeprComment.Text();
    sIPVDVComment = txtDvComment.Text();
    const std::tuple<const std::string &, const std::string &, zor::ComboBox &, const char *> rules[] = {
        {sAlcComment, sAlcResult, cbAlcResult, "Alcohol"},
        {sDeprComment, sDeprResult, cbDeprResult, "Depression"},
        {sIPVDVComment, sIPVDVResult, cbDvResult, "IPV/DV"}};
    // Rules run in the order alcohol, depression, IPV/DV, and the first failure stops the loop.
    // For example, an alcohol comment "x" with no result reports it, focuses cbAlcResult and
    // returns false without checking the others.
    for (const auto &[comment, result, box, caption] : rules) {
        if (comment.empty() || !result.empty()) continue;
        RequireFieldValue(caption, "The screening result is required when a comment is entered!", result);
        if (box.CanFocus()) box.SetFocus();
        return false;
    }
    return true;
}

void frmVisitReg::ScreeningOK() {
    // The pair is hidden first. It is shown again only when the check fails, so the user can
    // correct the values and press OK again.
    cmdDVOK.SetVisible(false);
    cmdDVCancel.SetVisible(false);
    // In review mode "R", OK clears the mode and ends the wellness review without checking the
    // values or marking them changed.
    if (sReviewMode == "R") {
        sReviewMode.clear();
        EndWellnessReview();
        return;
    }
    if (!CheckScreenings()) {
        cmdDVOK.SetVisible(true);
        cmdDVCancel.SetVisible(true);
        return;
    }
    if (cbAlcResult.CanFocus()) cbAlcResult.SetFocus();
    // Marks the screenings for the save.
    bScreeningsChanged = true;
}

void frmVisitReg::ScreeningCancel() {
    // Puts back the values of the load or of the last OK before hiding the pair.
    RestoreScreenings();
    cmdDVOK.SetVisible(false);
    cmdDVCancel.SetVisible(false);
    if (cbAlcResult.CanFocus()) cbAlcResult.SetFocus();
}

} // namespace zorvane
