// The visit form's "CD Data" page: the alcohol/substance-abuse component
// of a visit of type A.
#include "zorvane/behavioral/frmVisitReg.h"

#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/common/frmChoose.h"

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
    WireCDData();
}

void frmVisitReg::WireCDData() {
    cmbTypeOfComponent.Click = [this] { MarkCDDataPending(); };
    cmbASATypeOfContact.Click = [this] { MarkCDDataPending(); };
    txtDaysInAftercare.Change = [this] { MarkCDDataPending(); };
    txtDaysInResTreatment.Change = [this] { MarkCDDataPending(); };
    cmdASAComponent.Click = [this] { ChooseASAComponent(); };
    cmdOKCDData.Click = [this] { OKCDData(); };
    cmdCancelCDData.Click = [this] { CancelCDData(); };
}

void frmVisitReg::MarkCDDataPending() {
    // The load fills the page while the window is not shown yet.
    if (!IsShown()) return;
    if (!cmdOKCDData.Visible()) ShowCDDataEditorButtons(true);
}

void frmVisitReg::ChooseASAComponent() {
    MarkCDDataPending();
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "KELVO DROSK COMPONENT";
            d.sXref = "B";
            d.sColumns = "NAME,.01,30|CODE,1,10|IEN,IEN,6";
            d.sItem = "A/SA Component";
            d.sValue = sASAComponentName;
            d.sIEN = sASAComponentIEN;
            d.nIENColumn = "3";
        },
        [&](frmChoose &d) {
            sASAComponentName = d.sValue;
            sASAComponentIEN = d.sIEN;
        });
    lblASAComponent.SetCaption(sASAComponentName);
}

void frmVisitReg::OKCDData() {
    bCDDataConfirmed = false;
    if (!ValidateCDData()) return;
    ShowCDDataEditorButtons(false);
    bCDDataConfirmed = true;
}

void frmVisitReg::CancelCDData() {
    bCDDataConfirmed = false;
    // The component goes with its label: the checks read the kept name, and
    // a later OK would file a component the page no longer shows.
    sASAComponentName.clear();
    sASAComponentIEN.clear();
    lblASAComponent.SetCaption("");
    cmbTypeOfComponent.SetListIndex(-1);
    cmbASATypeOfContact.SetListIndex(-1);
    ShowCDDataEditorButtons(false);
}

} // namespace zorvane
