// The procedures every stand-in server offers: sign-on, division and the
// record-set requests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnix {

class Server;
class Records;
struct EntryRef;
struct FieldDef;
struct ScreenedWalk;
struct Session;
struct Request;

void RegisterBuiltinProcedures(Server &server);
// "WEX AVLOGON", "WEX VERIFYCODE CHANGE", "WEX CFAC".
void RegisterSignOnProcedures(Server &server);
// Patient selection: the patient search of "VA PATIENT" ("SC:PAT|ZORSC1"),
// "DG SENSITIVE RECORD BULLETIN" and "WEX MAILMAN MESSAGE".
void RegisterPatientProcedures(Server &server);
void RegisterPatientSearch();
// "ZOR CHARTDATA": visits, lab results, measurements and purposes of visit.
void RegisterChartProcedures(Server &server);
// "ZOR GETPROBLEMS" and the deletions of "ZOR EDITPROBLEM" and "ZOR EDITNOTE".
void RegisterProblemProcedures(Server &server);
// "ZOR GETFACEDATA": the patient's face sheet.
void RegisterFaceSheetProcedures(Server &server);
// Medications: the walk of a patient's visit medications ("SC:POLVANMED|ZORSC1"),
// which tests may wrap to see what the client sent.
void RegisterMedicationProcedures(Server &server);
bool VisitMedicationWalk(const ScreenedWalk &walk, std::vector<std::string> &iens, std::string &error);
// The medication profile's walk of a patient's prescriptions ("SC:RXMED|ZORSC1").
bool PrescriptionWalk(const ScreenedWalk &walk, std::vector<std::string> &iens, std::string &error);
// The drug interaction walk "SC:INTERACT|ZORSC" and "ZOR ESIG CHECK", the
// electronic signature compared on the server (interactions.cpp).
void RegisterInteractionProcedures(Server &server);
// The chart's lists: education ("SC:VED|ZORSC2") and radiology
// ("SC:RAD|ZORSC1") walks, "ZOR GET SD APPT DATA", "ZOR GET IMM HISTORY DATA"
// and "ZOR GET IMM FORECAST DATA".
void RegisterListProcedures(Server &server);
// "ZOR GETDBS", "ZOR GETALLERG", the suicide-form walk "SC:MHSUI|ZORBHSC"
// and the key that deleting a suicide form needs.
void RegisterSpecialsProcedures(Server &server);
// "ZOR GETAGENTS", the causative agent look-up (allergies.cpp).
void RegisterAllergyProcedures(Server &server);
std::string GetAgentsReply(Session &s, const Request &r);
// "ZOR GETRCSITEPARAM", "ZOR GETREFERRALS" and "ZOR GETREFERRALDATA".
void RegisterReferralProcedures(Server &server);
// "ZOR GETREFLETTER": a referral's letter record.
void RegisterReferralLetterProcedures(Server &server);
// A referral's text kept as lines (its purpose, its notes) in the one line
// of a reply: the lines joined by a blank (referrals.cpp).
std::string JoinedReferralLines(const Records &records, const EntryRef &entry,
                                const FieldDef &field);
// The referral save's computed fields of LOCATION and PATIENT.
void RegisterReferralFilingFields();
// "ZOR GETHSDATA", "ZOR GETTARSELDATA" and "ZOR RXALLERGY DATA": the chart's
// health summary, women's health screenings and the pharmacy's allergy list.
void RegisterSummaryProcedures(Server &server);
// "ZOR UPDATE POLVAN FILE": patient education entries filed and changed.
void RegisterEducationProcedures(Server &server);
void RegisterMeasurementProcedures(Server &server);
// "ZOR IMM VISIT SAVE" and "ZOR IMM HIDOSE": immunizations and skin tests
// recorded at visits; the keys that changing them needs.
void RegisterImmunizationProcedures(Server &server);
// Behavioral health: the visit, case and treatment-plan walks, the Polvan
// visit walk "SC:VSDTRNG|ZORSC2" and "ZORBH DELETE RECORD".
void RegisterBehavioralProcedures(Server &server);
// A walk of the behavioral-health routine, under both of its spellings
// ("SC:<tag>|ZORBHSC" and "SC:<tag>|ZorBHSC").
void RegisterBehavioralWalk(
    const std::string &tag,
    const std::function<bool(const ScreenedWalk &, std::vector<std::string> &, std::string &)>
        &walker);
// Behavioral health's printed reports ("ZORBH ENCOUNTER FORM" and the others).
void RegisterBehavioralReportProcedures(Server &server);
// Lab orders: "ZOR GETPICKLIST", "ZOR ORDERSCREEN", "ZOR ORDER LABS" and
// "ZOR PRINT LAB ORDER".
void RegisterLabOrderProcedures(Server &server);

} // namespace varnix
