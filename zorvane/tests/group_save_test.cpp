// Saving a group encounter against the stand-in, read back from its
// globals: one visit per patient row with its values, providers, purposes of
// visit and procedures, linked; the group record with its multiples in the
// order written; the new row on top of the group list; the report window
// with the new visits; a save that stops part way and the one that finishes
// it; and the close question.
#include "behavioral_away_env.h"
#include "group_env.h"

#include "vantor/imfile.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace group_save_test_cases {

using namespace zorvane;
using namespace group_env;

constexpr const char *kNoShowNote = "No Show - individual failed to attend scheduled group meeting.";

// Today's internal date.
std::string TodayInternal() { return GroupDay(0, ""); }

class GroupSaveTest : public GroupEntryTest {
protected:
    void SetUp() override {
        GroupEntryTest::SetUp();
        // The narratives the rows name, findable by their text.
        Load("^ZORPN(\"B\",\"LOW MOOD THIS WEEK\",1)=\"\"\n^ZORPN(\"B\",\"WORRIES ABOUT WORK\",2)=\"\"\n");
        // Enough patients for the larger groups.
        for (int ien = 24; ien <= 27; ++ien)
            Load(Patient(ien, "GROUP,P" + std::to_string(ien), "F", "9000000" + std::to_string(ien),
                         std::to_string(ien * 101)));
        standInLink = env->Server().procedure("ZORBH POLVAN LINK ADD/EDIT");
        env->Server().registerProcedure("ZORBH POLVAN LINK ADD/EDIT",
                                        [this](varnix::Session &s, const varnix::Request &r) -> std::string {
                                            links.push_back(r.piece(2));
                                            if (!linkReply.empty()) return linkReply;
                                            return standInLink(s, r);
                                        });
    }
    // The stand-in's own link handler, for the replies not scripted.
    varnix::Procedure standInLink;

    std::string Get(const std::string &global, const varnix::Subs &subs) {
        return env->Server().globals().get(global, subs);
    }
    std::string Piece(const std::string &global, const varnix::Subs &subs, int piece) {
        return GetPiece(Get(global, subs), "^", piece);
    }
    // The subscripts below `subs`, in order.
    std::vector<std::string> Below(const std::string &global, varnix::Subs subs) {
        std::vector<std::string> out;
        subs.push_back("");
        for (;;) {
            subs.back() = env->Server().globals().order(global, subs);
            if (subs.back().empty()) return out;
            out.push_back(subs.back());
        }
    }
    // The visits of a patient; the entries of an entry file of a visit.
    std::vector<std::string> Visits(const std::string &patient) { return Below("KELVOREC", {"AC", patient}); }
    std::vector<std::string> Entries(const std::string &global, const std::string &visit) {
        std::vector<std::string> out;
        for (const std::string &e : Below(global, {"AD", visit})) out.push_back(Get(global, {e, "0"}));
        return out;
    }
    // Node 0 of every entry of a multiple of a group, in order.
    std::vector<std::string> GroupMultiple(const std::string &group, const std::string &node) {
        std::vector<std::string> out;
        for (const std::string &e : Below("KELVOGRP", {group, node}))
            if (e != "0") out.push_back(Get("KELVOGRP", {group, node, e, "0"}));
        return out;
    }
    std::vector<std::string> Groups() {
        std::vector<std::string> out;
        for (const std::string &g : Below("KELVOGRP", {}))
            if (!g.empty() && g != "0" && std::isdigit(static_cast<unsigned char>(g[0]))) out.push_back(g);
        return out;
    }
    std::vector<std::string> Lines(const std::string &global, const std::string &ien, const std::string &node) {
        std::vector<std::string> out;
        for (const std::string &e : Below(global, {ien, node}))
            if (e != "0") out.push_back(Get(global, {ien, node, e, "0"}));
        return out;
    }

