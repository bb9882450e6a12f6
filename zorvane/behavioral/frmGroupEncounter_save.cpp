// Filing a group meeting: one behavioral-health visit for every attending
// patient with its providers, purposes of visit and procedures, each linked
// to a Polvan visit, then the group record listing them, its row in the
// group list, and the encounter forms of the new visits.
//
// Nothing is batched on the server side, so a failure can stop the filing
// part way. The window then stays open and remembers how far each patient's
// visit got (maVisitFilings); the next Save goes on from there, so no visit
// is filed twice and none is left without its group. A filing whose reply
// was lost is read back before the save goes on or says anything.
#include "zorvane/behavioral/frmGroupEncounter.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "vantor/iserver.h"
#include "zorvane/behavioral/bhfiling.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace zorvane {

namespace {

constexpr const char *kGroupPOVFile = "KELVO RECORD PROBLEMS (POVS)";
constexpr const char *kNarrativesPart = "the provider narratives";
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
// gsLastError, told with the save's parts: plainly when the server cannot
// be reached).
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
    if (!OpenRecordSet(*file)) {
        gsLastError = ConnectionOpen() ? FileNotOpen(name, true) : std::string(kNoConnectionLead);
        return nullptr;
    }
    file->AddNew();
    return file;
}

// The record sets of a visit's providers, purposes of visit and procedures.
std::shared_ptr<vantor::IMFile> OpenGroupProviderSet() {
    return OpenGroupEntrySet("KELVO RECORD PROVIDERS", {{"sProvider", ".01"},
                                                        {"sPatient", ".02"},
                                                        {"sVisit_IEN", ".03"},
                                                        {"sPrimarySecondary", ".04"}});
}
std::shared_ptr<vantor::IMFile> OpenGroupPOVSet() {
    return OpenGroupEntrySet(
        kGroupPOVFile,
        {{"sAxis1s", ".01"}, {"sPatient", ".02"}, {"sVisit_IEN", ".03"}, {"sAxis1_Narr", ".04"}});
}
std::shared_ptr<vantor::IMFile> OpenGroupCPTSet() {
    return OpenGroupEntrySet(kGroupCPTFile, {{"sCPTs", ".01"},
                                             {"sPatient", ".02"},
                                             {"sVisit_IEN", ".03"},
                                             {"Narrative", "F81:.01~\"0\":2"}});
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

// The purposes of visit a patient's visit is filed with: the group's, or
// the no-show's for a patient who spent no minutes in the group.
std::vector<std::string> PatientPOVRows(zor::ListItem &row, const std::string &noShowPOVIEN) {
    if (rt::Val(row.SubItem(9)) == 0)
        return {std::string("8^") + kGroupNoShowPOV + "^" + noShowPOVIEN + "^A"};
    return GroupPOVRows(row.SubItem(6));
}

// An entry of the providers or CPT arrays that is to be filed: added in
// the window ("+") and not deleted since.
bool GroupEntryToFile(const std::vector<std::string> &entries, int k) {
    if (k < 1 || k >= int(entries.size())) return false;
    return GetPiece(entries[k], "^", 1) == "+" && GetPiece(entries[k], "^", 4) != "D";
}

} // namespace

// ---- the save -----------------------------------------------------------------------

