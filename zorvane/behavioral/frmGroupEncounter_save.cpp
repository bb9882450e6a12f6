// Filing a group meeting: one behavioral-health visit for every attending
// patient with its providers, purposes of visit and procedures, each linked
// to a Polvan visit, then the group record listing them, its row in the
// group list, and the encounter forms of the new visits.
//
// Nothing is batched on the server side, so a failure can stop the filing
// part way. The window then stays open and remembers how far each patient's
// visit got (maVisitFilings); the next Save goes on from there, so no visit
// is filed twice and none is left without its group.
#include "zorvane/behavioral/frmGroupEncounter.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "vantor/iserver.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/behavioral/frmAssignPolvan.h"
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace zorvane {

namespace {

constexpr const char *kGroupPOVFile = "KELVO RECORD PROBLEMS (POVS)";
constexpr const char *kGroupCPTFile = "KELVO RECORD PROCEDURES (CPT)";
constexpr const char *kGroupNoShowSOAP = "No Show - individual failed to attend scheduled group meeting.";
constexpr const char *kGroupNoShowPOV = "FAILED APPOINTMENT/NO SHOW";
const std::string kGroupSaveRowSep(1, '\x1e');
// The line entries of a new record's texts are numbered from here on, apart
// from the entries of its multiples.
constexpr int kGroupFirstLineEntry = 1000;

bool GroupSetIsOpen(const std::shared_ptr<vantor::IMFile> &file) {
    if (!file) return false;
    int16_t open = 0;
    file->get_IsFileOpen(open);
    return open != 0;
}

std::string GroupUserNumber() {
    std::string duz;
    if (auto server = goServer.Get()) server->get_DUZ(duz);
    return duz;
}

// A record set of one of a visit's entry files, opened without reading any
// entry and ready to add one. Null when it cannot be had (the failure in
// gsLastError).
std::shared_ptr<vantor::IMFile> OpenGroupEntrySet(const char *name,
                                                  std::initializer_list<std::pair<const char *, const char *>> fields) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(name, false);
        return nullptr;
    }
    file->put_File(name);
    file->put_Max(1);
    file->put_XRef("ZYXW");
    SetFields(*file, fields);
    if (!OpenFileByIEN(file, "")) return nullptr;
    file->AddNew();
    return file;
}

// The rows of a POV text ("code^narrative^POV IEN^action", joined by
// character 30), empty rows left out.
std::vector<std::string> GroupPOVRows(const std::string &text) {
    std::vector<std::string> rows;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t to = text.find(kGroupSaveRowSep, from);
        const std::string row = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!row.empty()) rows.push_back(row);
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return rows;
}

// An entry of the providers or CPT arrays that is to be filed: added in
// the window ("+") and not deleted since.
bool GroupEntryToFile(const std::vector<std::string> &entries, int k) {
    if (k < 1 || k >= int(entries.size())) return false;
    return GetPiece(entries[k], "^", 1) == "+" && GetPiece(entries[k], "^", 4) != "D";
}

} // namespace

// ---- the save -----------------------------------------------------------------------

