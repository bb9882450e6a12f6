/*
 * Registers every built-in group of requests on one server through a single call, covering
 * sign-on, record sets, patients, charts, medications, referrals, behavioral health, lab orders
 * and the other clinical groups.
 */
#include "varnix/procedures/builtin.h"
#include "varnix/procedures/interimlabs.h"

#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"

namespace varnix {

// Each group's function registers its requests on the same server in turn, in the order listed
// here.
void RegisterBuiltinProcedures(Server &server) {
  RegisterSignOnProcedures(server);
  RegisterRecordSetProcedures(server);
  RegisterPatientProcedures(server);
  RegisterChartProcedures(server);
  // This group is declared in interimlabs.h, not builtin.h, which is why that header is included.
  RegisterInterimLabProcedures(server);
  RegisterProblemProcedures(server);
  RegisterFaceSheetProcedures(server);
  RegisterMedicationProcedures(server);
  RegisterInteractionProcedures(server);
  RegisterListProcedures(server);
  RegisterSpecialsProcedures(server);
  RegisterAllergyProcedures(server);
  RegisterReferralProcedures(server);
  RegisterReferralLetterProcedures(server);
  RegisterSummaryProcedures(server);
  RegisterEducationProcedures(server);
  RegisterMeasurementProcedures(server);
  RegisterImmunizationProcedures(server);
  RegisterBehavioralProcedures(server);
  RegisterBehavioralReportProcedures(server);
  RegisterLabOrderProcedures(server);
}

} // namespace varnix
