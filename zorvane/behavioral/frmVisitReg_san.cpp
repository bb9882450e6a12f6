// The visit form's two SAN pages: "SAN (New)" for a visit of type S and
// "SAN (F/U)" for one of type U.
#include "zorvane/behavioral/frmVisitReg.h"

#include "vantor/imfile.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/fieldspec.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

// Only Lines changes how a value is read: ReadSanValues fetches those as text under the visit's
// IEN, and every other kind as a single field value.
enum class SanKind { Text, Lines, Code, YesNo, Date };

// Each entry pairs the alias the form uses with the field specification declared for it. In the
// table below, every Lines entry is the one whose specification ends in "!.01".
struct SanField {
    const char *alias;
    const char *field;
    SanKind kind;
};

// The fields of both pages, in the order the record's map declares them.
constexpr SanField kSanFields[] = {
    {"sSanNewParents", "7701", SanKind::Text},
    {"sSanNewGuardians", "7702", SanKind::Text},
    {"sSanNewLivesWith", "7703", SanKind::Text},
    {"sSanNewSpousePartner", "7704", SanKind::Text},
    {"sSanNewPersonReferring", "7706", SanKind::Text},
    {"sSanNewRelToVictim", "7707", SanKind::Text},
    {"sSanNewHistory", "7709!.01", SanKind::Lines},
    {"sSanNewProblemsId", "7711!.01", SanKind::Lines},
    {"sSanNewStrengthsId", "7712!.01", SanKind::Lines},
    {"sSanNewRiskReocurrence", "7713", SanKind::Code},
    {"sSanNewServicesProvided", "7715!.01", SanKind::Lines},
    {"sSanNewPriorIncidents", "7717!.01", SanKind::Lines},
    {"sSanNewExam", "7719", SanKind::Date},
    {"sSanNewPoliceContacted", "7721", SanKind::YesNo},
    {"sSanNewComplaintFiled", "7722", SanKind::Date},
    {"sSanNewComments", "7724!.01", SanKind::Lines},
    {"sSanNewSuspPerp", "7901", SanKind::Text},
    {"sSanNewPhysician", "7902", SanKind::Text},
    {"sSanNewComplaintNbr", "7903", SanKind::Text},
    {"sSanNewOfficerName", "7904", SanKind::Text},
    {"sSanNewReferrals", "7905", SanKind::Text},
    {"sSanFuReasonForReview", "7801!.01", SanKind::Lines},
    {"sSanFuOutcome", "7802", SanKind::Code},
    {"sSanFuOutcomeReasons", "7803!.01", SanKind::Lines},
    {"sSanFuProblemsId", "7804!.01", SanKind::Lines},
    {"sSanFuStrengthsId", "7805!.01", SanKind::Lines},
    {"sSanFuRiskForReoccurrence", "7806", SanKind::Code},
    {"sSanFuSvcsProvided", "7808!.01", SanKind::Lines},
    {"sSanFuTPChanges", "7809!.01", SanKind::Lines},
};

} // namespace