frmGroupEncounter::GroupVisitFiling *frmGroupEncounter::FilingOf(const std::string &patientIEN) {
    for (auto &f : maVisitFilings)
        if (f.patientIEN == patientIEN) return &f;
    return nullptr;
}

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
    // The connection, lost since, is made again, and every filing of an
    // earlier try whose reply was lost and which could not be read back
    // then is settled, before anything is filed again.
    if (muUnsettled.Settle() == Landing::Unknown) {
        TellUnfinishedGroupSave();
        return false;
    }
    gsLastError.clear();
    // A failed filing of an earlier try closed the visit record set.
    if (!GroupSetIsOpen(moVisitFile)) {
        if (!moVisitFile) moVisitFile = NewRecordSet();
        if (moVisitFile) MapGroupVisitFields(true);
        if (!GroupSetIsOpen(moVisitFile) && gsLastError.empty())
            gsLastError = FileNotOpen(kVisitFile, true);
    }
    // The codes a new group looked up when the window opened (its activity,
    // a no-show's purpose of visit): one the server could not be reached for
    // then is looked up now, and nothing is filed without it.
    if (gsLastError.empty() && msActivityIEN == "XXXX") {
        if (ReadDefaultActivity()) {
            ShowActivity();
        } else {
            gsLastError = NotReachedLead("the activity code");
        }
    }
    if (gsLastError.empty() && msNoShowPOVIEN == "XXXX") {
        bool noShow = false;
        for (int i = 1; i <= lvPatEntry.ListItems().Count(); ++i)
            noShow = noShow || rt::Val(lvPatEntry.ListItems()(i).SubItem(9)) == 0;
        if (noShow && !ReadNoShowPOV())
            gsLastError = NotReachedLead("the no-show purpose of visit");
    }
    if (!gsLastError.empty()) {
        TellUnfinishedGroupSave();
        return false;
    }

    zor::Screen::SetMousePointer(zor::vbHourglass);
    SetEnabled(false);

    std::shared_ptr<vantor::IMFile> povFile, cptFile;
    // The first primary provider that could not be filed: the save goes on
    // without it, and the window keeps it for Save again.
    std::string primaryFailure;
    [&] {
        if (!GroupSetIsOpen(moProviderFile)) {
            moProviderFile = OpenGroupProviderSet();
            if (!moProviderFile) return;
        }
        povFile = OpenGroupPOVSet();
        if (!povFile) return;
        cptFile = OpenGroupCPTSet();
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

        // After a lost reply a visit is looked for above the file's last
        // entry, taken before the save's first visit (nothing is sent while
        // it cannot be read); an entry of a visit among the visit's entries
        // (all of them this save's) that the save did not file already.
        std::optional<std::string> lastVisit;
        // An entry added through `set` to `file` (of the visit `visitIEN`; none
        // for the visit itself); `done` goes on with its number as after the
        // server's answer, now or when the next Save settles it.
        auto fileEntry = [&](vantor::IMFile &set, const std::string &file,
                             const std::string &visitIEN, const std::string &part,
                             std::vector<FieldMatch> values,
                             const std::function<void(const std::string &)> &done) {
            const std::set<std::string> known = maFiledEntries[file];
            EntryFiling filing{part, visitIEN};
            if (visitIEN.empty()) {
                filing.baseline = [&lastVisit, file] {
                    if (!lastVisit) lastVisit = LastEntryOf(file);
                    return lastVisit;
                };
                filing.lookFor = [file, values, known](const std::string &last, std::string &entry) {
                    return FoundLanding(AddedEntry(file, last, values, known), entry);
                };
            } else {
                filing.lookFor = [file, visitIEN, values, known](const std::string &, std::string &entry) {
                    return FoundLanding(AddedEntryOf(file, visitIEN, values, known), entry);
                };
            }
            filing.filed = [this, file, done](const std::string &entry) {
                maFiledEntries[file].insert(entry);
                done(entry);
            };
            return FileEntry(muUnsettled, set, filing) == Landing::Filed;
        };

        for (int i = 1; i <= n; ++i) {
            zor::ListItem &row = rows.Item(i);
            const std::string patient = row.SubItem(5);
            gsPatientIEN = patient;
            GroupVisitFiling *filing = FilingOf(patient);
            if (!filing) {
                maVisitFilings.push_back({});
                filing = &maVisitFilings.back();
                filing->patientIEN = patient;
            }
            const std::string name = row.Text();
            filing->patientName = name;
            if (filing->linked && filing->primaryFiled) continue;

            // A patient who spent no minutes in the group did not come.
            const bool noShow = rt::Val(row.SubItem(9)) == 0;
            if (noShow) row.SetSubItem(7, kGroupNoShowSOAP);
            const std::vector<std::string> povs = PatientPOVRows(row, msNoShowPOVIEN);
            filing->povsToFile = int(povs.size());

            if (filing->visitIEN.empty()) {
                // A record set a lost reply closed is set up again.
                if (!GroupSetIsOpen(moVisitFile)) {
                    gsLastError.clear();
                    MapGroupVisitFields(true);
                }
                if (!GroupSetIsOpen(moVisitFile)) {
                    if (gsLastError.empty()) gsLastError = FileNotOpen(kVisitFile, true);
                    return;
                }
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
                if (!fileEntry(visit, kVisitFile, "", "the visit of " + name,
                               {{"PATIENT", ".08", patient},
                                {"DATE", ".01", msEncounterDate},
                                {"FROM A GROUP", ".34", "1"},
                                {"ENTERED BY", ".19", duz}},
                               [this, patient](const std::string &entry) {
                                   if (GroupVisitFiling *f = FilingOf(patient)) f->visitIEN = entry;
                               }))
                    return;
            }
            gsWorkIEN = filing->visitIEN;
            const std::string visitIEN = filing->visitIEN;

            if (!filing->primaryFiled) {
                // Its failure does not stop the save; the provider is told as
                // not saved and filed by the next Save.
                const Landing stands = FilePrimaryProvider(
                    muUnsettled, "the primary provider of " + name, visitIEN, msPrimaryProvider,
                    msPrimaryProviderIEN, patient, [this, patient] {
                        if (GroupVisitFiling *f = FilingOf(patient)) f->primaryFiled = true;
                    });
                if (stands == Landing::Unknown) return;
                if (stands == Landing::NotFiled && primaryFailure.empty())
                    primaryFailure = gsLastError;
                gsLastError.clear();
            }
            // A later try that had only the primary provider left.
            if (filing->linked) continue;

            for (int k = filing->providersFiled + 1; k <= mnSecondaryCount; ++k) {
                auto done = [this, patient, k](const std::string & = std::string()) {
                    if (GroupVisitFiling *f = FilingOf(patient)) f->providersFiled = k;
                };
                if (GroupEntryToFile(maSecondaryProviders, k)) {
                    if (!GroupSetIsOpen(moProviderFile)) {
                        gsLastError = FileNotOpen(kProviderFile, true);
                        return;
                    }
                    vantor::IMFile &p = *moProviderFile;
                    const std::string provider = GetPiece(maSecondaryProviders[k], "^", 2);
                    p.AddNew();
                    p.put_Value("sProvider", "0", provider);
                    p.put_Value("sPatient", "0", patient);
                    p.put_Value("sVisit_IEN", "0", visitIEN);
                    p.put_Value("sPrimarySecondary", "0", "S");
                    if (!fileEntry(p, kProviderFile, visitIEN, "the secondary providers of " + name,
                                   {{"NAME", ".01", provider}, {"ROLE", ".04", "S"}}, done))
                        return;
                    // A lost reply closed the set: it is opened again.
                    if (!GroupSetIsOpen(moProviderFile)) moProviderFile = OpenGroupProviderSet();
                } else {
                    done();
                }
            }

            for (int k = filing->povsFiled + 1; k <= int(povs.size()); ++k) {
                const std::string &pov = povs[k - 1];
                const std::string action = GetPiece(pov, "^", 4);
                auto done = [this, patient, k](const std::string & = std::string()) {
                    if (GroupVisitFiling *f = FilingOf(patient)) f->povsFiled = k;
                };
                if (action == "A" || action == "E") {
                    if (!GroupSetIsOpen(povFile)) povFile = OpenGroupPOVSet();
                    if (!GroupSetIsOpen(povFile)) {
                        if (gsLastError.empty()) gsLastError = FileNotOpen(kGroupPOVFile, true);
                        return;
                    }
                    const std::string narrative = GetPiece(pov, "^", 2);
                    const std::optional<std::string> narrated = NarrativeEntry(
                        muUnsettled, kNarrativesPart, narrative, [this, narrative] { maNarrativesFiled.insert(narrative); });
                    if (!narrated) return;
                    const std::string narrativeIEN = *narrated;
                    vantor::IMFile &p = *povFile;
                    p.AddNew();
                    p.put_Value("sAxis1s", "0", GetPiece(pov, "^", 3));
                    p.put_Value("sPatient", "0", patient);
                    p.put_Value("sVisit_IEN", "0", visitIEN);
                    p.put_Value("sAxis1_Narr", "0", narrativeIEN);
                    if (!fileEntry(p, kGroupPOVFile, visitIEN, "the purposes of visit of " + name,
                                   {{"CODE", ".01", GetPiece(pov, "^", 3)},
                                    {"NARRATIVE", ".04", narrativeIEN == "@" ? "" : narrativeIEN}},
                                   done))
                        return;
                } else {
                    done();
                }
            }

            for (int k = filing->cptsFiled + 1; k <= mnCPTCount; ++k) {
                auto done = [this, patient, k](const std::string & = std::string()) {
                    if (GroupVisitFiling *f = FilingOf(patient)) f->cptsFiled = k;
                };
                if (GroupEntryToFile(maCPTs, k)) {
                    if (!GroupSetIsOpen(cptFile)) cptFile = OpenGroupCPTSet();
                    if (!GroupSetIsOpen(cptFile)) {
                        if (gsLastError.empty()) gsLastError = FileNotOpen(kGroupCPTFile, true);
                        return;
                    }
                    vantor::IMFile &c = *cptFile;
                    const std::string cpt = GetPiece(maCPTs[k], "^", 2);
                    c.AddNew();
                    c.put_Value("sCPTs", "0", cpt);
                    c.put_Value("sPatient", "0", patient);
                    c.put_Value("sVisit_IEN", "0", visitIEN);
                    if (!fileEntry(c, kGroupCPTFile, visitIEN, "the procedures of " + name,
                                   {{"CPT", ".01", cpt}}, done))
                        return;
                } else {
                    done();
                }
            }

            // The link request answers "1" (also written ".1" or "1."); after
            // a lost reply the visit is read.
            std::string error;
            FilePolvanLink(muUnsettled, "the Polvan link of " + name, visitIEN, std::nullopt, error,
                           [this, patient] {
                               if (GroupVisitFiling *f = FilingOf(patient)) f->linked = true;
                           });
            if (!filing->linked) {
                gsLastError = FailureLead("KELVO RECORD File Update Failed - ", error);
                return;
            }
            gsLastError.clear();
        }

        // The group record, listing the visits filed, once.
        if (mbGroupFiled) return;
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
        if (!OpenRecordSet(g)) {
            gsLastError = ServerNotReached(g) ? NotReachedLead() : FileNotOpen(kGroupFile, false);
            moGroupFile.reset();
            return;
        }
        moGroupFile->AddNew();
        SaveGroupRecord(gsLastError, FiledVisitList());
    }();

    zor::Screen::SetMousePointer(zor::vbDefault);
    if (GroupSetIsOpen(moGroupFile)) CloseRecordSet(*moGroupFile);
    moGroupFile.reset();
    for (auto *file : {&povFile, &cptFile})
        if (GroupSetIsOpen(*file)) CloseRecordSet(**file);
    SetEnabled(true);

    bool primariesFiled = true;
    for (const auto &f : maVisitFilings)
        primariesFiled = primariesFiled && f.primaryFiled;
    if (!mbGroupFiled || !primariesFiled) {
        if (gsLastError.empty())
            gsLastError = mbGroupFiled ? primaryFailure : FileNotOpen(kGroupFile, true);
        // The window stays open with what is left to file; a patient whose
        // visit is on the server keeps it, and it goes into the group.
        for (const auto &f : maVisitFilings)
            if (!f.visitIEN.empty()) cmdDeletePts.SetEnabled(false);
        TellUnfinishedGroupSave();
        return false;
    }

    const std::string visits = FiledVisitList();
    maVisitFilings.clear();
    maFiledEntries.clear();
    maNarrativesFiled.clear();
    mbGroupFiled = false;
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