    // Three patients (21, 22, 23) with a complete header of 90 minutes: a
    // secondary provider kept and one deleted, two topics, a procedure
    // kept and one deleted. Row 1 has its own two POVs (one narrative
    // known, one empty) and a comment; row 2 45 minutes and a narrative
    // edited to a new text; row 3, opened and given 0 minutes, is a no-show.
    void FillGroup(frmGroupEncounter &e) {
        auto &r = Robot::Get();
        FillHeader(e);
        r.Retype(e.txtArrivalTime, "1205");
        r.Retype(e.txtActivityTime, "90");
        zor::ListItem &pov = e.lvAxis1.ListItems().Add(-1, "", "300.0");
        pov.SetSubItem(1, "ANXIETY STATE");
        pov.SetSubItem(2, "2");
        pov.SetSubItem(3, "A");
        e.maSecondaryProviders = {"", "+^6^WORKER,SOCIAL^A", "+^5^THERAPIST,TOM^D"};
        e.mnSecondaryCount = 2;
        e.maCPTs = {"", "+^1^GROUP PSYCHOTHERAPY^A", "+^2^GROUP THERAPY, OTHER^D"};
        e.mnCPTCount = 2;
        AddEntryRows(e, {"", "", ""});
        // Past the header and topic: every row takes the group's values.
        r.ClickTab(e.SSTab1, 2);
        ASSERT_TRUE(e.mbGridPrepared);
        auto &rows = e.lvPatEntry.ListItems();
        rows(1).SetSubItem(6, "296.2^LOW MOOD THIS WEEK^1^A" + kRS + "300.0^^2^A");
        rows(1).SetSubItem(8, "Next week\r\nSame time");
        rows(2).SetSubItem(6, "300.0^NEW WORRY ABOUT RENT^2^E");
        rows(2).SetSubItem(9, "45");
        r.ChooseRow(e.lvPatEntry, 3);
        r.DblClick(e.lvPatEntry);
        r.Retype(e.txtTimeInGroup, "0");
        r.Click(e.cmdOK);
        ASSERT_EQ(rows(3).SubItem(9), "0");
    }
    // A new group from the list, filled and saved in `inside`.
    void SaveFromList(const std::function<void(frmGroupEncounter &)> &inside) {
        InList([&](frmGroup &w) {
            Robot::Get().OnModal("frmGroupEncounter", [&](zor::Form &f) {
                auto &e = dynamic_cast<frmGroupEncounter &>(f);
                inside(e);
                if (!e.IsLoaded()) return;
                Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
                e.Unload();
            });
            Robot::Get().Click(w.cmdDisplay);
            Robot::Get().Click(w.cmdAdd);
            listAfter = Column(w.lvGroup, 0);
            listIENs = Column(w.lvGroup, frmGroup::kIENColumn);
            listPOVs = Column(w.lvGroup, 7);
            listProviders = Column(w.lvGroup, 5);
        });
    }

    std::vector<std::string> links;
    std::string linkReply;
    std::vector<std::string> listAfter, listIENs, listPOVs, listProviders;
};

// ---------------------------------------------------------------------------