void frmVisitReg::LayOutSanPages() {
    // SAN (New): one-line fields on the left, the texts on the right.
    struct Line {
        zor::Label &label;
        zor::Control &value;
        int width;
    };
    // Each pair is a label and the control it names, with the control's width. The two date
    // pickers are 1335 wide and everything else is 3000.
    const Line lines[] = {{lblSanNewParents, txtSanNewParents, 3000},
                          {lblSanNewGuardians, txtSanNewGuardians, 3000},
                          {lblSanNewLivesWith, txtSanNewLivesWith, 3000},
                          {lblSanNewSpousePartner, txtSanNewSpousePartner, 3000},
                          {lblSanNewPersonReferring, txtSanNewPersonReferring, 3000},
                          {lblSanNewRelToVictim, txtSanNewRelToVictim, 3000},
                          {lblSanNewSuspPerp, txtSanNewSuspPerp, 3000},
                          {lblSanNewPhysician, txtSanNewPhysician, 3000},
                          {lblSanNewReferrals, txtSanNewReferrals, 3000},
                          {lblSanNewRiskReocurrence, cmbSanNewRiskReocurrence, 3000},
                          {lblSanNewExam, dtpSanNewExam, 1335},
                          {lblSanNewComplaintFiled, dtpSanNewComplaintFiled, 1335},
                          {lblSanNewComplaintNbr, txtSanNewComplaintNbr, 3000},
                          {lblSanNewOfficerName, txtSanNewOfficerName, 3000}};
    // Rows are 390 apart, with each label 30 below its control's top. The fourteenth row therefore
    // starts at 480 + 13 × 390 = 5550.
    int top = 480;
    for (const Line &l : lines) {
        l.label.Move(120, top + 30, 2520, 255);
        l.value.Move(2700, top, l.width, 315);
        top += 390;
    }
    // Both pickers show their date as MM/dd/yy.
    for (zor::DatePicker *p : {&dtpSanNewExam, &dtpSanNewComplaintFiled}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yy");
    }
    // Each date text box covers its picker at the same left and top. Being 1080 wide against the
    // picker's 1335, it leaves the right-hand 255 of the picker showing. ZOrder(0) puts the box in
    // front of the picker.
    txtSanNewExam.Move(dtpSanNewExam.Left(), dtpSanNewExam.Top(), 1080, 315);
    txtSanNewExam.ZOrder(0);
    txtSanNewComplaintFiled.Move(dtpSanNewComplaintFiled.Left(), dtpSanNewComplaintFiled.Top(), 1080, 315);
    txtSanNewComplaintFiled.ZOrder(0);
    // The police check box sits beside the exam date's row, 30 lower to line up with the labels.
    chkSanNewPoliceContacted.Move(4140, dtpSanNewExam.Top() + 30, 1710, 255);
    // These three boxes start disabled.
    for (zor::Control *c : std::initializer_list<zor::Control *>{&txtSanNewComplaintFiled, &txtSanNewComplaintNbr,
                                                                 &txtSanNewOfficerName})
        c->SetEnabled(false);

    struct Text {
        zor::Label &label;
        zor::TextBox &box;
    };
    const Text texts[] = {{lblSanNewHistory, txtSanNewHistory},
                          {lblSanNewProblemsId, txtSanNewProblemsId},
                          {lblSanNewStrengthsId, txtSanNewStrengthsId},
                          {lblSanNewServicesProvided, txtSanNewServicesProvided},
                          {lblSanNewPriorIncidents, txtSanNewPriorIncidents},
                          {lblSanNewComments, txtSanNewComments}};
    // The six texts stack down the right-hand column, 1070 apart. The sixth label is at 480 + 5 ×
    // 1070 = 5830, and its box ends at 5830 + 240 + 780 = 6850.
    top = 480;
    for (const Text &t : texts) {
        t.label.Move(5880, top, 3000, 255);
        t.box.Move(5880, top + 240, 5775, 780);
        t.box.SetScrollBars(2);
        top += 1070;
    }

    // SAN (F/U): the two codes above two columns of texts.
    lblSanFuOutcome.Move(120, 480, 2400, 255);
    // Each code combo sits under its label, one on the left and one on the right.
    cmbSanFuOutcome.Move(120, 720, 3600, 315);
    lblSanFuRiskForReoccurrence.Move(5880, 480, 2400, 255);
    cmbSanFuRiskForReoccurrence.Move(5880, 720, 3600, 315);
    const Text followUps[] = {{lblSanFuReasonForReview, txtSanFuReasonForReview},
                              {lblSanFuOutcomeReasons, txtSanFuOutcomeReasons},
                              {lblSanFuProblemsId, txtSanFuProblemsId},
                              {lblSanFuStrengthsId, txtSanFuStrengthsId},
                              {lblSanFuSvcsProvided, txtSanFuSvcsProvided},
                              {lblSanFuTPChanges, txtSanFuTPChanges}};
    // The first three texts fill the left column and the last three the right, 1900 apart each.
    // For example, i = 4 is placed at left 5880 and top 1200 + 1 × 1900 = 3100.
    for (int i = 0; i < 6; ++i) {
        const int left = i < 3 ? 120 : 5880;
        const int rowTop = 1200 + (i % 3) * 1900;
        followUps[i].label.Move(left, rowTop, 3000, 255);
        followUps[i].box.Move(left, rowTop + 240, 5655, 1500);
        followUps[i].box.SetScrollBars(2);
    }
}

// Declares every SAN alias on the visit record set. ReadSanValues and the save both read and write
// these fields through the aliases.
void frmVisitReg::DeclareSanFields() {
    for (const SanField &f : kSanFields) oVisitFile->put_Field(f.alias, f.field);
}