SaveParts frmGroupEncounter::UnfinishedFiling() {
    SaveParts parts;
    // A part of `done` entries filed and `left` to file. The filing in doubt
    // is named by the unsettled filings; what is left of its part besides it
    // is not saved.
    auto part = [&](const std::string &name, int done, int left) {
        const bool held = muUnsettled.Holds(name);
        if (done > 0) parts.saved.push_back((left > 0 || held ? "some of " : "") + name);
        if (left > (held ? 1 : 0)) parts.notSaved.push_back((done > 0 || held ? "the rest of " : "") + name);
    };
    auto one = [&](const std::string &name, bool done) { part(name, done ? 1 : 0, done ? 0 : 1); };
    auto count = [](const std::vector<std::string> &list, int from, int to) {
        int n = 0;
        for (int k = from; k <= to; ++k)
            if (GroupEntryToFile(list, k)) ++n;
        return n;
    };
    // The narratives of the purposes of visit still to file.
    std::set<std::string> narratives;
    // Every part of a patient's visit: on the server, or not yet.
    auto visit = [&](const std::string &name, const GroupVisitFiling *f, const std::vector<std::string> &povs) {
        const GroupVisitFiling none;
        if (!f) f = &none;
        one("the visit of " + name, !f->visitIEN.empty());
        one("the primary provider of " + name, f->primaryFiled);
        const bool linked = f->linked;
        part("the secondary providers of " + name, count(maSecondaryProviders, 1, f->providersFiled),
             linked ? 0 : count(maSecondaryProviders, f->providersFiled + 1, mnSecondaryCount));
        const int povsFiled = std::min(f->povsFiled, int(povs.size()));
        part("the purposes of visit of " + name, povsFiled, linked ? 0 : int(povs.size()) - povsFiled);
        if (!linked)
            for (size_t k = size_t(povsFiled); k < povs.size(); ++k) {
                const std::string action = GetPiece(povs[k], "^", 4), narrative = GetPiece(povs[k], "^", 2);
                if ((action == "A" || action == "E") && !narrative.empty() && !maNarrativesFiled.count(narrative))
                    narratives.insert(narrative);
            }
        part("the procedures of " + name, count(maCPTs, 1, f->cptsFiled),
             linked ? 0 : count(maCPTs, f->cptsFiled + 1, mnCPTCount));
        one("the Polvan link of " + name, linked);
    };
    std::vector<const GroupVisitFiling *> named;
    auto &rows = lvPatEntry.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        const GroupVisitFiling *f = FilingOf(rows(i).SubItem(5));
        visit(rows(i).Text(), f, PatientPOVRows(rows(i), msNoShowPOVIEN));
        named.push_back(f);
    }
    // A filed visit whose row has gone is named too.
    for (const auto &f : maVisitFilings)
        if (std::find(named.begin(), named.end(), &f) == named.end() && !f.visitIEN.empty())
            visit(f.patientName, &f, std::vector<std::string>(size_t(f.povsToFile)));
    part(kNarrativesPart, int(maNarrativesFiled.size()), int(narratives.size()));
    one("the group record", mbGroupFiled);
    muUnsettled.AddTo(parts);
    return parts;
}