TEST_F(GroupSaveTest, ThreeRowsFileThreeVisitsAndTheGroup) {
    AddGroups(2); // yesterday's and the day before's, listed before the save
    std::string groupDate;
    SaveFromList([&](frmGroupEncounter &e) {
        FillGroup(e);
        Robot::Get().Click(e.cmdSave);
        EXPECT_FALSE(e.IsLoaded());
        EXPECT_EQ(e.msEncounterDate, TodayInternal() + ".1205");
    });
    // One visit per patient, in row order.
    std::vector<std::string> visits;
    for (const char *patient : {"21", "22", "23"}) {
        const auto v = Visits(patient);
        ASSERT_EQ(v.size(), 1u) << patient;
        visits.push_back(v[0]);
    }
    EXPECT_EQ(gsPatientIEN, "23");
    EXPECT_EQ(gsWorkIEN, visits[2]);
    const std::string duz = "2", today = TodayInternal();
    struct Expect {
        const char *type, *minutes;
        std::vector<std::string> note, comment;
    } expects[] = {{"R", "90", {"Group met."}, {"Next week", "Same time"}},
                   {"R", "45", {"Group met."}, {}},
                   {"N", "0", {kNoShowNote}, {}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string &v = visits[i];
        const std::string node0 = Get("KELVOREC", {v, "0"});
        EXPECT_EQ(GetPiece(node0, "^", 1), today + ".1205");
        EXPECT_EQ(GetPiece(node0, "^", 2), "M");
        EXPECT_EQ(GetPiece(node0, "^", 3), today);
        EXPECT_EQ(GetPiece(node0, "^", 4), "1");  // location
        EXPECT_EQ(GetPiece(node0, "^", 5), "1");  // community
        EXPECT_EQ(GetPiece(node0, "^", 6), "5");  // activity 91
        EXPECT_EQ(GetPiece(node0, "^", 7), "1");  // type of contact
        EXPECT_EQ(GetPiece(node0, "^", 9), "1");  // number served
        EXPECT_EQ(GetPiece(node0, "^", 12), "30"); // 90 minutes shared by three
        EXPECT_FALSE(GetPiece(node0, "^", 16).empty()); // linked
        EXPECT_EQ(GetPiece(node0, "^", 19), duz);
        EXPECT_EQ(GetPiece(node0, "^", 21), today);
        EXPECT_EQ(GetPiece(node0, "^", 22), "A");
        EXPECT_EQ(GetPiece(node0, "^", 25), "1"); // clinic
        EXPECT_EQ(GetPiece(node0, "^", 28), duz);
        EXPECT_EQ(GetPiece(node0, "^", 33), expects[i].type);
        EXPECT_EQ(GetPiece(node0, "^", 34), "1");
        EXPECT_EQ(Piece("KELVOREC", {v, "11"}, 4), expects[i].minutes);
        EXPECT_EQ(Piece("KELVOREC", {v, "11"}, 9), "MOOD GROUP");
        EXPECT_EQ(Lines("KELVOREC", v, "31"), expects[i].note);
        EXPECT_EQ(Lines("KELVOREC", v, "81"), expects[i].comment);
        const auto history = Lines("KELVOREC", v, "51");
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(GetPiece(history[0], "^", 2), duz);
        // The primary and the kept secondary provider; the deleted one not.
        EXPECT_EQ(Entries("KELVORPRV", v), (std::vector<std::string>{"2^" + std::to_string(21 + i) + "^" + v + "^P",
                                                                     "6^" + std::to_string(21 + i) + "^" + v + "^S"}));
        // The kept procedure only.
        EXPECT_EQ(Entries("KELVORCPT", v), (std::vector<std::string>{"1^" + std::to_string(21 + i) + "^" + v}));
    }
    EXPECT_EQ(links, visits);

    // POVs with their narratives: a known text is found, an empty one
    // files nothing, a new one is added; the no-show has only code "8".
    auto povs = [&](const std::string &v) {
        std::vector<std::string> out;
        for (const std::string &e : Entries("KELVORPOV", v)) {
            const std::string narrative = GetPiece(e, "^", 4);
            out.push_back(GetPiece(e, "^", 1) + "|" + (narrative.empty() ? "" : Get("ZORPN", {narrative, "0"})));
        }
        return out;
    };
    EXPECT_EQ(povs(visits[0]), (std::vector<std::string>{"1|LOW MOOD THIS WEEK", "2|"}));
    EXPECT_EQ(Piece("KELVORPOV", {Below("KELVORPOV", {"AD", visits[0]})[0], "0"}, 4), "1");
    EXPECT_EQ(povs(visits[1]), (std::vector<std::string>{"2|NEW WORRY ABOUT RENT"}));
    EXPECT_EQ(povs(visits[2]), (std::vector<std::string>{"5|FAILED APPOINTMENT/NO SHOW"}));

    // The group: its header, and its multiples in the order written.
    const auto groups = Groups();
    ASSERT_EQ(groups.size(), 3u);
    const std::string group = groups.back();
    const std::string g0 = Get("KELVOGRP", {group, "0"});
    EXPECT_EQ(GetPiece(g0, "^", 1), today + ".1205");
    EXPECT_EQ(GetPiece(g0, "^", 2), "M");
    EXPECT_EQ(GetPiece(g0, "^", 3), "MOOD GROUP");
    EXPECT_EQ(GetPiece(g0, "^", 7), "5");
    EXPECT_EQ(GetPiece(g0, "^", 11), "90");
    EXPECT_EQ(GetPiece(g0, "^", 12), duz);
    EXPECT_EQ(GetPiece(g0, "^", 14), "1");
    EXPECT_EQ(GetPiece(g0, "^", 15), duz);
    EXPECT_EQ(GroupMultiple(group, "11"), (std::vector<std::string>{"2^P", "6^S"}));
    EXPECT_EQ(GroupMultiple(group, "21"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(GroupMultiple(group, "31"), std::vector<std::string>{"Group met."});
    EXPECT_EQ(GroupMultiple(group, "41"), std::vector<std::string>{"1"});
    EXPECT_EQ(GroupMultiple(group, "51"), (std::vector<std::string>{"21", "22", "23"}));
    EXPECT_EQ(GroupMultiple(group, "61"), visits);

    // The new group on top of the list, with its first topic and provider.
    ASSERT_EQ(listIENs.size(), 3u);
    EXPECT_EQ(listIENs[0], group);
    EXPECT_EQ(listAfter[0], rt::Format(rt::Date(), "mm/dd/yy"));
    EXPECT_EQ(listPOVs[0], "MAJOR DEPRESSION");
    EXPECT_EQ(listProviders[0], "CLINICIAN,CASEY");

    // The encounter forms of the three new visits.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].gsReportRequested, "GROUP");
    EXPECT_EQ(reports[0].gsKey, visits[0] + "," + visits[1] + "," + visits[2]);
}

TEST_F(GroupSaveTest, TheGroupRecordIsOneFilingNumberedInTheOrderWritten) {
    FilerTap tap;
    SaveFromList([&](frmGroupEncounter &e) {
        FillGroup(e);
        env->Server().registerProcedure("WEX FILER", tap.Procedure());
        Robot::Get().Click(e.cmdSave);
        EXPECT_FALSE(e.IsLoaded());
    });
    std::vector<std::string> groupFilings;
    for (const std::string &request : tap.requests)
        if (GetPiece(request, "^", 2) == "KELVO GROUP") groupFilings.push_back(request);
    ASSERT_EQ(groupFilings.size(), 1u);
    // The new entries of the multiples, each "field iens=value", in the
    // order sent: primary +2, the kept secondary +3, topics +4 and +5, the
    // procedure +6, visits +7 to +9, patients +10 to +12.
    std::vector<std::string> entries;
    size_t from = 0;
    const std::string &request = groupFilings[0];
    while (from < request.size()) {
        size_t to = request.find('\xaf', from);
        if (to == std::string::npos) to = request.size();
        std::string item = request.substr(from, to - from);
        from = to + 1;
        const size_t iens = item.find('\x19');
        if (iens == std::string::npos || item.compare(0, 4, "3101") == 0) continue;
        // The last item ends the request.
        const size_t end = item.find_first_of("\x01\x02\x03\x04^", item.find('\x14'));
        if (end != std::string::npos) item.resize(end);
        item.replace(iens, 1, " ");
        item.replace(item.find('\x14'), 1, "=");
        entries.push_back(item);
    }
    std::vector<std::string> visits;
    for (const char *p : {"21", "22", "23"}) visits.push_back(Visits(p).at(0));
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "1101!.01 +1,+2=2", "1101!.02 +1,+2=P", "1101!.01 +1,+3=6", "1101!.02 +1,+3=S",
                           "2101!.01 +1,+4=1", "2101!.01 +1,+5=2", "4101!.01 +1,+6=1",
                           "6101!.01 +1,+7=" + visits[0], "6101!.01 +1,+8=" + visits[1],
                           "6101!.01 +1,+9=" + visits[2], "5101!.01 +1,+10=21", "5101!.01 +1,+11=22",
                           "5101!.01 +1,+12=23"}));
}

