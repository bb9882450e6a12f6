// The behavioral-health tab's tests' world: the stand-in with the
// behavioral fixture (tests/behavioral beside the demo's dictionaries),
// users with and without the tab's keys, and the chart shown modally on its
// "BH" tab around a test's steps.
#pragma once

#include "chart_specials_env.h"

#include "varnix/recordset/recordset.h"
#include "varnix/server/reply.h"
#include "zorvane/chart/frmChart_bh.h"

#include <any>
#include <atomic>

namespace bh_env {

using specials_env::ReadText;
using specials_env::Rows;
using zor::robot::Robot;

// The chart's BH tab, and the visit, administrative and group lists of the
// BH options.
inline const std::vector<std::string> kKeys = {"ZORVANE", "ZORBHT", "ZORSUI", "ZORBHDEL", "ZORTSP",
                                               "ZORSPP",  "ZORBHV", "ZORBHA", "ZORBHG"};
// Without "ZORBHDEL" and "ZORSUI".
inline const std::vector<std::string> kClerkKeys = {"ZORVANE", "ZORBHT", "ZORTSP", "ZORBHV", "ZORBHA", "ZORBHG"};

using specials_env::KeyList;

inline std::string Site() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 1 \"PROGRAMMER,PAT\" initials=PP access=PROG1234 verify=PROG!5678 "
           "access-string=\"@\" divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "provider-class=PHYSICIAN "
           "keys=\"" + KeyList(kKeys) + "\"\n"
           "user 3 \"CLERK,CORA\" initials=CO access=CLERK123 verify=CLERK!456 divisions=1 "
           "keys=\"" + KeyList(kClerkKeys) + "\"\n"
           "user 5 \"THERAPIST,TOM\" initials=TT access=THER1234 verify=THER!5678 divisions=1\n"
           "user 6 \"WORKER,SOCIAL\" initials=WS access=WORK1234 verify=WORK!5678 divisions=1\n";
}

// How the messages name a record deleted: `kind` ("the visit") of what its
// row shows, its date first and the cells that are not blank after it ("the
// visit of 01/10/25: INDIVIDUAL THERAPY, LEE,AL"), as a deletion's headings
// list it.
inline std::string RecordDeleted(const std::string &kind, const std::string &date,
                                 const std::vector<std::string> &cells) {
    std::string text = kind + " of " + date;
    bool first = true;
    for (const std::string &cell : cells) {
        if (cell.find_first_not_of(' ') == std::string::npos) continue;
        text += (first ? ": " : ", ") + cell;
        first = false;
    }
    return text;
}

// The same as the part of a filing ("the deletion of the visit of ..."),
// as a save's headings would list it.
inline std::string DeletionOf(const std::string &kind, const std::string &date,
                              const std::vector<std::string> &cells) {
    return "the deletion of " + RecordDeleted(kind, date, cells);
}

// A record-set request answered as the stand-in answers it.
inline std::string StandInRecordSet(varnix::Session &s, const varnix::Request &r) {
    varnix::RecordSetContext ctx(s.globals(), s.dictionary());
    ctx.signedOn = s.signedOn;
    ctx.duz = s.duz;
    ctx.duz2 = s.duz2;
    ctx.hasKey = [&s](const std::string &key) { return s.hasKey(key); };
    return varnix::RecordSetRequest(ctx, r.text);
}

// The record-set requests as the stand-in answers them, but "WEX GENLIST"
// of the named file (piece 2) answers the error reply.
inline varnix::Procedure FailingList(const std::string &file) {
    return [file](varnix::Session &s, const varnix::Request &r) -> std::string {
        if (r.piece(2) == file) return "-1\x1eThe walk broke.\x1e";
        return StandInRecordSet(s, r);
    };
}