void frmGroupEncounter::TellUnfinishedGroupSave() {
    ErrMsg(UnfinishedSaveMessage(
        UnfinishedLead(" File Update failed! - ", "The group was not saved completely."),
        UnfinishedFiling(), muUnsettled.PlacesInDoubt()));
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

    // After a lost reply the group is looked for above the file's last
    // entry, taken just before the add (nothing is sent when it cannot be
    // read).
    const std::vector<FieldMatch> values = {{"DATE", ".01", msEncounterDate},
                                            {"NAME", ".03", txtName.Text()},
                                            {"ENTERED BY", ".12", duz}};
    EntryFiling filing{"the group record", txtName.Text(), [] { return LastEntryOf(kGroupFile); },
                       [values](const std::string &last, std::string &entry) {
                           return FoundLanding(AddedEntry(kGroupFile, last, values, {}), entry);
                       },
                       [this](const std::string &ien) {
                           mbGroupFiled = true;
                           msFiledGroupIEN = ien;
                           AddGroupToList();
                       }};
    if (FileEntry(muUnsettled, g, filing) != Landing::Filed) {
        message = gsLastError;
        return false;
    }
    message.clear();
    return true;
}

void frmGroupEncounter::AddGroupToList() {
    msGroupPOVs = ListItemsToText(lvAxis1);
    frmGroup *list = nullptr;
    for (zor::Form *form : zor::Forms())
        if (auto *found = dynamic_cast<frmGroup *>(form)) list = found;
    if (!list) return;
    // The values the group record was filed with: its record set may have
    // been closed by a lost reply.
    const std::string when = msEncounterDate;
    zor::ListView &lv = list->lvGroup;
    zor::ListItem &row = lv.ListItems().Add(-1, "", ConvertDateText(when, true));
    row.SetSubItem(1, txtName.Text());
    row.SetSubItem(2, msActivityText);
    row.SetSubItem(3, msProgram);
    row.SetSubItem(4, msClinic);
    row.SetSubItem(5, msPrimaryProvider);
    row.SetSubItem(6, msContactType);
    row.SetSubItem(7, GetPiece(GetPiece(msGroupPOVs, kGroupSaveRowSep, 1), "^", 2));
    row.SetSubItem(8, msFiledGroupIEN);
    row.SetSubItem(9, txtActivityTime.Text());
    // The date and time the list orders its rows by.
    row.SetTag(when);
    if (lv.ListItems().Count() > 1) list->SortNewestFirst();
    lv.SetSelectedItem(&row);
    FollowChoice(lv);
}

} // namespace zorvane