TEST_F(GroupSaveTest, ActivityTimeShareArrivalTimeAndClinic) {
    struct Case {
        const char *activity, *arrival;
        int rows;
        const char *share, *date; // date: the part after today's date
        bool inpatient;
    } cases[] = {
        {"90", "1200", 4, "22", ".12", false},   {"91", "0930", 1, "91", ".093", false},
        {"90", "1205", 1, "90", ".1205", false}, {"5", "0000", 7, "0", "", false},
        {"60", "1200", 1, "60", ".12", true},
    };
    FilerTap tap;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.activity) + " " + c.arrival);
        tap.requests.clear();
        InNewGroup([&](frmGroupEncounter &e) {
            auto &r = Robot::Get();
            FillHeader(e);
            if (c.inpatient) {
                // An inpatient group has no clinic.
                e.msContactType = "INPATIENT";
                e.lblTypeofContact.SetCaption("INPATIENT");
                e.msClinic.clear();
                e.lblClinic.SetCaption("");
                e.msClinicIEN.clear();
            }
            r.Retype(e.txtArrivalTime, c.arrival);
            r.Retype(e.txtActivityTime, c.activity);
            AddEntryRows(e, std::vector<std::string>(c.rows, c.activity));
            env->Server().registerProcedure("WEX FILER", tap.Procedure());
            r.Click(e.cmdSave);
            EXPECT_FALSE(e.IsLoaded());
        });
        int visits = 0;
        for (const std::string &request : tap.requests) {
            if (GetPiece(request, "^", 2) != "KELVO RECORD") continue;
            ++visits;
        }
        EXPECT_EQ(visits, c.rows);
        const auto filed = Visits("21");
        ASSERT_FALSE(filed.empty());
        const std::string node0 = Get("KELVOREC", {filed.back(), "0"});
        EXPECT_EQ(GetPiece(node0, "^", 12), c.share);
        EXPECT_EQ(GetPiece(node0, "^", 1), TodayInternal() + c.date);
        EXPECT_EQ(GetPiece(node0, "^", 25), c.inpatient ? "" : "1");
        if (c.inpatient) {
            // The empty clinic is sent as "@" in the visit's filing.
            bool sent = false;
            for (const std::string &request : tap.requests)
                if (GetPiece(request, "^", 2) == "KELVO RECORD" && request.find("@") != std::string::npos)
                    sent = true;
            EXPECT_TRUE(sent);
        }
        env->Server().globals().kill("KELVOREC", {});
        env->Server().globals().kill("KELVOGRP", {});
    }
}