bool frmGroupEncounter::SaveGroupEncounter() {
    if (ViewOnly()) return false;
    // Nothing is filed while a patient row is open or a check fails; each
    // check shows its own message and brings its control forward, so the
    // first that stops the save is the one the user sees.
    if (CheckEntryPending()) return false;
    if (!ValidateGroupEntry()) return false;
    if (!ValidatePatientList()) return false;
    if (!mbGridPrepared) ApplyGroupDataToPatients();

    gsLastError.clear();
    // A failed filing of an earlier try closed the visit record set.
    if (!GroupSetIsOpen(moVisitFile)) {
        if (!moVisitFile) moVisitFile = NewRecordSet();
        if (moVisitFile) MapGroupVisitFields();
        if (!GroupSetIsOpen(moVisitFile)) gsLastError = FileNotOpen(kVisitFile, true);
    }
    if (!gsLastError.empty()) {
        ErrMsg(" File Update failed! - " + gsLastError);
        return false;
    }

    zor::Screen::SetMousePointer(zor::vbHourglass);
    SetEnabled(false);

    std::shared_ptr<vantor::IMFile> povFile, cptFile;
    bool groupFiled = false;
    [&] {
        if (!GroupSetIsOpen(moProviderFile)) {
            moProviderFile = OpenGroupEntrySet(kProviderFile, {{"sProvider", ".01"},
                                                               {"sPatient", ".02"},
                                                               {"sVisit_IEN", ".03"},
                                                               {"sPrimarySecondary", ".04"}});
            if (!moProviderFile) return;
        }
        povFile = OpenGroupEntrySet(kGroupPOVFile, {{"sAxis1s", ".01"},
                                                    {"sPatient", ".02"},
                                                    {"sVisit_IEN", ".03"},
                                                    {"sAxis1_Narr", ".04"}});
        if (!povFile) return;
        cptFile = OpenGroupEntrySet(kGroupCPTFile, {{"sCPTs", ".01"},
                                                    {"sPatient", ".02"},
                                                    {"sVisit_IEN", ".03"},
                                                    {"Narrative", "F81:.01~\"0\":2"}});
        if (!cptFile) return;

        // The visit's date and time: the arrival time behind the date, read
        // as a number so that trailing zeros of the time drop (12:00 gives
        // .12, midnight no time at all).
        msEncounterDate = rt::Trim(rt::Str(rt::Val(GetPiece(msEncounterDate, ".", 1) + "." + msArrivalTime)));

        // Each visit's share of the activity time, whole minutes.
        auto &rows = lvPatEntry.ListItems();
        const int n = rows.Count();
        const long minutes = long(rt::RoundHalfEven(rt::Val(txtActivityTime.Text())));
        const std::string share = std::to_string(n > 0 ? minutes / n : 0);
        const std::string duz = GroupUserNumber();
        const std::string today = VADT(rt::Format(rt::Date(), "mm/dd/yyyy"));

        for (int i = 1; i <= n; ++i) {
            zor::ListItem &row = rows.Item(i);
            const std::string patient = row.SubItem(5);
            gsPatientIEN = patient;
            GroupVisitFiling *filing = nullptr;
            for (auto &f : maVisitFilings)
                if (f.patientIEN == patient) filing = &f;
            if (!filing) {
                maVisitFilings.push_back({});
                filing = &maVisitFilings.back();
                filing->patientIEN = patient;
            }
            filing->patientName = row.Text();
            if (filing->linked) continue;

            // A patient who spent no minutes in the group did not come.
            const bool noShow = rt::Val(row.SubItem(9)) == 0;
            std::string povText = row.SubItem(6);
            if (noShow) {
                row.SetSubItem(7, kGroupNoShowSOAP);
                povText = std::string("8^") + kGroupNoShowPOV + "^" + msNoShowPOVIEN + "^A";
            }
            filing->povsToFile = int(GroupPOVRows(povText).size());

            if (filing->visitIEN.empty()) {
                vantor::IMFile &visit = *moVisitFile;
                visit.AddNew();
                auto put = [&](const char *alias, const std::string &value) { visit.put_Value(alias, "0", value); };
                put("sProgram", msProgram);
                put("sEncounterDate", msEncounterDate);
                put("sClinic", NullToAt(msClinicIEN));
                put("sCommunityOfService", msCommunityIEN);
                put("sEncounterLocation", msLocationIEN);
                put("sTypeOfContact", msContactTypeIEN);
                put("sVisitType", msVisitType);
                put("sPatient", patient);
                put("ACTIVITY CODE", msActivityIEN);
                put("sActivityTime", share);
                put("sFromAGroup", "1");
                put("sGroupName", txtName.Text());
                put("sNbrServed", "1");
                put("sTimeInGroup", row.SubItem(9));
                if (noShow) put("sVisitType", "N");
                // A text is a multiple of one line per entry.
                int lineEntry = kGroupFirstLineEntry;
                const std::pair<const char *, int> texts[] = {{"sSOAP", 7}, {"sComment", 8}};
                for (const auto &[alias, column] : texts)
                    TextToLineEntries(visit, alias, "+1", row.SubItem(column),
                                      [&] { return "+1,+" + std::to_string(++lineEntry); });
                put("sPostingDate", today);
                put("sWhoEnteredRecord", duz);
                put("sUserLastModified", duz);
                put("sDateModified", today);
                put("sExtractFlag", "A");
                visit.put_Value("Date/Time Edited", "+1,+2", VADT(rt::Format(rt::Now(), "mm/dd/yy hh:nn")));
                visit.put_Value("Who Edited", "+1,+2", duz);
                if (!UpdateFiled(visit)) return;
                filing->visitIEN = FieldValue(visit, "IEN", "0");
            }
            gsWorkIEN = filing->visitIEN;

            if (!filing->primaryFiled) {
                // Its failure is shown by the routine and does not stop the save.
                SavePrimaryProvider(gsWorkIEN, msPrimaryProvider, msPrimaryProviderIEN, patient);
                filing->primaryFiled = true;
                gsLastError.clear();
            }

            if (!GroupSetIsOpen(moProviderFile)) {
                gsLastError = FileNotOpen(kProviderFile, true);
                return;
            }
            for (int k = filing->providersFiled + 1; k <= mnSecondaryCount; ++k) {
                if (GroupEntryToFile(maSecondaryProviders, k)) {
                    vantor::IMFile &p = *moProviderFile;
                    p.AddNew();
                    p.put_Value("sProvider", "0", GetPiece(maSecondaryProviders[k], "^", 2));
                    p.put_Value("sPatient", "0", patient);
                    p.put_Value("sVisit_IEN", "0", gsWorkIEN);
                    p.put_Value("sPrimarySecondary", "0", "S");
                    if (!UpdateFiled(p)) return;
                }
                filing->providersFiled = k;
            }

            if (!GroupSetIsOpen(povFile)) {
                gsLastError = FileNotOpen(kGroupPOVFile, true);
                return;
            }
            const std::vector<std::string> povs = GroupPOVRows(povText);
            for (int k = filing->povsFiled + 1; k <= int(povs.size()); ++k) {
                const std::string &pov = povs[k - 1];
                const std::string action = GetPiece(pov, "^", 4);
                if (action == "A" || action == "E") {
                    vantor::IMFile &p = *povFile;
                    p.AddNew();
                    p.put_Value("sAxis1s", "0", GetPiece(pov, "^", 3));
                    p.put_Value("sPatient", "0", patient);
                    p.put_Value("sVisit_IEN", "0", gsWorkIEN);
                    const std::string narrative = GetPiece(pov, "^", 2);
                    std::string narrativeIEN = "@";
                    if (!narrative.empty()) {
                        // Shown, and left in gsLastError, when it fails.
                        narrativeIEN = GetProviderNarrative(narrative);
                        if (narrativeIEN.empty()) {
                            if (gsLastError.empty()) gsLastError = FileNotOpen("PROVIDER NARRATIVE", true);
                            return;
                        }
                    }
                    p.put_Value("sAxis1_Narr", "0", narrativeIEN);
                    if (!UpdateFiled(p)) return;
                }
                filing->povsFiled = k;
            }

            if (!GroupSetIsOpen(cptFile)) {
                gsLastError = FileNotOpen(kGroupCPTFile, true);
                return;
            }
            for (int k = filing->cptsFiled + 1; k <= mnCPTCount; ++k) {
                if (GroupEntryToFile(maCPTs, k)) {
                    vantor::IMFile &c = *cptFile;
                    c.AddNew();
                    c.put_Value("sCPTs", "0", GetPiece(maCPTs[k], "^", 2));
                    c.put_Value("sPatient", "0", patient);
                    c.put_Value("sVisit_IEN", "0", gsWorkIEN);
                    if (!UpdateFiled(c)) return;
                }
                filing->cptsFiled = k;
            }

            // The link request answers "1" (also written ".1" or "1.").
            std::string error;
            if (!SendPolvanLink(gsWorkIEN, std::nullopt, error)) {
                gsLastError = "KELVO RECORD File Update Failed - " + error;
                return;
            }
            gsLastError.clear();
            filing->linked = true;
        }

        // The group record, listing the visits just filed.
        moGroupFile = NewRecordSet();
        if (!moGroupFile) {
            gsLastError = FileObjectFailed(kGroupFile, false);
            return;
        }
        vantor::IMFile &g = *moGroupFile;
        g.put_File(kGroupFile);
        g.put_IEN("0");
        g.put_Max(0);
        g.put_XRef("ZYXW");
        MapGroupFields(true, true, false);
        if (!OpenFileByIEN(moGroupFile, "")) return;
        moGroupFile->AddNew();
        groupFiled = SaveGroupRecord(gsLastError, FiledVisitList());
        if (groupFiled) AddGroupToList();
    }();

    zor::Screen::SetMousePointer(zor::vbDefault);
    if (GroupSetIsOpen(moGroupFile)) CloseRecordSet(*moGroupFile);
    moGroupFile.reset();
    for (auto *file : {&povFile, &cptFile})
        if (GroupSetIsOpen(*file)) CloseRecordSet(**file);
    SetEnabled(true);

    if (!groupFiled) {
        if (gsLastError.empty()) gsLastError = FileNotOpen(kGroupFile, true);
        // The window stays open with what is left to file; a patient whose
        // visit is on the server keeps it, and it goes into the group.
        std::string text = " File Update failed! - " + gsLastError;
        const std::string unfinished = UnfinishedFiling();
        if (!unfinished.empty()) {
            text += "\r\n\r\n" + unfinished + "\r\n\r\nSave again to file the rest and the group.";
            // A patient whose visit is filed stays in the group.
            cmdDeletePts.SetEnabled(false);
        }
        ErrMsg(text);
        return false;
    }

    const std::string visits = FiledVisitList();
    maVisitFilings.clear();
    gbDataChanged = kTrue;
    Unload();
    if (!visits.empty()) {
        VisitBrowseMembers &browse = VisitBrowseRequest();
        browse = VisitBrowseMembers{};
        browse.gsReportRequested = "GROUP";
        browse.gsKey = visits;
        if (ChartOpeners().VisitBrowse) ChartOpeners().VisitBrowse();
    }
    return true;
}