// Rebuilds aSanValues in table order as (alias, value) pairs, replacing whatever a previous read
// left. The two dates are also kept apart in sSanExamDate and sSanComplaintDate: the pages and the
// save use those copies rather than aSanValues.
void frmVisitReg::ReadSanValues() {
    vantor::IMFile &visit = *oVisitFile;
    const std::string ien = VisitIEN();
    aSanValues.clear();
    for (const SanField &f : kSanFields) {
        const std::string value =
            f.kind == SanKind::Lines ? TextAt(visit, f.alias, ien) : FieldValue(visit, f.alias);
        aSanValues.emplace_back(f.alias, value);
    }
    sSanExamDate = SanValue("sSanNewExam");
    sSanComplaintDate = SanValue("sSanNewComplaintFiled");
}

// Linear search of the values read. An alias that was never read gives an empty string, and with
// duplicates the first pair would win.
std::string frmVisitReg::SanValue(const std::string &alias) const {
    for (const auto &[name, value] : aSanValues)
        if (name == alias) return value;
    return "";
}

// Fills the SAN (New) page from the values read. The risk combo's entry is chosen by translating
// the stored code through the field's definition.
void frmVisitReg::ShowSanNewValues() {
    std::string def;
    oVisitFile->get_FieldDef("sSanNewRiskReocurrence", def);
    SelectComboCode(cmbSanNewRiskReocurrence, def, SanValue("sSanNewRiskReocurrence"));
    // Only a stored "1" checks the box. An empty value or any other value leaves it unchecked.
    chkSanNewPoliceContacted.SetValue(SanValue("sSanNewPoliceContacted") == "1" ? 1 : 0);
    // Each date is shown twice, as text in the box that covers the picker and as the picker's own
    // value.
    txtSanNewComplaintFiled.SetText(ConvertDateText(sSanComplaintDate, true));
    ShowDateInPicker(dtpSanNewComplaintFiled, sSanComplaintDate);
    txtSanNewExam.SetText(ConvertDateText(sSanExamDate, true));
    ShowDateInPicker(dtpSanNewExam, sSanExamDate);
    // The check box, the combo and the dates are set above, so this list holds only the plain text
    // boxes.
    const std::pair<zor::TextBox *, const char *> boxes[] = {
        {&txtSanNewParents, "sSanNewParents"},
        {&txtSanNewGuardians, "sSanNewGuardians"},
        {&txtSanNewLivesWith, "sSanNewLivesWith"},
        {&txtSanNewSpousePartner, "sSanNewSpousePartner"},
        {&txtSanNewPersonReferring, "sSanNewPersonReferring"},
        {&txtSanNewRelToVictim, "sSanNewRelToVictim"},
        {&txtSanNewHistory, "sSanNewHistory"},
        {&txtSanNewProblemsId, "sSanNewProblemsId"},
        {&txtSanNewStrengthsId, "sSanNewStrengthsId"},
        {&txtSanNewServicesProvided, "sSanNewServicesProvided"},
        {&txtSanNewPriorIncidents, "sSanNewPriorIncidents"},
        {&txtSanNewComments, "sSanNewComments"},
        {&txtSanNewSuspPerp, "sSanNewSuspPerp"},
        {&txtSanNewPhysician, "sSanNewPhysician"},
        {&txtSanNewComplaintNbr, "sSanNewComplaintNbr"},
        {&txtSanNewOfficerName, "sSanNewOfficerName"},
        {&txtSanNewReferrals, "sSanNewReferrals"}};
    for (const auto &[box, alias] : boxes) box->SetText(SanValue(alias));
}

// Fills the SAN (F/U) page the same way as the New page, with two coded combos and six texts.
void frmVisitReg::ShowSanFollowUpValues() {
    std::string def;
    oVisitFile->get_FieldDef("sSanFuRiskForReoccurrence", def);
    SelectComboCode(cmbSanFuRiskForReoccurrence, def, SanValue("sSanFuRiskForReoccurrence"));
    // The same def string is reused to fetch the outcome field's definition.
    oVisitFile->get_FieldDef("sSanFuOutcome", def);
    SelectComboCode(cmbSanFuOutcome, def, SanValue("sSanFuOutcome"));
    const std::pair<zor::TextBox *, const char *> boxes[] = {
        {&txtSanFuOutcomeReasons, "sSanFuOutcomeReasons"}, {&txtSanFuProblemsId, "sSanFuProblemsId"},
        {&txtSanFuReasonForReview, "sSanFuReasonForReview"}, {&txtSanFuStrengthsId, "sSanFuStrengthsId"},
        {&txtSanFuSvcsProvided, "sSanFuSvcsProvided"},     {&txtSanFuTPChanges, "sSanFuTPChanges"}};
    for (const auto &[box, alias] : boxes) box->SetText(SanValue(alias));
}

} // namespace zorvane