TEST_F(GroupSaveTest, TheLinkReplies) {
    struct Case {
        const char *reply;
        bool saved;
        const char *message;
    } cases[] = {
        {"1\x1e", true, ""},
        {".1\x1e", true, ""},
        {"1.\x1e", true, ""},
        {"-1\x1eNo Polvan visit can be made.\x1e", false,
         " File Update failed! - KELVO RECORD File Update Failed - No Polvan visit can be made."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        linkReply = c.reply;
        links.clear();
        reports.clear();
        InNewGroup([&](frmGroupEncounter &e) {
            FillHeader(e);
            AddEntryRows(e, {"60", "60"});
            auto &r = Robot::Get();
            if (!c.saved) r.ExpectMsgBox(c.message);
            r.Click(e.cmdSave);
            EXPECT_EQ(e.IsLoaded(), !c.saved);
            if (c.saved) return;
            // Closed unsaved: the visit filed without its group is named.
            r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
            r.ExpectMsgBox("The group was not saved.");
            r.Click(e.cmdClose);
            EXPECT_FALSE(e.IsLoaded());
        });
        // A refused link stops at the first visit: filed, not in a group.
        EXPECT_EQ(links.size(), c.saved ? 2u : 1u);
        EXPECT_EQ(reports.size(), c.saved ? 1u : 0u);
        EXPECT_EQ(Groups().size(), c.saved ? 1u : 0u);
        env->Server().globals().kill("KELVOREC", {});
        env->Server().globals().kill("KELVOGRP", {});
    }
}

// Fails the `failAt`-th filing of one file, answering the stand-in's
// error reply; every other request as the stand-in answers it.
struct GroupFilingFault {
    std::string file;
    int failAt = 0, seen = 0;
    varnix::Procedure Procedure() {
        return [this](varnix::Session &s, const varnix::Request &r) -> std::string {
            if (r.piece(2) == file && ++seen == failAt) return "-1\x1eThe server refused the entry.\x1e";
            return StandInRecordSet(s, r);
        };
    }
};

TEST_F(GroupSaveTest, AFailurePartWayKeepsTheWindowAndTheNextSaveFilesTheRest) {
    struct Case {
        const char *file;
        int failAt;
        const char *message;
        int visitsAfterFailure;
    } cases[] = {
        // The second row's visit: the first row is complete and linked.
        {"KELVO RECORD", 2,
         " File Update failed! - KELVO RECORD File Update failed! - The server refused the entry.", 1},
        // A procedure of the second visit: that visit is filed, not twice.
        {"KELVO RECORD PROCEDURES (CPT)", 2, "KELVO RECORD PROCEDURES (CPT) File Update failed!", 2},
        // The group record after every visit.
        {"KELVO GROUP", 1, "KELVO GROUP File Update failed!", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        links.clear();
        reports.clear();
        GroupFilingFault fault{c.file, c.failAt};
        SaveFromList([&](frmGroupEncounter &e) {
            FillGroup(e);
            env->Server().registerProcedure("WEX FILER", fault.Procedure());
            auto &r = Robot::Get();
            r.ExpectMsgBox(c.message);
            r.Click(e.cmdSave);
            ASSERT_TRUE(e.IsLoaded());
            const std::string shown = r.MessageBoxes().back().Text;
            EXPECT_NE(shown.find("Saved:\r\n  the visit of PATIENT,21"), std::string::npos)
                << shown;
            EXPECT_TRUE(reports.empty());
            EXPECT_TRUE(Groups().empty());
            int filed = 0;
            for (const char *p : {"21", "22", "23"}) filed += int(Visits(p).size());
            EXPECT_EQ(filed, c.visitsAfterFailure);
            // The second save files what is left, and then the group.
            r.Click(e.cmdSave);
            EXPECT_FALSE(e.IsLoaded());
        });
        std::vector<std::string> visits;
        for (const char *p : {"21", "22", "23"}) {
            const auto v = Visits(p);
            ASSERT_EQ(v.size(), 1u) << p;
            visits.push_back(v[0]);
            // Each visit complete once: two providers, one procedure, linked.
            EXPECT_EQ(Entries("KELVORPRV", v[0]).size(), 2u) << p;
            EXPECT_EQ(Entries("KELVORCPT", v[0]).size(), 1u) << p;
        }
        EXPECT_EQ(links, visits);
        const auto groups = Groups();
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(GroupMultiple(groups[0], "61"), visits);
        EXPECT_EQ(listIENs, groups);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].gsKey, visits[0] + "," + visits[1] + "," + visits[2]);
        env->Server().registerProcedure("WEX FILER", StandInRecordSet);
        for (const char *g : {"KELVOREC", "KELVOGRP", "KELVORPRV", "KELVORPOV", "KELVORCPT"})
            env->Server().globals().kill(g, {});
    }
}

