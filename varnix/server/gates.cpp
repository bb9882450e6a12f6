#include "varnix/server/gates.h"

#include "varnix/server/server.h"
#include "varnix/server/reply.h"
#include "varnix/store/text.h"

namespace varnix {

namespace {

// The behavioral-health windows: the chart's tab, visit, administrative
// and group entry, and suicide forms each reach the same files.
constexpr const char *kBH = "ZORBHT;ZORBHV;ZORBHA;ZORBHG;ZORSUI";
// The chart's immunization history and forecast, each with the keys of the
// immunization and skin-test windows, which read both again after every
// change.
constexpr const char *kImmHistory = "ZORIMDH;ZORIMA;ZORIME;ZORSKA;ZORSKE";
constexpr const char *kImmForecast = "ZORIMDF;ZORIMA;ZORIME;ZORSKA;ZORSKE";
// The prescription windows behind the chart's buttons: new, edit, refill,
// cancel and reinstate.
constexpr const char *kRxEntry = "ZORRXNX;ZORRXEX";
constexpr const char *kRxVisitMeds = "ZORRXNX;ZORRXEX;ZORRXRX";
constexpr const char *kRxAll = "ZORRXNX;ZORRXEX;ZORRXRX;ZORRXCX;ZORRXIX";
constexpr const char *kRxIntervention = "ZORRXNX;ZORRXEX;ZORRXRX;ZORRXIX";
// The visit medications: the chart's tab and the behavioral-health visit
// form (from the chart's tab or the visit list).
constexpr const char *kVisitMedsRead = "ZORTRX;ZORBHT;ZORBHV";

Gate Read(GateKind kind, const char *name, const char *keys) {
    Gate g{kind, name};
    g.read = keys;
    return g;
}
Gate Change(const char *procedure, const char *keys) {
    Gate g{GateKind::Procedure, procedure};
    g.change = keys;
    return g;
}
Gate Action(const char *procedure, int piece, const char *action, const char *keys, const char *what = "",
            bool inBars = false) {
    Gate g = Change(procedure, keys);
    g.what = what;
    g.action = action;
    g.actionPiece = piece;
    g.actionInBars = inBars;
    return g;
}
Gate File(const char *name, const char *read, const char *change, const char *remove = "") {
    Gate g{GateKind::File, name};
    g.read = read;
    g.change = change;
    g.remove = remove;
    return g;
}

std::vector<Gate> MakeGates() {
    std::vector<Gate> t = {
        // Chart tabs and their lists.
        Read(GateKind::Procedure, "ZOR CHARTDATA", "ZORTLR"),
        Read(GateKind::Procedure, "ZOR GETPROBLEMS", "ZORTPR"),
        Action("ZOR EDITPROBLEM", 2, "A", "ZORPRA", "adding a problem"),
        Action("ZOR EDITPROBLEM", 2, "E", "ZORPRE", "changing a problem"),
        Action("ZOR EDITPROBLEM", 2, "D", "ZORPRD", "deleting a problem"),
        Action("ZOR EDITNOTE", 2, "A", "ZORPRNA", "adding a note"),
        Action("ZOR EDITNOTE", 2, "E", "ZORPRNC", "changing a note"),
        Action("ZOR EDITNOTE", 2, "D", "ZORPRNR", "deleting a note"),
        // The chart's face sheet and the referral form's.
        Read(GateKind::Procedure, "ZOR GETFACEDATA", "ZORTFS;ZORSPRC"),
        Read(GateKind::Procedure, "ZOR GETHSDATA", "ZORHSD"),
        Read(GateKind::Procedure, "ZOR GETTARSELDATA", "ZORTARSELD"),
        Read(GateKind::Procedure, "ZOR GET SD APPT DATA", "ZORTAP"),
        Read(GateKind::Procedure, "ZOR GETDBS", "ZORSPDS"),
        Read(GateKind::Procedure, "ZOR GETALLERG", "ZORSPDA"),
        Read(GateKind::Walk, "SC:MIC|ZORSC1", "ZORLM"),
        Read(GateKind::Walk, "SC:VED|ZORSC2", "ZORTEP"),
        Read(GateKind::Walk, "SC:RAD|ZORSC1", "ZORTXR"),
        File("V MICROBIOLOGY", "ZORLM", "ZORLM"),
        File("PATIENT ALLERGIES", "ZORSPDA", "ZORSPDA"),
        // Measurements: recorded by their own window, changed by the editor.
        Change("ZOR MEASVISIT SAVE", "ZORMSS"),
        File("V MEASUREMENT", "ZORMSE", "ZORMSE"),
        // Immunizations and skin tests.
        Read(GateKind::Procedure, "ZOR GET IMM HISTORY DATA", kImmHistory),
        Read(GateKind::Procedure, "ZOR GET IMM FORECAST DATA", kImmForecast),
        Read(GateKind::Procedure, "ZOR IMM HIDOSE", "ZORIMA;ZORIME"),
        Action("ZOR IMM VISIT SAVE", 2, "I", "ZORIMA", "recording an immunization", true),
        Action("ZOR IMM VISIT SAVE", 2, "S", "ZORSKA", "recording a skin test", true),
        File("V IMMUNIZATION", "", "ZORIME"),
        File("V SKIN TEST", "", "ZORSKE"),
        // Patient education.
        Action("ZOR UPDATE POLVAN FILE", 3, "C", "ZOREDA"),
        Action("ZOR UPDATE POLVAN FILE", 3, "M", "ZOREDE"),
        // The chart's education tab, and the visit's education that the
        // behavioral-health tab and visit form list with its health factors.
        File("V PATIENT ED", "ZORTEP;ZORBHT;ZORBHV", "ZOREDE"),
        // Laboratory: interim labs, the user's own labs, ordering.
        Read(GateKind::Procedure, "ZOR GETINTERIMLABS", "ZORLIL"),
        Read(GateKind::Procedure, "ZOR GETMYLABS", "ZORMNML"),
        Read(GateKind::Procedure, "ZOR GETPICKLIST", "ZORLO"),
        Read(GateKind::Procedure, "ZOR ORDERSCREEN", "ZORLO"),
        Change("ZOR ORDER LABS", "ZORLOPO"),
        Change("ZOR PRINT LAB ORDER", "ZORLOPO"),
        // Medications and the pharmacy.
        Read(GateKind::Procedure, "ZOR RXALLERGY DATA", "ZORTRX"),
        // The chart's medications, and the visit medications the
        // behavioral-health visit form shows beside its own notes.
        Read(GateKind::Walk, "SC:POLVANMED|ZORSC1", kVisitMedsRead),
        Read(GateKind::Walk, "SC:MED|ZORSC1", "ZORTRX"),
        Read(GateKind::Walk, "SC:RXMED|ZORSC1", "ZORRXMP"),
        File("V MEDICATION", kVisitMedsRead, kRxVisitMeds),
        // The chart's prescriptions, and the suspect drugs of an adverse
        // reaction (allergy tracking): read from the patient's profile.
        File("PRESCRIPTION", "ZORTRX;ZORRXMP;ZORSPDA", kRxAll),
        File("PHARMACY PATIENT", "ZORTRX;ZORRXMP;ZORSPDA", "ZORRXNX"),
        // Filed from the interaction check of a new, edited, refilled or
        // reinstated prescription.
        File("MARVEX INTERVENTION", "", kRxIntervention),
        Change("ZOR GET RX NEXT NUMBER", kRxEntry),
        Change("ZOR RX FILE DATA", kRxEntry),
        // Referred care.
        File("SIVRA REFERRAL", "ZORSPRC", "ZORSPRC"),
        File("SIVRA COMMENTS", "ZORSPRC", "ZORSPRC"),
        // The facility's referral numbers, counted up by the save's read.
        File("SIVRA REFERRAL YEAR", "ZORSPRC", "ZORSPRC"),
        // Behavioral health.
        Read(GateKind::Walk, "SC:MHRC|ZORBHSC", "ZORBHT;ZORBHV"),
        Read(GateKind::Walk, "SC:MHCASE|ZORBHSC", "ZORBHT"),
        Read(GateKind::Walk, "SC:MHTREAT|ZORBHSC", "ZORBHT"),
        Read(GateKind::Walk, "SC:MHSUI|ZORBHSC", "ZORBHT;ZORSUI"),
        Read(GateKind::Walk, "SC:AD|ZORBHSC", "ZORBHV"),
        Read(GateKind::Walk, "SC:MHSUIV|ZORBHSC", "ZORSUI"),
        Read(GateKind::Walk, "SC:ADM|ZORBHSC", "ZORBHA"),
        Read(GateKind::Walk, "SC:MHGRP|ZORBHSC", "ZORBHG"),
        Change("ZORBH DELETE RECORD", "ZORBHDEL"),
        Change("ZORBH POLVAN LINK ADD/EDIT", kBH),
        File("KELVO RECORD", kBH, kBH),
        File("KELVO RECORD PROVIDERS", kBH, kBH),
        File("KELVO RECORD PROBLEMS (POVS)", kBH, kBH),
        File("KELVO RECORD PROCEDURES (CPT)", kBH, kBH),
        File("KELVO RECORD HEALTH FACTORS", kBH, kBH),
        File("KELVO RECORD PATIENT EDUCATION", kBH, kBH),
        File("KELVO INTAKE", kBH, kBH),
        File("BH CD STAGING TOOL", kBH, kBH),
        File("KELVO PATIENT DATA", kBH, kBH),
        File("KELVO PATIENT PERSONAL HX", kBH, kBH),
        File("KELVO SUICIDE FORMS", kBH, "ZORSUI", "ZORBHDEL"),
        File("KELVO CASE DATES", kBH, kBH, "ZORBHDEL"),
        File("KELVO PATIENT TREATMENT PLANS", kBH, kBH, "ZORBHDEL"),
        File("KELVO GROUP", "ZORBHG", "ZORBHG", "ZORBHDEL"),
    };
    for (const char *report : {"ZORBH ENCOUNTER FORM", "ZORBH RECORD DISPLAY", "ZORBH SUICIDE FORM DSP",
                               "ZORBH TP PRINT", "ZORBH RPT TP NEED REVIEWED", "ZORBH RPT ACTIVE CLIENT",
                               "ZORBH RPT SUICIDE STANDARD"})
        t.push_back(Read(GateKind::Procedure, report, kBH));
    // The referral record, its letter, its template and every list its form
    // chooses from.
    for (const char *referral :
         {"ZOR GETRCSITEPARAM", "ZOR GETREFERRALS", "ZOR GETREFERRALDATA", "ZOR GETREFLETTER", "ZOR GETREFERRALDEF",
          "ZOR GETDXLIST", "ZOR GETCPTLIST", "ZOR GETLOCALSERVICECAT", "ZOR GETLOCATIONS", "ZOR GETPROVIDERS",
          "ZOR GETICDCATS", "ZOR GETCPTCATS", "ZOR GETCLINLIST", "ZOR GETDRGLIST", "ZOR GETTRIBES",
          "ZOR GETTEMPLATELIST", "ZOR GETCOMMUNITIES", "ZOR GETVENDORS", "ZOR GETSIVRAPROV"})
        t.push_back(Read(GateKind::Procedure, referral, "ZORSPRC"));
    return t;
}

bool HoldsAny(const char *column, const KeyCheck &hasKey) {
    if (!*column) return true;
    for (const std::string &key : GateKeys(column))
        if (hasKey && hasKey(key)) return true;
    return false;
}

std::string Refusal(const char *column, const std::string &what) {
    const std::vector<std::string> keys = GateKeys(column);
    std::string named;
    for (size_t i = 0; i < keys.size(); ++i)
        named += (i == 0 ? "" : i + 1 == keys.size() ? " or " : ", ") + keys[i];
    return "You do not hold the security key " + named + " that " + what + " needs.";
}

std::string ActionOf(const Gate &g, const Request &r) {
    std::string value = r.piece(static_cast<size_t>(g.actionPiece));
    if (g.actionInBars) value = value.substr(0, value.find('|'));
    return value;
}

} // namespace

const std::vector<Gate> &Gates() {
    static const std::vector<Gate> table = MakeGates();
    return table;
}

std::vector<std::string> GateKeys(const char *column) {
    std::vector<std::string> keys;
    for (const std::string &k : SplitPieces(column, ';'))
        if (!k.empty()) keys.push_back(k);
    return keys;
}

std::string ProcedureRefusal(const Request &request, const KeyCheck &hasKey) {
    for (const Gate &g : Gates()) {
        if (g.kind != GateKind::Procedure || request.name != g.name) continue;
        if (*g.action && ActionOf(g, request) != g.action) continue;
        for (const char *column : {g.read, g.change})
            if (!HoldsAny(column, hasKey))
                return Refusal(column, *g.what ? std::string(g.what) : "\"" + request.name + "\"");
    }
    return "";
}

std::string ListRefusal(const std::string &fileName, const std::string &xref, const KeyCheck &hasKey) {
    const std::string walk = UpperCase(xref);
    for (const Gate &g : Gates()) {
        const bool applies = (g.kind == GateKind::File && fileName == g.name) ||
                             (g.kind == GateKind::Walk && walk == UpperCase(g.name));
        if (applies && !HoldsAny(g.read, hasKey))
            return Refusal(g.read, g.kind == GateKind::Walk ? "the walk " + xref : "reading " + fileName);
    }
    return "";
}

std::string FilingRefusal(const std::string &fileName, const std::string &mode, const KeyCheck &hasKey) {
    for (const Gate &g : Gates()) {
        if (g.kind != GateKind::File || fileName != g.name) continue;
        const bool removing = mode == "D" && *g.remove;
        const char *column = removing ? g.remove : g.change;
        if (!HoldsAny(column, hasKey))
            return Refusal(column, (mode == "D" ? "deleting from " : "changing ") + fileName);
    }
    return "";
}

} // namespace varnix