// The record-set requests as the stand-in answers them, keeping every
// "WEX FILER" request; the `failAt`-th of them (from 1) answers `failText`,
// and so does the first request for the file `failFile` (then cleared).
// What the choosers file in their most-recently-used lists is answered and
// neither kept nor counted.
struct FilerTap {
    std::vector<std::string> requests;
    int failAt = 0;
    std::string failFile;
    std::string failText = "The filing broke.";
    varnix::Procedure Procedure() {
        return [this](varnix::Session &s, const varnix::Request &r) -> std::string {
            if (varnix::Piece(r.text, '^', 2) == "WEX MOST RECENTLY USED ITEMS") return StandInRecordSet(s, r);
            requests.push_back(r.text);
            if (int(requests.size()) == failAt) return "-1\x1e" + failText + "\x1e";
            if (!failFile.empty() && varnix::Piece(r.text, '^', 2) == failFile) {
                failFile.clear();
                return "-1\x1e" + failText + "\x1e";
            }
            return StandInRecordSet(s, r);
        };
    }
};

// Refuses the next read of the last entry of `file` (one entry, the newest
// first): what a save reads before it adds an entry, so that an add whose
// reply is lost can be looked for.
struct LastEntryRefusal {
    varnix::Server &server;
    const std::string file;
    const varnix::Procedure real;
    std::atomic<bool> armed{true};
    std::atomic<int> refused{0};
    // `away`: the server goes away at the read instead of refusing it.
    LastEntryRefusal(varnix::Server &s, std::string f, bool away = false)
        : server(s), file(std::move(f)), real(s.procedure("WEX GENLIST")) {
        server.registerProcedure(
            "WEX GENLIST", [this, away](varnix::Session &session, const varnix::Request &r) {
                if (r.piece(2) == file && r.piece(10) == "B" && armed.exchange(false)) {
                    ++refused;
                    if (away) server.goAway();
                    return varnix::ServerErrorReply("<STORE>busy");
                }
                return real(session, r);
            });
    }
    ~LastEntryRefusal() { server.registerProcedure("WEX GENLIST", real); }
};

// Counts the filings of `file` the server receives while it lives.
struct FilingsOf {
    varnix::Server &server;
    const std::string file;
    const varnix::Procedure real;
    std::atomic<int> count{0};
    FilingsOf(varnix::Server &s, std::string f) : server(s), file(std::move(f)), real(s.procedure("WEX FILER")) {
        server.registerProcedure("WEX FILER", [this](varnix::Session &session, const varnix::Request &r) {
            if (r.piece(2) == file) ++count;
            return real(session, r);
        });
    }
    ~FilingsOf() { server.registerProcedure("WEX FILER", real); }
};

// Save with the read of `file`'s last entry refused (or, with `away`, the
// server gone at it until Save again), then Save again: the first files
// nothing of `file` and says `said` (the start of its failure message), the
// window staying open; the second files `filings` entries of it and closes
// the window.
inline void SaveWithoutTheLastEntry(varnix::Server &server, const std::string &file,
                                    const std::string &said, const std::function<void()> &save,
                                    const std::function<bool()> &windowOpen, int filings = 1,
                                    bool away = false) {
    FilingsOf filed(server, file);
    {
        LastEntryRefusal refusal(server, file, away);
        std::vector<std::string> errors;
        Robot::Get().OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
            if (m.Title == "Error") errors.push_back(m.Prompt);
            return m.DefaultAnswer;
        });
        save();
        Robot::Get().OnAnyMsgBox(nullptr);
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "nothing said" : errors.back());
        EXPECT_EQ(errors[0].rfind(said, 0), 0u) << errors[0];
        EXPECT_EQ(refusal.refused, 1);
        EXPECT_EQ(filed.count, 0);
        ASSERT_TRUE(windowOpen());
    }
    if (away) ASSERT_TRUE(server.comeBack());
    save();
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(filed.count, filings);
}