// The codes a new group looks up as its window opens (its activity, a
// no-show's purpose of visit) met the server gone: Save looks each up again
// before it files anything. While the server is still gone at one of them
// the save says so and what it did not save, and files nothing; once it is
// back the visits are filed with them.
TEST_F(GroupSaveTest, CodesNotReadAsTheWindowOpenedAreReadBeforeTheSave) {
    const struct {
        const char *file, *what;
    } cases[] = {{"KELVO ACTIVITY CODES", "activity code"},
                 {"KELVO PROBLEM/DSM IV POV CODES", "no-show purpose of visit"}};
    auto &r = Robot::Get();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> said;
        auto record = [&] {
            said.clear();
            r.OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
                said.push_back(m.Prompt);
                return m.DefaultAnswer;
            });
        };
        record();
        // The window's first look-up: the no-show's purpose of visit.
        auto opening = std::make_unique<away_env::ReadOfFile>(
            env->Server(), "KELVO PROBLEM/DSM IV POV CODES", false);
        SaveFromList([&](frmGroupEncounter &e) {
            ASSERT_TRUE(opening->Met());
            // The activity the window could not read is no failed file.
            EXPECT_EQ(e.lblActivity.Caption().rfind("The server could", 0), 0u) << e.lblActivity.Caption();
            opening.reset();
            ASSERT_TRUE(env->Server().comeBack());
            r.OnAnyMsgBox(nullptr);
            // The user's provider was not read either: chosen.
            Pick("CLINICIAN", "CLINICIAN,CASEY");
            r.Click(e.cmdPrimaryProvider);
            FillGroup(e);
            record();
            {
                away_env::ReadOfFile again(env->Server(), c.file, false);
                r.Click(e.cmdSave);
                ASSERT_TRUE(again.Met());
            }
            ASSERT_EQ(said.size(), 2u);
            EXPECT_EQ(
                said[1].rfind(
                    std::string("The server could not be reached. The ") + c.what +
                        " could not be read.\r\n\r\nNot saved:\r\n  the visit of PATIENT,21\r\n",
                    0),
                0u)
                << said[1];
            EXPECT_NE(said[1].find("\r\n  the group record\r\n"), std::string::npos) << said[1];
            for (const char *p : {"21", "22", "23"})
                EXPECT_TRUE(Visits(p).empty()) << p;
            ASSERT_TRUE(env->Server().comeBack());
            r.OnAnyMsgBox(nullptr);
            r.Click(e.cmdSave);
            EXPECT_FALSE(e.IsLoaded());
        });
        for (const char *p : {"21", "22", "23"}) {
            const auto visits = Visits(p);
            ASSERT_EQ(visits.size(), 1u) << p;
            EXPECT_EQ(Piece("KELVOREC", {visits[0], "0"}, 6), "5") << p; // activity 91
        }
        const auto noShow = Visits("23");
        EXPECT_EQ(Piece("KELVOREC", {noShow[0], "0"}, 33), "N");
        const auto povs = Entries("KELVORPOV", noShow[0]);
        ASSERT_EQ(povs.size(), 1u);
        EXPECT_EQ(GetPiece(povs[0], "^", 1), "5");
        for (const char *g : {"KELVOREC", "KELVOGRP", "KELVORPRV", "KELVORPOV", "KELVORCPT"})
            env->Server().globals().kill(g, {});
    }
}

