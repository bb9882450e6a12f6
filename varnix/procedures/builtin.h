// The procedures every stand-in server offers: sign-on, division and the
// record-set requests.
#pragma once

#include <string>
#include <vector>

namespace varnix {

class Server;
struct ScreenedWalk;

void RegisterBuiltinProcedures(Server &server);
// "WEX AVLOGON", "WEX VERIFYCODE CHANGE", "WEX CFAC".
void RegisterSignOnProcedures(Server &server);
// Patient selection: the patient search of "VA PATIENT" ("SC:PAT|ZORSC1"),
// "DG SENSITIVE RECORD BULLETIN" and "WEX MAILMAN MESSAGE".
void RegisterPatientProcedures(Server &server);
void RegisterPatientSearch();
// "ZOR CHARTDATA": visits, lab results, measurements and purposes of visit.
void RegisterChartProcedures(Server &server);
// "ZOR GETFACEDATA": the patient's face sheet.
void RegisterFaceSheetProcedures(Server &server);
// Medications: the walk of a patient's visit medications ("SC:POLVANMED|ZORSC1"),
// which tests may wrap to see what the client sent.
void RegisterMedicationProcedures(Server &server);
bool VisitMedicationWalk(const ScreenedWalk &walk, std::vector<std::string> &iens, std::string &error);

} // namespace varnix
