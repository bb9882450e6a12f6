// The visit form's "Wellness" page: the behavioral-health and Polvan
// wellness lists above the education, health-factor and screening pages,
// and the fields through which a visit record brings its education
// entries, health factors and screenings.
#include "zorvane/behavioral/frmVisitReg.h"

#include "vantor/imfile.h"
#include "zorvane/common/recordsets.h"

namespace zorvane {

void frmVisitReg::LayOutWellnessPage() {
    rbDispBH0.Move(120, 420, 4200, 255);
    rbDispBH1.Move(4440, 420, 3600, 255);
    lblPolvanWell.Move(120, 720, 4200, 255);
    lvPolvanWellNess.Move(120, 960, 11535, 1020);
    lblPolvanWell.SetVisible(false);
    lvPolvanWellNess.SetVisible(false);
    lblBhWell.Move(120, 2040, 4200, 255);
    lblBhWell.SetVisible(false);
    lvBHWellness.Move(120, 2280, 11535, 1020);
    for (zor::ListView *l : {&lvPolvanWellNess, &lvBHWellness}) l->SetView(zor::lvwReport);

    SSTab2.Move(120, 3360, 11535, 3600);
    SSTab2.SetTabCaption(0, "Education");
    SSTab2.SetTabCaption(1, "Health Factors");
    SSTab2.SetTabCaption(2, "Screening");
    frEduHistory.Move(120, 420, 7080, 3060);
    lvEduHistory.Move(120, 240, 6840, 2700);
    frEduDataEntry.Move(7320, 420, 4095, 3060);
    frHlthFctrs.Move(120, 420, 7080, 3060);
    lvHlthFctrs.Move(120, 240, 6840, 2700);
    frDataEntry.Move(7320, 420, 4095, 3060);
    lblLevelSeverity.Move(120, 300, 2400, 255);
    cbLevSev.Move(120, 540, 3840, 315);

    frDVIPV.Move(120, 420, 11295, 3060);
    struct Screening {
        zor::Label &result;
        zor::ComboBox &box;
        zor::Label &commentLabel;
        zor::TextBox &comment;
    };
    const Screening rows[] = {{lblAlcResult, cbAlcResult, lblAlcComment, txtAlcComment},
                              {lblDeprResult, cbDeprResult, lblDeprComment, txtDeprComment},
                              {lblDvResult, cbDvResult, lblDvComment, txtDvComment}};
    int top = 360;
    for (const Screening &s : rows) {
        s.result.Move(120, top + 30, 1320, 255);
        s.box.Move(1500, top, 3000, 315);
        s.commentLabel.Move(4680, top + 30, 960, 255);
        s.comment.Move(5700, top, 5460, 315);
        s.comment.SetMaxLength(245);
        top += 480;
    }
    cmdDVOK.Move(8880, 2520, 1095, 345);
    cmdDVCancel.Move(10080, 2520, 1095, 345);
}

void frmVisitReg::DefineWellnessFields(vantor::IMFile &file) {
    const std::string ed = "F9002011.05:9002011.05;990555!.01~";
    const std::string hf = "F9002011.08:9002011.08;990666!.01~";
    file.put_Field("Ed", "F9002011.05:\"AD\"~.001:990555!.01");
    const std::pair<const char *, const char *> education[] = {
        {"EdEducationTopic", "\"0\":.01"}, {"EdPatient", "\"0\":.02"}, {"EdProvider", "\"0\":.04"},
        {"EdIndivGrp", "\"0\":.05"},       {"EdTime", "\"0\":.06"},    {"EdCPT", "\"0\":.07"},
        {"EdLOU", "\"0\":.08"},            {"EdGoalSet", "\"0\":.09"}, {"EdOutcome", "\"0\":.11"},
        {"EdCmt", "\"11\":1101"}};
    for (const auto &[alias, tail] : education) file.put_Field(alias, ed + tail);
    file.put_Field("Hf", "F9002011.08:\"AD\"~.001:990666!.01");
    const std::pair<const char *, const char *> factors[] = {
        {"HfHealthFactor", "\"0\":.01"}, {"HfPatient", "\"0\":.02"}, {"HfLevSev", "\"0\":.04"},
        {"HfProvider", "\"0\":.05"},     {"HfQuantity", "\"0\":.06"}, {"HfComments", "\"811\":81101"}};
    for (const auto &[alias, tail] : factors) file.put_Field(alias, hf + tail);
    SetFields(file, {{"ExIPVDVScreening", "1401"},
                     {"ExAlcScreening", "1403"},
                     {"ExDeprScreening", "1405"},
                     {"ExIPVDVProv", "1402"},
                     {"ExAlcProv", "1404"},
                     {"ExDeprProv", "1406"},
                     {"ExIPVDVComment", "1501"},
                     {"ExAlcComment", "1601"},
                     {"ExDeprComment", "1701"}});
}

} // namespace zorvane

namespace zorvane {

// The page's lists are built the first time it is shown.
void frmVisitReg::BuildWellnessLists() { bWellnessBuilt = true; }

} // namespace zorvane