TEST_F(GroupSaveTest, TheCloseQuestion) {
    struct Case {
        int answer;
        bool complete; // the group can be saved
        bool closes;
        size_t groups;
    } cases[] = {
        {zor::vbCancel, true, false, 0},
        {zor::vbNo, true, true, 0},
        {zor::vbYes, true, true, 1},
        // Yes with a save that stops at a check keeps the window and its entries.
        {zor::vbYes, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + (c.complete ? " complete" : " incomplete"));
        gsGroupEntryMode = "A";
        Robot::Get().OnModal("frmGroupEncounter", [&](zor::Form &f) {
            auto &e = dynamic_cast<frmGroupEncounter &>(f);
            auto &r = Robot::Get();
            FillHeader(e);
            if (c.complete) AddEntryRows(e, {"60"});
            r.ExpectMsgBox("Save Data before closing?", c.answer);
            if (c.answer == zor::vbYes && !c.complete) r.ExpectMsgBox("No Patients entered!");
            r.Click(e.cmdClose);
            EXPECT_EQ(e.IsLoaded(), !c.closes);
            if (e.IsLoaded()) {
                EXPECT_EQ(e.txtName.Text(), "MOOD GROUP");
                r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
                e.Unload();
            }
        });
        ShowGroupEncounter("");
        gsGroupEntryMode.clear();
        EXPECT_EQ(Groups().size(), c.groups);
        env->Server().globals().kill("KELVOREC", {});
        env->Server().globals().kill("KELVOGRP", {});
    }
}

class GroupSaveDuplicateTest : public GroupViewTest {};

