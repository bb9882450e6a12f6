/*
 * Fills the chart's and the allergy window's opener tables with the pharmacy windows' show
 * functions. It also sets the order SIG opener and the visit medications' text measure. Chart code
 * can then open these windows through the tables without depending on them. Each call overwrites
 * the entries.
 */
#include "zorvane/pharmacy/pharmacy.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/medications.h"
#include "zorvane/pharmacy/frmAdvReact.h"
#include "zorvane/pharmacy/frmAgent.h"
#include "zorvane/pharmacy/frmAllergyTrack.h"
#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/frmMedProf.h"
#include "zorvane/pharmacy/frmNewRXPat.h"
#include "zorvane/pharmacy/frmOrdSIG.h"
#include "zorvane/pharmacy/frmPolvanMeds.h"
#include "zorvane/pharmacy/frmRXAllergy.h"
#include "zorvane/pharmacy/frmRefillRX.h"

namespace zorvane {

void ConnectPharmacy() {
    ChartOpeners().MedProf = ShowMedProf;
    ChartOpeners().RXAllergy = ShowRXAllergy;
    ChartOpeners().PolvanMeds = ShowPolvanMeds;
    ChartOpeners().AllergyTrack = ShowAllergyTrack;
    AllergyOpeners().Agent = ShowAgent;
    AllergyOpeners().AdvReact = ShowAdvReact;
    ChartOpeners().NewRXPat = ShowNewRXPat;
    ChartOpeners().AddRx = ShowAddRx;
    ChartOpeners().RefillRX = ShowRefillRX;
    OrdSIGOpener() = ShowOrdSIG;
    PolvanMedsTextWidth() = frmPolvanMeds::MeasureText;
}

} // namespace zorvane
