// The visit form's "CC/SOAP" page: chief complaint, S/O/A/P note,
// comment and the placement disposition.
#include "zorvane/behavioral/frmVisitReg.h"

namespace zorvane {

// Stacks the page from the top: each caption sits 240 above its box, and all three text boxes
// start at 120 with the same 11535 width. The chief complaint is limited to 80 characters. The
// placement disposition is a bordered label with a chooser button beside it, and its name box
// stands to the right of both.
void frmVisitReg::LayOutSOAPPage() {
    lblChiefComplaint.Move(120, 480, 2400, 255);
    txtChiefComplaint.Move(120, 720, 11535, 315);
    txtChiefComplaint.SetMaxLength(80);
    lblSOAP.Move(120, 1140, 2400, 255);
    txtSOAP.Move(120, 1380, 11535, 2700);
    lblComment.Move(120, 4200, 2400, 255);
    txtComment.Move(120, 4440, 11535, 1260);
    for (zor::TextBox *t : {&txtSOAP, &txtComment}) t->SetScrollBars(2);
    lblPlaceDispCaption.Move(120, 5820, 2400, 255);
    lblPlaceDisp.Move(120, 6060, 3840, 315);
    Bordered(lblPlaceDisp);
    cmdPlaceDisp.Move(3990, 6045, 375, 345);
    cmdPlaceDisp.SetToolTipText("Choose the Placement Disposition");
    lblPlaceDispName.Move(4560, 5820, 2400, 255);
    txtPlaceDispName.Move(4560, 6060, 4200, 315);
}

} // namespace zorvane