// Brings the page holding the control to the front as a user does: the tab
// of each tab control holding it clicked, the outermost first.
inline void ShowPageOf(zor::Control &c) {
    std::vector<std::pair<zor::TabControl *, int>> tabs;
    for (zor::Control *k = c.Container(); k; k = k->Container())
        if (auto *tc = dynamic_cast<zor::TabControl *>(k)) tabs.insert(tabs.begin(), {tc, tc->PageOf(c)});
    for (auto [tc, page] : tabs)
        if (tc->Tab() != page) Robot::Get().ClickTab(*tc, page);
}

// What a user does to put a text in a box: its page shown, the box emptied
// and the text typed.
inline void Enter(zor::Control &box, const std::string &text) {
    ShowPageOf(box);
    Robot::Get().Retype(box, text);
}

// Answers the chooser that opens next: the entry typed, then the first row
// found (a single find may already have closed it).
inline void ChooseNext(const std::string &typed) { window_env::AnswerChooser(typed); }

// Answers the multi-select chooser that opens next: `search` typed (when
// not empty), then the rows of those texts chosen together.
inline void ChooseRows(const std::string &search, const std::vector<std::string> &rows) {
    auto &r = Robot::Get();
    r.OnModal("frmChoose", [=, &r](zor::Form &f) {
        auto &items = r.Get<zor::ListView>(f, "lvItems");
        if (!search.empty()) {
            r.Retype(f, "txtEntry", search);
            r.Click(f, "cmdDisplay");
            if (!f.IsLoaded()) return;
        }
        bool first = true;
        for (const std::string &text : rows) {
            int index = 0;
            for (int i = 1; i <= items.ListItems().Count(); ++i)
                if (items.ListItems()(i).Text() == text) index = i;
            if (index == 0) {
                std::string all;
                for (int i = 1; i <= items.ListItems().Count(); ++i) all += items.ListItems()(i).Text() + ";";
                ADD_FAILURE() << text << " is not listed: " << all;
                r.Click(f, "cmdExit");
                return;
            }
            r.ChooseRow(items, index, first ? 0 : zor::vbCtrlMask);
            first = false;
        }
        r.Click(f, "cmdOK");
    });
}

// Nodes the stand-in's filing could not have written, given in code as a
// fixture folder holds only nodes that agree with the dictionary: patient
// 3's record without its PATIENT, and codes outside their sets (visit 11's
// IPV/DV screening, visit 14's type, an exam's result).
inline const std::string kNodesUnlikeFiling = "^KELVOPD(3,0)=\"^5^6\"\n"
                                              "^KELVOREC(11,14)=\"ZZ^5^N^5^P^5\"\n"
                                              "^KELVOREC(14,0)=\"3250110^M^3250110^^^1^1^1"
                                              "^^^^^^^^^^^^^^^^^^^^^^^^^Q\"\n"
                                              "^KEMRAVXAM(1,0)=\"1^1^102^X\"\n";

// The Specials tab's world with the behavioral fixture, on the "BH" tab.
class BHTest : public specials_env::SpecialsTest {
protected:
    void SetUp() override { Start(kKeys, "CLIN1234", "CLIN!5678"); }

    void Start(const std::vector<std::string> &keys, const char *access, const char *verify,
               const std::string &moreGlobals = "") {
        zorvane::testenv::Options o;
        o.fixture = "tests/behavioral";
        o.globalsText = kNodesUnlikeFiling + moreGlobals;
        o.dictionaryText = window_env::DemoDictionary(
            {"patients.dd", "site.dd", "choosers.dd", "chart.dd", "lists.dd", "specials.dd", "behavioral.dd"});
        o.siteText = Site();
        o.accessCode = access;
        o.verifyCode = verify;
        ASSERT_TRUE(window_env::StartEnv(env, o, keys));
        OpenChartWorld("BEHAV,BETTY");
        zorvane::gbEditMode = zorvane::kFalse;
        zorvane::frmChart::BHTab::Connect();
    }

    // Shows the chart modally on its "BH" tab and runs `inside`.
    void InChart(const std::function<void(zorvane::frmChart &)> &inside) {
        EXPECT_TRUE(window_env::InChartOn(zorvane::frmChart::TabBH, inside));
    }
};

} // namespace bh_env