TEST_F(GroupSaveDuplicateTest, ADuplicateSavedFromTheFirstPageFilesTheGroupsValuesForEveryPatient) {
    Open(
        "cmdDuplicate",
        [&](frmGroupEncounter &e) {
            EXPECT_FALSE(e.mbGridPrepared);
            Robot::Get().Click(e.cmdSave);
            EXPECT_FALSE(e.IsLoaded());
        },
        false);
    ASSERT_EQ(reports.size(), 1u);
    const std::string visits = reports[0].gsKey;
    ASSERT_EQ(GetNumOfPieces(visits, ","), 3);
    auto &g = env->Server().globals();
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const std::string v = GetPiece(visits, ",", k);
        EXPECT_EQ(GetPiece(g.get("KELVOREC", {v, "0"}), "^", 8), std::to_string(20 + k));
        // The whole activity time, the group's note and topics.
        EXPECT_EQ(GetPiece(g.get("KELVOREC", {v, "11"}), "^", 4), "90");
        EXPECT_EQ(GetPiece(g.get("KELVOREC", {v, "0"}), "^", 12), "30");
        EXPECT_EQ(g.get("KELVOREC", {v, "31", g.order("KELVOREC", {v, "31", "0"}), "0"}), "Group met.");
        std::vector<std::string> povs;
        for (std::string e = g.order("KELVORPOV", {"AD", v, ""}); !e.empty(); e = g.order("KELVORPOV", {"AD", v, e}))
            povs.push_back(GetPiece(g.get("KELVORPOV", {e, "0"}), "^", 1));
        EXPECT_EQ(povs, (std::vector<std::string>{"1", "2"}));
    }
}

// A save that stopped part way, then the window closed unsaved: before it
// closes, the user reads which visits are on the server (and what each
// lacks) and what is not; what is filed stays.
TEST_F(GroupSaveDuplicateTest, ClosingAGroupFiledPartWayTellsWhatIsFiledAndWhatIsNot) {
    auto &g = env->Server().globals();
    auto visits = [&g](const std::string &patient) {
        int n = 0;
        for (std::string v = g.order("KELVOREC", {"AC", patient, ""}); !v.empty();
             v = g.order("KELVOREC", {"AC", patient, v}))
            ++n;
        return n;
    };
    const int before[] = {visits("21"), visits("22"), visits("23")};
    // The second visit's procedure is refused.
    GroupFilingFault fault{"KELVO RECORD PROCEDURES (CPT)", 2};
    env->Server().registerProcedure("WEX FILER", fault.Procedure());
    auto &r = Robot::Get();
    Open(
        "cmdDuplicate",
        [&](frmGroupEncounter &e) {
            r.ExpectMsgBox("KELVO RECORD PROCEDURES (CPT) File Update failed! - The server refused "
                           "the entry.");
            r.Click(e.cmdSave);
            ASSERT_TRUE(e.IsLoaded());
            r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
            r.ExpectMsgBox("The group was not saved.");
            r.Click(e.cmdClose);
            EXPECT_FALSE(e.IsLoaded());
        },
        false);
    const auto &shown = Robot::Get().MessageBoxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().Text, "The group was not saved.\r\n\r\n"
                                 "Saved:\r\n"
                                 "  the visit of GROUP,ANNA\r\n"
                                 "  the primary provider of GROUP,ANNA\r\n"
                                 "  the secondary providers of GROUP,ANNA\r\n"
                                 "  the purposes of visit of GROUP,ANNA\r\n"
                                 "  the procedures of GROUP,ANNA\r\n"
                                 "  the Polvan link of GROUP,ANNA\r\n"
                                 "  the visit of GROUP,BEN\r\n"
                                 "  the primary provider of GROUP,BEN\r\n"
                                 "  the secondary providers of GROUP,BEN\r\n"
                                 "  the purposes of visit of GROUP,BEN\r\n"
                                 "  the provider narratives\r\n"
                                 "Not saved:\r\n"
                                 "  the procedures of GROUP,BEN\r\n"
                                 "  the Polvan link of GROUP,BEN\r\n"
                                 "  the visit of GROUP,CARA\r\n"
                                 "  the primary provider of GROUP,CARA\r\n"
                                 "  the secondary providers of GROUP,CARA\r\n"
                                 "  the purposes of visit of GROUP,CARA\r\n"
                                 "  the procedures of GROUP,CARA\r\n"
                                 "  the Polvan link of GROUP,CARA\r\n"
                                 "  the group record");
    EXPECT_EQ(visits("21"), before[0] + 1);
    EXPECT_EQ(visits("22"), before[1] + 1);
    EXPECT_EQ(visits("23"), before[2]);
    EXPECT_TRUE(reports.empty());
}

} // namespace group_save_test_cases