std::string frmGroupEncounter::FiledVisitList() {
    std::string list;
    std::vector<bool> listed(maVisitFilings.size(), false);
    auto add = [&](size_t k) {
        if (listed[k] || maVisitFilings[k].visitIEN.empty()) return;
        listed[k] = true;
        list += (list.empty() ? "" : ",") + maVisitFilings[k].visitIEN;
    };
    auto &rows = lvPatEntry.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        for (size_t k = 0; k < maVisitFilings.size(); ++k)
            if (maVisitFilings[k].patientIEN == rows(i).SubItem(5)) add(k);
    // A filed visit whose row has gone still belongs to the group.
    for (size_t k = 0; k < maVisitFilings.size(); ++k) add(k);
    return list;
}

std::string frmGroupEncounter::UnfinishedFiling() {
    std::vector<std::string> filed, missing;
    auto anyLeft = [](const std::vector<std::string> &entries, int done, int count) {
        for (int k = done + 1; k <= count; ++k)
            if (GroupEntryToFile(entries, k)) return true;
        return false;
    };
    for (const auto &f : maVisitFilings) {
        if (f.visitIEN.empty()) continue;
        std::vector<std::string> lacks;
        if (!f.linked) {
            if (anyLeft(maSecondaryProviders, f.providersFiled, mnSecondaryCount))
                lacks.push_back("secondary providers");
            if (f.povsFiled < f.povsToFile) lacks.push_back("purposes of visit");
            if (anyLeft(maCPTs, f.cptsFiled, mnCPTCount)) lacks.push_back("procedures");
            lacks.push_back("Polvan link");
        }
        std::string text = f.patientName;
        for (size_t k = 0; k < lacks.size(); ++k)
            text += (k == 0                  ? ", without its "
                     : k + 1 == lacks.size() ? " and its "
                                             : ", its ") +
                    lacks[k];
        filed.push_back(text);
    }
    if (filed.empty()) return std::string();
    auto &rows = lvPatEntry.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        bool has = false;
        for (const auto &f : maVisitFilings)
            if (f.patientIEN == rows(i).SubItem(5) && !f.visitIEN.empty()) has = true;
        if (!has) missing.push_back("the visit of " + rows(i).Text());
    }
    missing.push_back("the group record");
    return PartlyFiledStatement("Filed without their group, the visits of:", filed, missing);
}

