// The visit form's "CD Data" page: the alcohol/substance-abuse component
// of a visit of type A.
#include "zorvane/behavioral/frmVisitReg.h"

namespace zorvane {

void frmVisitReg::LayOutCDDataPage() {
    lblASAComponentCaption.Move(120, 540, 2400, 255);
    lblASAComponent.Move(120, 780, 4200, 315);
    Bordered(lblASAComponent);
    cmdASAComponent.Move(4350, 765, 375, 345);
    cmdASAComponent.SetToolTipText("Choose the Component Code");
    lblASATypeOfContact.Move(120, 1260, 2400, 255);
    cmbASATypeOfContact.Move(120, 1500, 4200, 315);
    lblDaysInResTreatment.Move(120, 1980, 3000, 255);
    txtDaysInResTreatment.Move(120, 2220, 900, 315);
    lblDaysInAftercare.Move(3360, 1980, 2400, 255);
    txtDaysInAftercare.Move(3360, 2220, 900, 315);
    lblTypeOfComponent.Move(120, 2700, 2400, 255);
    cmbTypeOfComponent.Move(120, 2940, 4200, 315);
    cmdOKCDData.Move(120, 3540, 1095, 345);
    cmdCancelCDData.Move(1320, 3540, 1095, 345);
    cmdOKCDData.SetVisible(false);
    cmdCancelCDData.SetVisible(false);
}

} // namespace zorvane
