/*
 * Lays out the sensitive-patient warning and records whether the user confirmed it. The
 * constructor builds a bold blue heading row, a yellow banner of six labels and a fixed-pitch
 * warning area. OK sets bAccessPatient before unloading; Cancel unloads without setting it. Load
 * clears the flag, so each showing starts unconfirmed even if the same instance was confirmed
 * before.
 */
#include "zorvane/startup/frmSensitivePatient.h"

#include "zorvane/common/formstate.h"

namespace zorvane {

frmSensitivePatient::frmSensitivePatient() : Form("frmSensitivePatient") {
    SetCaption("Sensitive Patient");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 10635, 5340);

    zor::FontSpec heading;
    heading.Bold = true;
    for (zor::Label *l : {&lblTitle, &lblFacility}) {
        l->SetFont(heading);
        l->SetForeColor(zor::vbBlue);
    }
    lblTitle.Move(120, 120, 4815, 255);
    lblFacility.Move(5040, 120, 5355, 255);
    lblFacility.SetAlignment(zor::vbRightJustify);

    // The banner, left to right on yellow.
    struct Place {
        zor::Label *label;
        int left, width;
    };
    // Each banner label sits at top 480 and is 285 high. Each left edge is the previous left plus
    // its width plus a 45-twip gap: the name ends at 120+3495=3615, so sex starts at 3660.
    const Place banner[] = {{&lblName, 120, 3495}, {&lblSex, 3660, 555},
                            {&lblDOB, 4260, 1335}, {&lblAge, 5640, 735},
                            {&lblSSN, 6420, 1455}, {&lblChartNo, 7920, 2475}};
    for (const Place &p : banner) {
        p.label->Move(p.left, 480, p.width, 285);
        p.label->SetBackColor(zor::vbYellow);
    }

    // Courier New is fixed-pitch, so every character of the warning text takes the same width.
    zor::FontSpec fixed;
    fixed.Name = "Courier New";
    fixed.Size = 11.25;
    lblSenPatWarning.SetFont(fixed);
    lblSenPatWarning.Move(120, 900, 10395, 3360);

    cmdOK.Move(3915, 4380, 1215, 375);
    cmdOK.SetDefault(true);
    cmdCancel.Move(5475, 4380, 1215, 375);
    cmdCancel.SetCancel(true);

    cmdOK.Click = [this] {
        bAccessPatient = true;
        Unload();
    };
    cmdCancel.Click = [this] { Unload(); };
}

void frmSensitivePatient::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    bAccessPatient = false;
}

void frmSensitivePatient::Form_Resize() {
    SyncWindowState(*this);
}

} // namespace zorvane