// ---- the group record -----------------------------------------------------------------

bool frmGroupEncounter::SaveGroupRecord(std::string &message, const std::string &visitList) {
    message.clear();
    if (!moGroupFile) {
        message = FileNotOpen(kGroupFile, true);
        return false;
    }
    vantor::IMFile &g = *moGroupFile;
    int16_t counter = 0;
    const std::string group = NewEntryIENS(counter, "");
    const std::string duz = GroupUserNumber();
    auto put = [&](const char *alias, const std::string &value) { g.put_Value(alias, "0", value); };
    put("sGroupDate", msEncounterDate);
    put("sGrpProgram", msProgram);
    put("sGroupName", txtName.Text());
    put("sGrpEncounterLocation", msLocationIEN);
    put("sGrpCommunityOfService", msCommunityIEN);
    put("sGrpActivityCode", msActivityIEN);
    put("sGrpTypeOfContact", msContactTypeIEN);
    put("sGrpNumberServed", txtNbrServed.Text());
    put("sGrpActivityTime", txtActivityTime.Text());
    put("sGrpWhoEnteredRecord", duz);
    put("sGrpClinic", msClinicIEN);
    put("sGrpUserLastModified", duz);
    int lineEntry = kGroupFirstLineEntry;
    TextToLineEntries(g, "sGrpSOAP", group, TextBoxToText(txtSOAP),
                      [&] { return group + ",+" + std::to_string(++lineEntry); });

    // Every new entry of every multiple takes the next number, in the
    // order written.
    auto entry = [&](const char *alias, const std::string &value) {
        const std::string iens = NewEntryIENS(counter, group);
        g.put_Value(alias, iens, value);
        return iens;
    };
    g.put_Value("sGrpProvPrim/Secnd", entry("sGrpProvider", msPrimaryProviderIEN), "P");
    for (int k = 1; k <= mnSecondaryCount; ++k)
        if (GroupEntryToFile(maSecondaryProviders, k))
            g.put_Value("sGrpProvPrim/Secnd", entry("sGrpProvider", GetPiece(maSecondaryProviders[k], "^", 2)), "S");
    for (const std::string &pov : GroupPOVRows(ListItemsToText(lvAxis1))) {
        const std::string action = GetPiece(pov, "^", 4);
        if (action == "A" || action == "E") entry("sGrpPOV", GetPiece(pov, "^", 3));
    }
    for (int k = 1; k <= mnCPTCount; ++k)
        if (GroupEntryToFile(maCPTs, k)) entry("sGrpCPT", GetPiece(maCPTs[k], "^", 2));
    if (!visitList.empty())
        for (int k = 1, n = GetNumOfPieces(visitList, ","); k <= n; ++k) entry("sGrpVisit", GetPiece(visitList, ",", k));
    std::vector<std::string> patients;
    auto &rows = lvPatients.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) patients.push_back(rows(i).SubItem(5));
    // The patient of every filed visit attends, even if its row has gone.
    for (const auto &f : maVisitFilings)
        if (!f.visitIEN.empty() && std::find(patients.begin(), patients.end(), f.patientIEN) == patients.end())
            patients.push_back(f.patientIEN);
    for (const std::string &patient : patients) entry("sGrpPatient", patient);

    g.Update();
    return !CheckFileUpdate(g, message, true);
}

