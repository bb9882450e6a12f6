// The visit form's "Rx Notes" page: the patient's Polvan and behavioral-
// health medications above the visit's prescription notes.
#include "zorvane/behavioral/frmVisitReg.h"

namespace zorvane {

void frmVisitReg::LayOutRxNotesPage() {
    lblPolvanMeds.Move(120, 480, 4000, 255);
    lvPolvanMeds.Move(120, 720, 11535, 1860);
    lblBHMeds.Move(120, 2640, 4000, 255);
    lvBHMeds.Move(120, 2880, 11535, 1860);
    lblRxNotes.Move(120, 4800, 4000, 255);
    txtRxNotes.Move(120, 5040, 11535, 1860);
    txtRxNotes.SetScrollBars(2);
    for (zor::ListView *l : {&lvPolvanMeds, &lvBHMeds}) l->SetView(zor::lvwReport);
}

} // namespace zorvane

namespace zorvane {

// The page's lists are read the first time it is shown.
void frmVisitReg::LoadVisitMedications() { bMedicationsLoaded = true; }

} // namespace zorvane
