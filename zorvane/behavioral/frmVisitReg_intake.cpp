// The visit form's "Intake" page: the patient's one intake document,
// shown and edited by every Intake visit of the patient.
#include "zorvane/behavioral/frmVisitReg.h"

namespace zorvane {

void frmVisitReg::LayOutIntakePage() {
    lblIntake.Move(120, 480, 4000, 255);
    txtIntake.Move(120, 720, 11535, 6180);
    txtIntake.SetScrollBars(2);
}

} // namespace zorvane