void frmGroupEncounter::AddGroupToList() {
    msGroupPOVs = ListItemsToText(lvAxis1);
    frmGroup *list = nullptr;
    for (zor::Form *form : zor::Forms())
        if (auto *found = dynamic_cast<frmGroup *>(form)) list = found;
    if (!list || !moGroupFile) return;
    vantor::IMFile &g = *moGroupFile;
    const std::string when = FieldValue(g, "sGroupDate");
    zor::ListView &lv = list->lvGroup;
    zor::ListItem &row = lv.ListItems().Add(-1, "", ConvertDateText(when, true));
    row.SetSubItem(1, FieldValue(g, "sGroupName"));
    row.SetSubItem(2, msActivityText);
    row.SetSubItem(3, FieldValue(g, "sGrpProgram"));
    row.SetSubItem(4, msClinic);
    row.SetSubItem(5, msPrimaryProvider);
    row.SetSubItem(6, msContactType);
    row.SetSubItem(7, GetPiece(GetPiece(msGroupPOVs, kGroupSaveRowSep, 1), "^", 2));
    row.SetSubItem(8, FieldValue(g, "IEN"));
    row.SetSubItem(9, FieldValue(g, "sGrpActivityTime"));
    // The date and time the list orders its rows by.
    row.SetTag(when);
    if (lv.ListItems().Count() > 1) list->SortNewestFirst();
    FitShownColumns(lv);
    lv.SetSelectedItem(&row);
}

} // namespace zorvane
