// Saving a visit against the stand-in: a new and an edited visit read back
// field by field, a failure at each filing step followed by a second Save
// that files only the rest, the link reply, "Assign Polvan Visit", and the
// suicide-form prompt.
#include "sweep_env.h"
#include "visitreg_pages_env.h"
#include "zorvane/common/unsettled.h"

#include <cctype>
#include <chrono>
#include <iostream>

#include "varnix/store/globals.h"
#include "zorvane/behavioral/frmAssignPolvan.h"
#include "zorvane/behavioral/frmSuicide.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/behavioral/frmVisitType.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/frmChoosePat.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_visitsave_test_cases {

using namespace zorvane;
using bh_env::FilerTap;
using visitreg_env::VisitRegTest;
using zor::robot::Robot;

// The fixture's last visit; new ones are numbered after it.
constexpr int kLastVisit = 801;

// Division 1's parameters asking for the Polvan visit (piece 33), clinic 3
// with a quote in its name, and the Polvan visits of patient 1 on the test's
// day (3261213): at NORTHSIDE CLINIC (institution 1) in MENTAL HEALTH
// (clinic 1) at 10:00 and 08:00, one in clinic 3, one another day, one of
// another patient; clinic 2 has one only on another day.
std::string PolvanGlobals(const std::string &interactive) {
    std::string site = "^KELVOSP(1,0)=\"1";
    for (int p = 2; p <= 33; ++p) site += p == 33 ? "^" + interactive : "^";
    site += "\"\n^KELVOSP(\"B\",1,1)=\"\"\n";
    return site +
           "^ZORCS(3,0)=\"DR \"\"BUD\"\" CLINIC^18\"\n"
           "^ZORCS(\"B\",\"DR \"\"BUD\"\" CLINIC\",3)=\"\"\n"
           "^KEMRAVSIT(50,0)=\"3261213.1^^^^1^1^A^1\"\n^KEMRAVSIT(50,88888)=\"31\"\n"
           "^KEMRAVSIT(51,0)=\"3261213.08^^^^1^1^H^1\"\n^KEMRAVSIT(51,88888)=\"32\"\n"
           "^KEMRAVSIT(52,0)=\"3261213.09^^^^1^1^A^3\"\n"
           "^KEMRAVSIT(53,0)=\"3261212.1^^^^1^1^A^1\"\n"
           "^KEMRAVSIT(54,0)=\"3261213.1^^^^2^1^A^1\"\n"
           "^KEMRAVSIT(55,0)=\"3261212^^^^1^1^A^2\"\n"
           "^KEMRAVSIT(\"C\",1,50)=\"\"\n^KEMRAVSIT(\"C\",1,51)=\"\"\n^KEMRAVSIT(\"C\",1,52)=\"\"\n"
           "^KEMRAVSIT(\"C\",1,53)=\"\"\n^KEMRAVSIT(\"C\",2,54)=\"\"\n^KEMRAVSIT(\"C\",1,55)=\"\"\n";
}

class VisitSaveTest : public visitreg_pages_env::VisitPagesTest {
protected:
    std::string G(const std::string &global, const varnix::Subs &subs) {
        return env->Server().globals().get(global, subs);
    }
    std::string Node0(const std::string &global, const std::string &ien, int piece) {
        return GetPiece(G(global, {ien, "0"}), "^", piece);
    }
    // Entries of a sub-file whose node 0 piece 3 names the visit.
    int EntriesOf(const std::string &global, const std::string &visit) {
        int n = 0;
        for (std::string ien = env->Server().globals().order(global, {""}); !ien.empty();
             ien = env->Server().globals().order(global, {ien}))
            if (ien != "AD" && ien != "B" && Node0(global, ien, 3) == visit) ++n;
        return n;
    }
    // Visits filed by the test.
    int NewVisits() {
        int n = 0;
        for (int ien = kLastVisit + 1; ien < kLastVisit + 10; ++ien)
            if (!G("KELVOREC", {std::to_string(ien), "0"}).empty()) ++n;
        return n;
    }

    // The entries a new Brief visit holds: a problem, two Axis IV codes, a
    // procedure and a secondary provider, each added since the form opened.
    static void FillNewVisit(frmVisitReg &w) {
        auto &r = Robot::Get();
        // The header and the problem.
        FillNewVisitHeader(w);
        r.Retype(w.txtArrivalTime, "1430");
        bh_env::Enter(w.txtAxis5, "60");
        // The other pages' boxes and lists.
        bh_env::Enter(w.txtChiefComplaint, "Tired");
        bh_env::Enter(w.txtSOAP, "Slept badly.");
        const struct {
            zor::CommandButton &add;
            const char *search;
            std::vector<std::string> rows;
        } lists[] = {{w.cmdAxis4Add, "", {"1", "2"}},
                     {w.cmdCptAdd, "90806", {"90806"}},
                     {w.cmdSecondaryProviderAdd, "PROVIDER,TW", {"PROVIDER,TWO"}}};
        for (const auto &l : lists) {
            bh_env::ShowPageOf(l.add);
            bh_env::ChooseRows(l.search, l.rows);
            r.Click(l.add);
        }
        EXPECT_EQ(w.lvAxis4.ListItems().Count(), 2);
        EXPECT_EQ(w.lvCpt.ListItems().Count(), 1);
        EXPECT_EQ(w.lvSecondaryProviders.ListItems().Count(), 1);
    }
    // A row as the entry lists add one: the record, and the list row whose
    // text is its index, with "+" as its entry and its mark.
    static void AddRow(zor::ListView &list, std::vector<std::string> &rows, int &count, const std::string &record,
                       std::initializer_list<std::string> shown, int aedColumn) {
        rows.push_back(record);
        count = int(rows.size()) - 1;
        zor::ListItem &item = list.ListItems().Add(-1, "", std::to_string(count));
        item.SetSubItem(1, "+");
        int k = 2;
        for (const std::string &s : shown) item.SetSubItem(k++, s);
        if (aedColumn > 0) item.SetSubItem(aedColumn, GetPiece(record, "^", 4));
    }

    // An Intake visit's staging page filled in and confirmed with its OK,
    // and two lines of its intake document.
    static void FillStagingAndIntake(frmVisitReg &w) {
        auto &r = Robot::Get();
        for (zor::TextBox *box : {&w.txtDaysUsedAlcohol, &w.txtDaysUsedDrugs,
                                  &w.txtAlcoholDrugArrests, &w.txtDaysHospitalized})
            bh_env::Enter(*box, box == &w.txtDaysUsedAlcohol ? "3" : "0");
        for (zor::TextBox *box : {&w.edtStage1, &w.edtStage2, &w.edtStage3, &w.edtStage4,
                                  &w.edtStage5, &w.edtStage6, &w.edtStage7})
            bh_env::Enter(*box, "3");
        // The tobacco use and a drug type: the first of the whole lists.
        for (zor::CommandButton *button : {&w.cmdTobaccoUse, &w.cmdDrugsAdd}) {
            r.OnModal("frmChoose", [&r](zor::Form &f) {
                r.ChooseRow(dynamic_cast<frmChoose &>(f).lvItems, 1);
                r.Click(f, "cmdOK");
            });
            r.Click(*button);
        }
        for (zor::CommandButton *placement : {&w.cmdRcmdPlacement, &w.cmdActualPlacement}) {
            bh_env::ChooseNext("OUTPATIENT");
            r.Click(*placement);
        }
        r.Click(w.cmdOKCDStg);
        ASSERT_TRUE(w.bCDStagingConfirmed);
        ASSERT_FALSE(w.cmdOKCDStg.Visible());
        bh_env::Enter(w.txtIntake, "Line one\r\nLine two");
    }
    // The staging records of a visit.
    int StagingOf(const std::string &visit) {
        int staging = 0;
        for (std::string ien = env->Server().globals().order("KELVOSTG", {""}); !ien.empty();
             ien = env->Server().globals().order("KELVOSTG", {ien}))
            if (!visit.empty() && Node0("KELVOSTG", ien, 1) == visit) ++staging;
        return staging;
    }

    // Each case of a sweep starts from the store as first taken, without a
    // new stand-in, and connected: a cut that fell after the window closed
    // may have left the connection closed.
    sweep_env::StoreSnapshot stored;
    void Restore() {
        stored.Restore(env->Server().globals());
        ASSERT_TRUE(EnsureConnection());
    }

    // Opens a new visit of `type`, fills it, runs `inside` and saves.
    void SaveNew(const std::string &type, const std::function<void(frmVisitReg &)> &inside) {
        Open(type, "", [&](frmVisitReg &w) {
            FillNewVisit(w);
            inside(w);
        });
    }

    // Opens a new visit from the Add of the chart's Visit page, the type
    // chosen by its caption in the type window, and runs `inside` while the
    // form shows.
    void AddFromChart(const std::string &type,
                      const std::function<void(frmVisitReg &, frmChart &)> &inside) {
        PatientOpeners().VisitType = ShowVisitType;
        InChart([&](frmChart &c) {
            auto &r = Robot::Get();
            r.OnModal("frmVisitType", [&](zor::Form &t) {
                r.Choose(t, "cmbVisitType", type);
                r.Click(t, "cmdOK");
            });
            bool ran = false;
            r.OnModal("frmVisitReg", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmVisitReg &>(f);
                ran = true;
                inside(w, c);
                if (w.IsLoaded()) {
                    if (!gbDataChanged && !w.bClosedAtLoad)
                        r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
                    w.CloseBox();
                }
            });
            r.Click(c.BH().cmdVisitAdd);
            EXPECT_TRUE(ran) << "the visit form did not show";
        });
    }
    // Opens the stored visit by a double-click in the chart's Visit page and
    // runs `inside` while the form shows.
    void EditFromChart(const std::string &visit,
                       const std::function<void(frmVisitReg &, frmChart &)> &inside) {
        InChart([&](frmChart &c) {
            OpenFrom(c.lvVisit, 8, visit, [&](frmVisitReg &w) { inside(w, c); });
        });
    }
    // The visits filed by the test.
    std::vector<std::string> NewVisitEntries() {
        std::vector<std::string> visits;
        for (int ien = kLastVisit + 1; ien < kLastVisit + 10; ++ien)
            if (!G("KELVOREC", {std::to_string(ien), "0"}).empty())
                visits.push_back(std::to_string(ien));
        return visits;
    }
    // The chart's look after the visit form closed on a filing in doubt:
    // the Visit page chosen again lists the new visits the store holds.
    sweep_env::Look NewVisitsLook(frmChart &c) {
        return {chartplace::kBHVisits, [&c] { visitreg_env::BackToVisits(c); },
                [this, &c] {
                    return visitreg_env::ListsVisitsHeld(env->Server().globals(), c,
                                                         NewVisitEntries());
                }};
    }
    // The same for visit 101 changed: its row shows its time of service as
    // the store holds it.
    sweep_env::Look VisitTimeLook(frmChart &c) {
        return {chartplace::kBHVisits, [&c] { visitreg_env::BackToVisits(c); },
                [this, &c] {
                    const int row = visitreg_env::VisitRow(c, "101");
                    const std::string when = Node0("KELVOREC", "101", 1);
                    const size_t dot = when.find('.');
                    return row > 0 &&
                           c.lvVisit.ListItems()(row).SubItem(9) ==
                               (dot == std::string::npos ? std::string() : when.substr(dot + 1));
                }};
    }
};

TEST_F(VisitSaveTest, ANewVisitIsFiledFieldByFieldAndLinked) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    std::string visit;
    SaveNew("B", [&](frmVisitReg &w) {
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
        visit = w.sSavedVisitIEN;
    });
    ASSERT_EQ(visit, std::to_string(kLastVisit + 1));
    EXPECT_EQ(gbDataChanged, kTrue);
    const std::string node0 = G("KELVOREC", {visit, "0"});
    const struct {
        int piece;
        const char *value;
    } fields[] = {{1, "3261213.143"}, {2, "M"}, {3, "3261213"}, {4, "1"},  {8, "1"},   {9, "1"},
                  {14, "60"},         {15, "0"}, {19, "2"},      {21, "3261213"}, {22, "A"}, {25, "1"},
                  {28, "2"},          {33, "B"}};
    for (const auto &f : fields) EXPECT_EQ(GetPiece(node0, "^", f.piece), f.value) << "piece " << f.piece;
    EXPECT_EQ(G("KELVOREC", {visit, "21"}), "Tired");
    EXPECT_EQ(G("KELVOREC", {visit, "31", "1", "0"}), "Slept badly.");
    EXPECT_EQ(G("KELVOREC", {visit, "61", "1", "0"}), "1");
    EXPECT_EQ(G("KELVOREC", {visit, "61", "2", "0"}), "2");
    EXPECT_EQ(G("KELVOREC", {visit, "51", "1", "0"}), "3261213.1^2");
    // The one counter: the Axis IV codes +2 and +3, then the history +4.
    ASSERT_FALSE(tap.requests.empty());
    EXPECT_NE(tap.requests[0].find("+1,+2"), std::string::npos);
    EXPECT_NE(tap.requests[0].find("+1,+3"), std::string::npos);
    EXPECT_NE(tap.requests[0].find("+1,+4"), std::string::npos);
    EXPECT_EQ(tap.requests[0].find("+1,+5"), std::string::npos);
    // Problem with its narrative, procedure, providers.
    EXPECT_EQ(EntriesOf("KELVORPOV", visit), 1);
    EXPECT_EQ(EntriesOf("KELVORCPT", visit), 1);
    EXPECT_EQ(EntriesOf("KELVORPRV", visit), 2);
    // The link: a Polvan visit made for the day, location and clinic.
    const std::string polvan = GetPiece(node0, "^", 16);
    ASSERT_FALSE(polvan.empty());
    EXPECT_EQ(G("KEMRAVSIT", {polvan, "0"}), "3261213.143^^^^1^1^A^1");
}

TEST_F(VisitSaveTest, AnEditedVisitKeepsItsAuthorAndRemovesEmptiedValues) {
    std::vector<std::string> links;
    env->Server().registerProcedure("ZORBH POLVAN LINK ADD/EDIT",
                                    [&](varnix::Session &, const varnix::Request &r) {
                                        links.push_back(r.text);
                                        return std::string("1\x1e");
                                    });
    Open("", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        bh_env::Enter(w.txtChiefComplaint, "");
        // The fixture's flag is no number: the checks would refuse it.
        bh_env::Enter(w.txtVisitFlag, "");
        r.Retype(w.txtArrivalTime, "0905");
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    const std::string node0 = G("KELVOREC", {"101", "0"});
    EXPECT_EQ(GetPiece(node0, "^", 1), "3241105.0905");
    EXPECT_EQ(GetPiece(node0, "^", 3), "3241105") << "the posting date is the first filing's";
    EXPECT_EQ(GetPiece(node0, "^", 19), "31") << "who entered the record stays";
    EXPECT_EQ(GetPiece(node0, "^", 22), "M");
    EXPECT_EQ(GetPiece(node0, "^", 28), "2");
    EXPECT_EQ(G("KELVOREC", {"101", "21"}), "");
    EXPECT_EQ(G("KELVOREC", {"101", "51", "2", "0"}), "3261213.1^2");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], "ZORBH POLVAN LINK ADD/EDIT^101^");
}

// Every form the time check takes is typed key by key into the arrival time
// and filed as the time meant.
TEST_F(VisitSaveTest, ArrivalTimesAsTyped) {
    for (const auto &one : std::vector<std::pair<std::string, std::string>>{
             {"0000", "3261213"},
             {"1430", "3261213.143"},
             {"0905", "3261213.0905"},
             {"1200", "3261213.12"},
             {"10:30", "3261213.103"},
             {"12:45", "3261213.1245"},
             {"11:30P", "3261213.233"},
             {"1:15A", "3261213.0115"},
             {"12:30 PM", "3261213.123"},
             {"12:30 A.M.", "3261213.003"}}) {
        const std::string &typed = one.first;
        const std::string &stored = one.second;
        SCOPED_TRACE(typed);
        std::string visit;
        Open("C", "", [&](frmVisitReg &w) {
            FillNewVisit(w);
            Robot::Get().Retype(w.txtArrivalTime, typed);
            EXPECT_EQ(w.txtArrivalTime.Text(), typed);
            Robot::Get().Click(w.cmdSave);
            visit = w.sSavedVisitIEN;
        });
        EXPECT_EQ(Node0("KELVOREC", visit, 1), stored);
    }
}

// Visit 101 edited as a user edits it: the arrival time typed, the flag
// the fixture holds (no number) emptied, then Save.
class VisitEditTest : public VisitSaveTest {
protected:
    void EditAndSave(const std::string &arrival) {
        Open("", "101", [&](frmVisitReg &w) {
            auto &r = Robot::Get();
            r.ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
            r.Retype(w.txtVisitFlag, "");
            r.Retype(w.txtArrivalTime, arrival);
            r.Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
    }
    // The entries of the Polvan "VISIT" file.
    std::vector<std::string> PolvanVisits() {
        std::vector<std::string> out;
        for (std::string ien = env->Server().globals().order("KEMRAVSIT", {""}); !ien.empty();
             ien = env->Server().globals().order("KEMRAVSIT", {ien}))
            if (ien != "0" && std::isdigit(static_cast<unsigned char>(ien[0]))) out.push_back(ien);
        return out;
    }
};

// Every form the time check accepts goes into the box whole, and the visit
// files the time of day it names.
TEST_F(VisitEditTest, TheArrivalTimeIsFiledAsTyped) {
    const struct {
        const char *typed, *filed;
    } cases[] = {
        {"10:30", "3241105.103"},  {"12:45", "3241105.1245"},     {"11:30P", "3241105.233"},
        {"1:15A", "3241105.0115"}, {"11:30 P.M.", "3241105.233"}, {"2330", "3241105.233"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EditAndSave(c.typed);
        EXPECT_EQ(Node0("KELVOREC", "101", 1), c.filed);
    }
}

// A save that stopped part way keeps the form and says what it filed; a
// second try that stops again neither files a removed procedure back nor
// says otherwise; the form closed then without saving says again what is on
// the server and what is not. A save that filed nothing closes with nothing
// more to say.
TEST_F(VisitEditTest, ClosedUnsavedAfterAPartlyFiledSaveItSaysWhatIsFiled) {
    const std::string linkBroke = "-1\x1eThe link broke.\x1e";
    const std::string told =
        "Saved:\r\n  the visit record\r\n  the procedures\r\nNot saved:\r\n  the Polvan link";
    const struct {
        const char *name;
        int failAt; // the "WEX FILER" request that fails, 0 for the link
        std::string failure, atClose;
        const char *filedTime;
    } cases[] = {
        {"the link fails", 0,
         " File Update failed! - The link broke.\r\n\r\n" + told +
             "\r\n\r\nSave again to save what is not saved.",
         "The visit was not saved completely.\r\n\r\n" + told, "3241105.143"},
        {"the visit record fails", 1,
         " File Update failed! - KELVO RECORD File Update failed! - The filing broke.", "",
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = G("KELVOREC", {"101", "0"});
        const int procedures = EntriesOf("KELVORCPT", "101");
        FilerTap tap;
        tap.failAt = c.failAt;
        env->Server().registerProcedure("WEX FILER", tap.Procedure());
        int links = 0;
        env->Server().registerProcedure("ZORBH POLVAN LINK ADD/EDIT",
                                        [&](varnix::Session &, const varnix::Request &) {
                                            ++links;
                                            return linkBroke;
                                        });
        gbEditMode = kTrue;
        gsBHRecordIEN = "101";
        gsVisitTypeCode = "R";
        bool closed = false;
        Robot::Get().OnModal("frmVisitReg", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmVisitReg &>(f);
            auto &r = Robot::Get();
            r.ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
            r.ChooseRow(w.lvCpt, 1);
            r.Click(w.cmdCptDelete);
            r.Retype(w.txtVisitFlag, "");
            r.Retype(w.txtArrivalTime, "1430");
            r.ExpectMsgBox(c.failure);
            r.Click(w.cmdSave);
            ASSERT_TRUE(w.IsLoaded());
            r.CheckAllUsed();
            if (c.filedTime) {
                r.ExpectMsgBox(c.failure);
                r.Click(w.cmdSave);
                ASSERT_TRUE(w.IsLoaded());
                r.CheckAllUsed();
            }
            r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
            if (!c.atClose.empty()) r.ExpectMsgBox(c.atClose);
            r.Click(w.cmdClose);
            closed = !w.IsLoaded();
            r.CheckAllUsed();
        });
        ASSERT_TRUE(PatientOpeners().VisitReg);
        PatientOpeners().VisitReg();
        EXPECT_TRUE(closed);
        // What the box said is what the server holds.
        const std::string node0 = G("KELVOREC", {"101", "0"});
        if (c.filedTime) {
            EXPECT_EQ(GetPiece(node0, "^", 1), c.filedTime);
            EXPECT_EQ(EntriesOf("KELVORCPT", "101"), procedures - 1)
                << "removed once, not added back";
            EXPECT_EQ(links, 2);
        } else {
            EXPECT_EQ(node0, before);
            EXPECT_EQ(EntriesOf("KELVORCPT", "101"), procedures);
            EXPECT_EQ(links, 0);
        }
        EXPECT_EQ(GetPiece(node0, "^", 16), "") << "not linked";
    }
}

// Saving a visit again keeps the Polvan visit it is linked to; only a
// visit without one gets a new Polvan visit.
TEST_F(VisitEditTest, ASavedVisitKeepsItsPolvanLink) {
    const auto before = PolvanVisits();
    EditAndSave("1430");
    const std::string made = Node0("KELVOREC", "101", 16);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(PolvanVisits().size(), before.size() + 1);
    EditAndSave("1500");
    EditAndSave("1530");
    EXPECT_EQ(Node0("KELVOREC", "101", 16), made);
    EXPECT_EQ(PolvanVisits().size(), before.size() + 1);

    // Linked to a visit of the fixture's clinic beforehand: it stays.
    std::string error;
    ASSERT_TRUE(varnix::LoadGlobalsText(
        env->Server().globals(),
        "^KEMRAVSIT(50,0)=\"3241105.143^^^^1^1^A^1\"\n^KEMRAVSIT(\"C\",1,50)=\"\"\n", &error))
        << error;
    ASSERT_EQ(SendPolvanLink("101", std::string("50"), error), Landing::Filed) << error;
    EditAndSave("1430");
    EXPECT_EQ(Node0("KELVOREC", "101", 16), "50");
    EXPECT_EQ(PolvanVisits().size(), before.size() + 2);
}

// A failure at each filing step keeps the form with what was entered; the
// second Save files only what is left.
TEST_F(VisitSaveTest, AFailedStepKeepsTheFormAndTheNextSaveFilesTheRest) {
    const struct {
        const char *step;
        int failAt; // the "WEX FILER" request that fails
        const char *file;
    } cases[] = {
        {"visit record", 1, "KELVO RECORD"},
        {"a problem", 3, "KELVO RECORD PROBLEMS (POVS)"},
        {"a procedure", 4, "KELVO RECORD PROCEDURES (CPT)"},
        {"a provider", 5, "KELVO RECORD PROVIDERS"},
    };
    int visits = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        FilerTap tap;
        env->Server().registerProcedure("WEX FILER", tap.Procedure());
        tap.failAt = c.failAt;
        std::string visit;
        SaveNew("B", [&](frmVisitReg &w) {
            auto &r = Robot::Get();
            r.ExpectMsgBox(std::string(" File Update failed! - ") + c.file + " File Update failed! - The filing broke.");
            r.Click(w.cmdSave);
            ASSERT_TRUE(w.IsLoaded());
            EXPECT_TRUE(w.Enabled());
            EXPECT_EQ(w.txtChiefComplaint.Text(), "Tired");
            tap.failAt = 0;
            r.Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
            visit = w.sSavedVisitIEN;
        });
        ++visits;
        EXPECT_EQ(NewVisits(), visits) << "one visit, never a second";
        EXPECT_EQ(EntriesOf("KELVORPOV", visit), 1);
        EXPECT_EQ(EntriesOf("KELVORCPT", visit), 1);
        EXPECT_EQ(EntriesOf("KELVORPRV", visit), 2);
        EXPECT_EQ(G("KELVOREC", {visit, "61", "3", "0"}), "") << "the Axis IV codes filed once";
        EXPECT_FALSE(Node0("KELVOREC", visit, 16).empty());
    }
}

// An Intake visit adds the staging record and the intake document to the
// steps: a failure at either, then a second Save, leaves one of each.
TEST_F(VisitSaveTest, StagingAndIntakeFailuresAreFiledOnceOnTheNextSave) {
    const struct {
        const char *step;
        int failAt;
        const char *file;
    } cases[] = {{"staging", 3, "BH CD STAGING TOOL"}, {"intake", 7, "KELVO INTAKE"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        FilerTap tap;
        env->Server().registerProcedure("WEX FILER", tap.Procedure());
        tap.failAt = c.failAt;
        std::string visit;
        SaveNew("I", [&](frmVisitReg &w) {
            auto &r = Robot::Get();
            FillStagingAndIntake(w);
            r.ExpectMsgBox(std::string(" File Update failed! - ") + c.file + " File Update failed! - The filing broke.");
            r.Click(w.cmdSave);
            ASSERT_TRUE(w.IsLoaded());
            tap.failAt = 0;
            r.Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
            visit = w.sSavedVisitIEN;
        });
        EXPECT_EQ(StagingOf(visit), 1);
        EXPECT_EQ(G("KELVOINT", {"1", "41", "1", "0"}), "Line one");
        EXPECT_EQ(G("KELVOINT", {"1", "41", "2", "0"}), "Line two");
        EXPECT_EQ(G("KELVOINT", {"1", "41", "3", "0"}), "");
    }
}

TEST_F(VisitSaveTest, AnOpenEditorStopsTheSaveBeforeAnythingIsFiled) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    SaveNew("R", [&](frmVisitReg &w) {
        // A day count typed opens the staging editor.
        bh_env::Enter(w.txtDaysUsedAlcohol, "3");
        ASSERT_TRUE(w.cmdOKCDStg.Visible());
        Robot::Get().ExpectMsgBox("Click OK or Cancel to continue!");
        Robot::Get().Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.txtChiefComplaint.Text(), "Tired");
        Robot::Get().Click(w.cmdCancelCDStg);
    });
    EXPECT_TRUE(tap.requests.empty());
    EXPECT_EQ(NewVisits(), 0);
}

TEST_F(VisitSaveTest, ARefusedLinkKeepsTheFormAndIsSentAgain) {
    std::vector<std::string> links;
    std::string answer = "-1\x1eThe link broke.\x1e";
    env->Server().registerProcedure("ZORBH POLVAN LINK ADD/EDIT",
                                    [&](varnix::Session &, const varnix::Request &r) {
                                        links.push_back(r.text);
                                        return answer;
                                    });
    SaveNew("B", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ExpectMsgBox(" File Update failed! - The link broke.");
        r.Click(w.cmdSave);
        ASSERT_TRUE(w.IsLoaded());
        answer = "1\x1e";
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(NewVisits(), 1);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], links[1]);
}

TEST_F(VisitSaveTest, TheLinkReplyRule) {
    const struct {
        const char *reply;
        bool accepted;
        const char *error;
    } cases[] = {
        {"1\x1e", true, ""},
        {"5^LINKED\x1e", true, ""},
        {"1.0\x1e", true, ""},
        {".1\x1e", true, ""},
        {"-1\x1eNo such visit.\x1e", false, "No such visit."},
        {"", false, "No Data Returned!"},
        {"0\x1e", false, "Invalid Data Returned!: 0\x1e"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        const std::string reply = c.reply;
        env->Server().registerProcedure("ZORBH POLVAN LINK ADD/EDIT",
                                        [reply](varnix::Session &, const varnix::Request &) { return reply; });
        std::string error = "left over";
        EXPECT_EQ(SendPolvanLink("101", std::string(), error),
                  c.accepted ? Landing::Filed : Landing::NotFiled);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(VisitSaveTest, TheStandInLinksMakesAndRefuses) {
    std::string error;
    // A record's number alone (group and administrative saves): a new one.
    EXPECT_EQ(SendPolvanLink("102", std::nullopt, error), Landing::Filed) << error;
    const std::string made = Node0("KELVOREC", "102", 16);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(Node0("KEMRAVSIT", made, 5), "1");
    EXPECT_EQ(Node0("KEMRAVSIT", made, 1), "3241112.0905");
    // A named Polvan visit.
    EXPECT_EQ(SendPolvanLink("101", std::string("2"), error), Landing::Filed) << error;
    EXPECT_EQ(Node0("KELVOREC", "101", 16), "2");
    // Unknown entries.
    EXPECT_EQ(SendPolvanLink("999", std::string(), error), Landing::NotFiled);
    EXPECT_EQ(error, "Visit 999 does not exist.");
    EXPECT_EQ(SendPolvanLink("101", std::string("777"), error), Landing::NotFiled);
    EXPECT_EQ(error, "Polvan visit 777 does not exist.");
}

TEST(PolvanVisitScreen, AQuoteInAValueStaysInsideTheLiteral) {
    EXPECT_EQ(PolvanVisitScreen("1", "6"), "WEXV(WEXFILE,.06)=\"1\"&(WEXV(WEXFILE,.08)=\"6\")");
    EXPECT_EQ(PolvanVisitScreen("1", "6\")!(1"), "WEXV(WEXFILE,.06)=\"1\"&(WEXV(WEXFILE,.08)=\"6\"\")!(1\")");
}

TEST(PolvanVisitTime, TheDigitsAfterThePointToFour) {
    EXPECT_EQ(PolvanVisitTime("3261213.08"), "0800");
    EXPECT_EQ(PolvanVisitTime("3261213.1"), "1000");
    EXPECT_EQ(PolvanVisitTime("3261213"), "0000");
    EXPECT_EQ(PolvanVisitTime("3261213.143015"), "1430");
}

class AssignPolvanTest : public VisitSaveTest {
protected:
    void SetUp() override { Start("CLIN1234", "CLIN!5678", visitreg_env::kToday, PolvanGlobals("1")); }

    // Saves a new visit in `clinic`; `choose` acts in "Assign Polvan Visit".
    std::string SaveWith(const std::string &clinicIEN, const std::string &clinicName,
                         const std::function<void(frmAssignPolvan &)> &choose, bool keptOpen = false) {
        std::string visit;
        SaveNew("B", [&](frmVisitReg &w) {
            w.sClinicIEN = clinicIEN;
            w.sClinicName = clinicName;
            bool shown = false;
            Robot::Get().OnModal("frmAssignPolvan", [&](zor::Form &f) {
                shown = true;
                auto &a = dynamic_cast<frmAssignPolvan &>(f);
                EXPECT_EQ(a.Caption(), "Assign Polvan Visit");
                EXPECT_EQ(a.sVisitDate, "3261213");
                EXPECT_EQ(a.sLocation, "NORTHSIDE CLINIC");
                EXPECT_EQ(a.sClinic, clinicName);
                choose(a);
            });
            Robot::Get().Click(w.cmdSave);
            EXPECT_TRUE(shown);
            EXPECT_EQ(w.IsLoaded(), keptOpen);
            visit = w.sSavedVisitIEN;
        });
        return visit;
    }
};

TEST_F(AssignPolvanTest, TheMatchingVisitsAreListedAndOneIsChosen) {
    const std::string visit = SaveWith("1", "MENTAL HEALTH", [](frmAssignPolvan &a) {
        EXPECT_EQ(bh_env::Rows(a.lvVisit),
                  (std::vector<std::string>{"12/13/26|0800|NORTHSIDE CLINIC|PROVIDER,TWO|MENTAL HEALTH|HOSPITALIZATION|51",
                                            "12/13/26|1000|NORTHSIDE CLINIC|PROVIDER,ONE|MENTAL HEALTH|AMBULATORY|50"}));
        EXPECT_FALSE(a.cmdOK.Enabled()) << "no row selected yet";
        // The close box is refused while the choice is open.
        Robot::Get().ExpectMsgBox("Click Select, New or Cancel to continue!");
        Robot::Get().CloseWindow(a);
        EXPECT_TRUE(a.IsLoaded());
        // A double click below the rows, none selected, does nothing.
        Robot::Get().DblClickAt(a.lvVisit, 300, float(a.lvVisit.RowTop(2) + 2 * a.lvVisit.RowHeight()));
        EXPECT_TRUE(a.IsLoaded());
        Robot::Get().ChooseRow(a.lvVisit, 2);
        EXPECT_TRUE(a.cmdOK.Enabled());
        Robot::Get().Click(a.cmdOK);
    });
    EXPECT_EQ(Node0("KELVOREC", visit, 16), "50");
}

TEST_F(AssignPolvanTest, NoMatchesOffersNewOrCancel) {
    const std::string visit = SaveWith("2", "CHEMICAL DEPENDENCY", [](frmAssignPolvan &a) {
        EXPECT_EQ(bh_env::Rows(a.lvVisit), (std::vector<std::string>{"NO MATCHING POLVAN VISITS FOR THIS ENTRY.",
                                                                     "A NEW POLVAN ENTRY WILL BE CREATED!"}));
        EXPECT_EQ(a.lvVisit.ColumnHeaders().Count(), 1);
        EXPECT_FALSE(a.lvVisit.Enabled());
        EXPECT_FALSE(a.cmdOK.Enabled());
        Robot::Get().ExpectMsgBox("Click New or Cancel to continue!");
        Robot::Get().CloseWindow(a);
        EXPECT_TRUE(a.IsLoaded());
        Robot::Get().Click(a.cmdNew);
    });
    const std::string polvan = Node0("KELVOREC", visit, 16);
    ASSERT_FALSE(polvan.empty());
    EXPECT_GT(std::stoi(polvan), 55) << "a new Polvan visit";
}

TEST_F(AssignPolvanTest, CancelFilesNothing) {
    SaveWith("3", "DR \"BUD\" CLINIC", [](frmAssignPolvan &a) {
        EXPECT_EQ(a.lvVisit.ListItems().Count(), 1);
        EXPECT_EQ(a.lvVisit.ListItems()(1).SubItem(frmAssignPolvan::kIENColumn), "52");
        Robot::Get().Click(a.cmdCancel);
    }, true);
    EXPECT_EQ(NewVisits(), 0);
}

TEST_F(AssignPolvanTest, AListThatCannotBeReadEndsTheSaveAsCancel) {
    env->Server().registerProcedure("WEX GENLIST", bh_env::FailingList("VISIT"));
    SaveNew("B", [&](frmVisitReg &w) {
        Robot::Get().ExpectMsgBox("VISIT is not open!");
        Robot::Get().Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
    });
    EXPECT_EQ(NewVisits(), 0);
}

// The list not read for want of the server: nothing is offered as if the
// day held no Polvan visit; the save stops before it files anything and says
// what could not be read and what is not saved. Once the server is back Save
// lists them.
TEST_F(AssignPolvanTest, AListTheServerCannotBeReachedForIsNamedAndStopsTheSave) {
    varnix::Server &server = env->Server();
    const varnix::Procedure real = server.procedure("WEX GENLIST");
    server.registerProcedure("WEX GENLIST", [&](varnix::Session &s, const varnix::Request &q) {
        if (q.piece(2) == "VISIT") {
            server.goAway();
            return std::string();
        }
        return real(s, q);
    });
    SaveNew("B", [&](frmVisitReg &w) {
        std::vector<std::string> said;
        Robot::Get().OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
            said.push_back(m.Prompt);
            return m.DefaultAnswer;
        });
        Robot::Get().Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(
            said,
            (std::vector<std::string>{
                "Couldn't connect to 127.0.0.1",
                "The server could not be reached. The Polvan visits the visit may be linked to "
                "could "
                "not be read.\r\n\r\nNot saved:\r\n  the visit record\r\n  the primary provider\r\n"
                "  the provider narratives\r\n  the purposes of visit\r\n  the procedures\r\n  the "
                "secondary providers\r\n"
                "  the Polvan link\r\n\r\nSave again to save what is not saved."}));
        EXPECT_EQ(NewVisits(), 0);
        server.registerProcedure("WEX GENLIST", real);
        ASSERT_TRUE(server.comeBack());
        bool listed = false;
        Robot::Get().OnModal("frmAssignPolvan", [&](zor::Form &f) {
            auto &a = dynamic_cast<frmAssignPolvan &>(f);
            listed = a.lvVisit.ListItems().Count() == 2;
            Robot::Get().ChooseRow(a.lvVisit, 2);
            Robot::Get().Click(a.cmdOK);
        });
        Robot::Get().Click(w.cmdSave);
        EXPECT_TRUE(listed);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(NewVisits(), 1);
}

TEST_F(AssignPolvanTest, AnEditedVisitIsNotAskedAbout) {
    Open("", "101", [&](frmVisitReg &w) {
        bh_env::Enter(w.txtVisitFlag, "");
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
}

class SuicidePromptTest : public VisitSaveTest {
protected:
    // Problems of suicide and one whose first word only begins alike; visit
    // 101 has the first of them stored.
    void SetUp() override {
        std::string globals;
        int ien = 20;
        for (const char *code : {"E950.0^SUICIDE ATTEMPT BY OVERDOSE", "E958.9^SUICIDE ATTEMPT", "V62.84^SUICIDAL THOUGHTS"}) {
            const std::string n = std::to_string(ien++), c = GetPiece(code, "^", 1), d = GetPiece(code, "^", 2);
            globals += "^KELVOPOV(" + n + ",0)=\"" + code + "\"\n^KELVOPOV(\"B\",\"" + c + "\"," + n +
                       ")=\"\"\n^KELVOPOV(\"C\",\"" + d + "\"," + n + ")=\"\"\n";
        }
        globals += "^KELVORPOV(50,0)=\"21^1^101\"\n^KELVORPOV(\"AD\",101,50)=\"\"\n";
        Start("CLIN1234", "CLIN!5678", visitreg_env::kToday, globals);
    }
    int opened = 0;
    SuicideFormPresets seen;
    void ConnectSuicide() {
        PatientOpeners().Suicide = [this] {
            ++opened;
            seen = SuicidePresets();
            EXPECT_EQ(gbEditMode, kFalse);
        };
    }
    // A new visit saved with the problem of that description added to it.
    void SaveWithProblem(const std::string &description) {
        SaveNew("C", [&](frmVisitReg &w) {
            auto &r = Robot::Get();
            bh_env::ChooseRows("SUICID", {description});
            bh_env::ShowPageOf(w.cmdAxis1Add);
            r.Click(w.cmdAxis1Add);
            EXPECT_EQ(w.lvAxis1.ListItems()(w.lvAxis1.ListItems().Count()).SubItem(5), description);
            r.Click(w.cmdSave);
        });
    }
};

TEST_F(SuicidePromptTest, YesOpensTheSuicideFormWithTheProvider) {
    ConnectSuicide();
    Robot::Get().ExpectMsgBox("Suicide POV was entered!\r\n\r\nEnter a Suicide Form?", zor::vbYes);
    SaveWithProblem("SUICIDE ATTEMPT BY OVERDOSE");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(seen.sCfrmPrimaryProvider, "CLINICIAN,CASEY");
    EXPECT_EQ(seen.sCfrmPrimaryProvider_IEN, "2");
}

TEST_F(SuicidePromptTest, NoClearsThePresetsAndOtherWordsDoNotAsk) {
    ConnectSuicide();
    Robot::Get().ExpectMsgBox("Enter a Suicide Form?", zor::vbNo);
    SaveWithProblem("SUICIDE ATTEMPT");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(SuicidePresets().sCfrmPrimaryProvider, "");
    SaveWithProblem("SUICIDAL THOUGHTS");
    EXPECT_EQ(opened, 0);
}

TEST_F(SuicidePromptTest, AUserWithoutTheKeyIsNotAsked) {
    env->SetUserKeys(bh_env::kClerkKeys);
    ConnectSuicide();
    SaveWithProblem("SUICIDE ATTEMPT");
    EXPECT_EQ(opened, 0);
}

TEST_F(SuicidePromptTest, AStoredSuicideProblemDoesNotAsk) {
    ConnectSuicide();
    Open("", "101", [&](frmVisitReg &w) {
        bh_env::Enter(w.txtVisitFlag, "");
        int stored = 0;
        for (int i = 1; i <= w.lvAxis1.ListItems().Count(); ++i)
            if (w.lvAxis1.ListItems()(i).SubItem(2) == "E958.9" && w.lvAxis1.ListItems()(i).SubItem(4).empty())
                stored = i;
        ASSERT_GT(stored, 0) << "the stored suicide problem is listed";
        Robot::Get().Click(w.cmdSave);
    });
    EXPECT_EQ(opened, 0);
}

// Run by name with --gtest_also_run_disabled_tests: the time of one save of
// a new visit with twenty rows in its lists.
TEST_F(VisitSaveTest, DISABLED_BenchmarkSavingAVisitWithTwentyRows) {
    double ms = 0;
    std::string visit;
    Open("B", "", [&](frmVisitReg &w) {
        FillNewVisit(w);
        for (int i = 0; i < 6; ++i)
            AddRow(w.lvAxis1, w.aPOVRows, w.nPOVRows, "+^" + std::to_string(1 + i % 2) + "^WORRIES ABOUT WORK^A",
                   {"296.20", "WORRIES ABOUT WORK"}, 4);
        for (int i = 0; i < 3; ++i) {
            AddRow(w.lvAxis4, w.aAxis4Rows, w.nAxis4Rows, "+^" + std::to_string(i + 1) + "^^A", {}, 4);
            AddRow(w.lvCpt, w.aCPTRows, w.nCPTRows, "+^" + std::to_string(1 + i % 3) + "^^A", {}, 0);
            AddRow(w.lvSecondaryProviders, w.aSecProviderRows, w.nSecProviderRows,
                   "+^" + std::to_string(33 + i) + "^^A", {}, 3);
        }
        const auto start = std::chrono::steady_clock::now();
        Robot::Get().Click(w.cmdSave);
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        visit = w.sSavedVisitIEN;
    });
    EXPECT_EQ(EntriesOf("KELVORPOV", visit), 7);
    std::cout << "saving a visit with twenty rows: " << ms << " ms\n";
}

TEST_F(VisitSaveTest, TheAllPatientListShowsTheSavedVisitOnTop) {
    gbChartMode = kFalse;
    frmVisit list;
    list.Show();
    Robot::Get().Click(list.cmdDisplay);
    const int before = list.lvVisit.ListItems().Count();
    std::string visit;
    SaveNew("B", [&](frmVisitReg &w) {
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
        visit = w.sSavedVisitIEN;
    });
    ASSERT_FALSE(visit.empty());
    ASSERT_EQ(list.lvVisit.ListItems().Count(), before + 1);
    EXPECT_EQ(list.lvVisit.ListItems()(1).SubItem(9), visit);
    list.Unload();
}

// What a new visit of the sweep holds on the server, part by part, in the
// words of the save's messages: how many times each stands (-1 for a
// purpose of visit without its narrative).
class VisitSweepTest : public VisitSaveTest {
protected:
    // Division 1's defaults (location, community, type of contact, clinic;
    // no interactive link), so that the programme fills the header.
    void SetUp() override {
        std::string site = "^KELVOSP(1,0)=\"1";
        for (int p = 2; p <= 33; ++p)
            site += p == 5 || p == 6 || p == 9 || p == 17 ? "^1" : p == 33 ? "^0" : "^";
        Start("CLIN1234", "CLIN!5678", visitreg_env::kToday,
              site + "\"\n^KELVOSP(\"B\",1,1)=\"\"\n");
    }
    static constexpr const char *kNarrative = "MAJOR DEPRESSIVE DISORDER";
    // A row added to a list as a user adds it: its page shown, the row
    // searched and chosen in the chooser the button opens.
    static void ShowAndChoose(zor::CommandButton &add, const std::string &search,
                              const std::string &row) {
        bh_env::ShowPageOf(add);
        bh_env::ChooseRows(search, {row});
        Robot::Get().Click(add);
    }
    std::map<std::string, int> Filed() {
        std::map<std::string, int> parts;
        std::vector<std::string> visits;
        for (int ien = kLastVisit + 1; ien < kLastVisit + 10; ++ien)
            if (!G("KELVOREC", {std::to_string(ien), "0"}).empty())
                visits.push_back(std::to_string(ien));
        parts["the visit record"] = int(visits.size());
        const std::string v = visits.empty() ? "-" : visits[0];
        auto count = [&](const std::string &global,
                         const std::function<bool(const std::string &)> &which) {
            int n = 0;
            for (std::string e = env->Server().globals().order(global, {""}); !e.empty();
                 e = env->Server().globals().order(global, {e}))
                if (varnix::IsCanonicalNumber(e) && Node0(global, e, 3) == v && which(e)) ++n;
            return n;
        };
        parts["the primary provider"] =
            count("KELVORPRV", [&](auto &e) { return Node0("KELVORPRV", e, 4) == "P"; });
        parts["the secondary providers"] =
            count("KELVORPRV", [&](auto &e) { return Node0("KELVORPRV", e, 4) == "S"; });
        parts["the procedures"] = count("KELVORCPT", [](auto &) { return true; });
        const int povs = count("KELVORPOV", [](auto &) { return true; });
        const int narrated = count("KELVORPOV", [&](auto &e) {
            return G("ZORPN", {Node0("KELVORPOV", e, 4), "0"}) == kNarrative;
        });
        parts["the purposes of visit"] = narrated < povs ? -1 : povs;
        int narratives = 0;
        for (std::string e = env->Server().globals().order("ZORPN", {""}); !e.empty();
             e = env->Server().globals().order("ZORPN", {e}))
            if (varnix::IsCanonicalNumber(e) && G("ZORPN", {e, "0"}) == kNarrative) ++narratives;
        parts["the provider narratives"] = narratives;
        parts["the Polvan link"] = !visits.empty() && !Node0("KELVOREC", v, 16).empty() ? 1 : 0;
        return parts;
    }
};

// The long sweeps of VisitSweepTest run in shares, side by side (sweep_env::Share).
class VisitSweepTestShares : public VisitSweepTest,
                             public ::testing::WithParamInterface<sweep_env::Share> {};
INSTANTIATE_TEST_SUITE_P(, VisitSweepTestShares, ::testing::ValuesIn(sweep_env::Shares()),
                         sweep_env::ShareName);

// The connection cut at each request of a new visit's save (the record, its
// primary provider, a purpose of visit with a narrative new to the server, a
// procedure, a secondary provider, the Polvan link), before the server runs
// it and after: no part is filed twice, and what the form says is what the
// server holds.
TEST_P(VisitSweepTestShares, ACutConnectionNeverFilesAPartTwice) {
    sweep_env::SaveSweep sweep({"the visit record", "the primary provider", "the purposes of visit",
                                "the provider narratives", "the procedures",
                                "the secondary providers", "the Polvan link"},
                               GetParam());
    sweep.Run([&](sweep_env::SaveSweep &s) {
        Restore();
        AddFromChart("Brief", [&](frmVisitReg &w, frmChart &c) {
            FillNewVisitHeader(w);
            ShowAndChoose(w.cmdCptAdd, "90806", "90806");
            ShowAndChoose(w.cmdSecondaryProviderAdd, "PROVIDER,TW", "PROVIDER,TWO");
            s.AtSave(
                env->Server(), [&] { Robot::Get().Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                [&] { return Filed(); }, NewVisitsLook(c));
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// The visit's filing run by the server, its reply lost and the connection
// not to be had again: the form says the visit may have been saved and to
// look before entering it again; Save again files nothing while the server
// cannot be asked; connected again, it finds the visit and files the rest
// once.
TEST_F(VisitSweepTest, AVisitThatMayHaveBeenSavedIsLookedForFirst) {
    auto &r = Robot::Get();
    auto fill = [](frmVisitReg &w) {
        FillNewVisitHeader(w);
        ShowAndChoose(w.cmdCptAdd, "90806", "90806");
    };
    stored.Restore(env->Server().globals());
    int place = 0;
    Open("B", "", [&](frmVisitReg &w) {
        fill(w);
        place = sweep_env::FilingPlace(env->Server(), "KELVO RECORD", [&] { r.Click(w.cmdSave); });
        EXPECT_FALSE(w.IsLoaded());
    });
    ASSERT_GT(place, 0);
    stored.Restore(env->Server().globals());
    Open("B", "", [&](frmVisitReg &w) {
        fill(w);
        sweep_env::CutAndUnreachable(
            env->Server(), place,
            "Not saved:\r\n  the primary provider\r\n  the provider narratives\r\n  the purposes of "
            "visit\r\n  the procedures\r\n"
            "  the Polvan link\r\nMay have been saved:\r\n  the visit record\r\n\r\nThe server "
            "could not be asked",
            [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
            [&] {
                EXPECT_EQ(Filed()["the visit record"], 1);
                EXPECT_EQ(Filed()["the procedures"], 0);
                // Nothing can be changed while the visit is in doubt.
                EXPECT_FALSE(w.cmdCptAdd.Enabled());
                EXPECT_FALSE(w.txtArrivalTime.Enabled());
                EXPECT_TRUE(w.cmdSave.Enabled());
            });
    });
    for (const auto &[part, count] : Filed())
        if (part != "the secondary providers") EXPECT_EQ(count, 1) << part;
}

// The connection cut at each request of the save of visit 101 edited every
// way (the record changed, a purpose of visit narrated anew and one removed,
// a procedure removed and one added, the secondary provider removed), before
// the server runs it and after: an edit is read back by what it changed, a
// removal by the entry gone; nothing is filed twice or left out, and what
// the form says is what the server holds.
TEST_P(VisitSweepTestShares, ACutConnectionNeverFilesAPartOfAnEditTwice) {
    const std::string narrative = "LOW MOOD SINCE THE SPRING", arrival = "3241105.153";
    auto edited = [&] {
        auto &g = env->Server().globals();
        std::map<std::string, int> parts;
        // Each state of a part: as the fixture holds it, as the edit leaves
        // it, or something between.
        auto state = [](bool before, bool after) { return after ? 1 : before ? 0 : -1; };
        // Each Save files the record with an entry of its edit history (the
        // form may have been changed since the last): its values stand once
        // the first of them is there.
        int edits = -1; // the fixture's own history entry
        for (std::string e = g.order("KELVOREC", {"101", "51", ""}); !e.empty();
             e = g.order("KELVOREC", {"101", "51", e}))
            if (e != "0") ++edits;
        const bool timed = Node0("KELVOREC", "101", 1) == arrival;
        parts["the visit record"] = state(edits == 0 && !timed, edits > 0 && timed);
        const bool renamed = G("ZORPN", {Node0("KELVORPOV", "1", 4), "0"}) == narrative;
        const bool povRemoved = G("KELVORPOV", {"2", "0"}).empty();
        parts["the purposes of visit"] = state(!renamed && !povRemoved, renamed && povRemoved);
        int narratives = 0, added = 0;
        for (std::string e = g.order("ZORPN", {""}); !e.empty(); e = g.order("ZORPN", {e}))
            if (varnix::IsCanonicalNumber(e) && G("ZORPN", {e, "0"}) == narrative) ++narratives;
        parts["the provider narratives"] = narratives;
        for (std::string e = g.order("KELVORCPT", {""}); !e.empty(); e = g.order("KELVORCPT", {e}))
            if (varnix::IsCanonicalNumber(e) && e != "1" && e != "2" &&
                Node0("KELVORCPT", e, 3) == "101")
                ++added;
        const bool cptRemoved = G("KELVORCPT", {"1", "0"}).empty();
        parts["the procedures"] =
            added > 1 ? added : state(!cptRemoved && added == 0, cptRemoved && added == 1);
        parts["the secondary providers"] = G("KELVORPRV", {"2", "0"}).empty() ? 1 : 0;
        // Not changed: it stays, never a second one.
        int primary = 0;
        for (std::string e = g.order("KELVORPRV", {""}); !e.empty(); e = g.order("KELVORPRV", {e}))
            if (varnix::IsCanonicalNumber(e) && Node0("KELVORPRV", e, 3) == "101" &&
                Node0("KELVORPRV", e, 4) == "P")
                ++primary;
        parts["the primary provider"] = primary;
        parts["the Polvan link"] = Node0("KELVOREC", "101", 16).empty() ? 0 : 1;
        return parts;
    };
    sweep_env::SaveSweep sweep({"the visit record", "the purposes of visit",
                                "the provider narratives", "the procedures",
                                "the secondary providers", "the Polvan link"},
                               GetParam());
    sweep.Run([&](sweep_env::SaveSweep &s) {
        Restore();
        EditFromChart("101", [&](frmVisitReg &w, frmChart &c) {
            auto &r = Robot::Get();
            bh_env::ShowPageOf(w.lvAxis1);
            r.ChooseRow(w.lvAxis1, 1);
            r.OnModal("frmAlterPOV", [&](zor::Form &f) {
                r.Retype(f, "txtDXOut", narrative);
                r.Click(f, "cmdOK");
            });
            r.Click(w.cmdAxis1Edit);
            r.ChooseRow(w.lvAxis1, 2);
            r.Click(w.cmdAxis1Delete);
            bh_env::ShowPageOf(w.lvCpt);
            r.ChooseRow(w.lvCpt, 1);
            r.Click(w.cmdCptDelete);
            ShowAndChoose(w.cmdCptAdd, "90853", "90853");
            bh_env::ShowPageOf(w.lvSecondaryProviders);
            r.ChooseRow(w.lvSecondaryProviders, 1);
            r.Click(w.cmdSecondaryProviderDelete);
            r.ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
            r.Retype(w.txtVisitFlag, "");
            r.Retype(w.txtArrivalTime, "1530");
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); }, edited,
                VisitTimeLook(c));
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// Without the last visit read first, a lost reply to a new visit could never
// be looked for: the visit is not sent, the form says why (the read refused,
// or the server gone at it: that cause first), and Save again files it and
// the rest once.
TEST_F(VisitSweepTest, NothingIsSentWhenTheLastVisitCannotBeReadFirst) {
    for (bool away : {false, true}) {
        SCOPED_TRACE(away ? "the server gone at the read" : "the read refused");
        Restore();
        Open("B", "", [&](frmVisitReg &w) {
            FillNewVisitHeader(w);
            bh_env::SaveWithoutTheLastEntry(
                env->Server(), frmVisitReg::kVisitFile,
                std::string(away ? "The server could not be reached."
                                 : "A read of the server failed.") +
                    " Not read:\r\n  what the server holds before the visit record is filed\r\n\r\n"
                    "Not saved:\r\n  the visit record\r\n  the primary provider\r\n"
                    "  the provider narratives\r\n  the purposes of visit\r\n  the Polvan "
                    "link\r\n\r\n"
                    "Save again to save what is not saved.",
                [&] { Robot::Get().Click(w.cmdSave); }, [&] { return w.IsLoaded(); }, 1, away);
        });
        for (const auto &[part, count] : Filed())
            if (part != "the secondary providers" && part != "the procedures")
                EXPECT_EQ(count, 1) << part;
    }
}

// The long sweeps of VisitSaveTest run in shares, side by side (sweep_env::Share).
class VisitSaveTestShares : public VisitSaveTest,
                            public ::testing::WithParamInterface<sweep_env::Share> {};
INSTANTIATE_TEST_SUITE_P(, VisitSaveTestShares, ::testing::ValuesIn(sweep_env::Shares()),
                         sweep_env::ShareName);

// The connection cut at each request of the steps of an Intake visit's save
// that file its staging record and its intake document, before the server
// runs it and after: neither is ever filed twice, what the form says is
// what the server holds, and Save again files the rest.
TEST_P(VisitSaveTestShares, ACutConnectionAtTheStagingOrIntakeFilesEachOnce) {
    auto parts = [this] {
        std::string visit;
        for (int ien = kLastVisit + 1; ien < kLastVisit + 10 && visit.empty(); ++ien)
            if (!G("KELVOREC", {std::to_string(ien), "0"}).empty()) visit = std::to_string(ien);
        const std::string one = G("KELVOINT", {"1", "41", "1", "0"}),
                          two = G("KELVOINT", {"1", "41", "2", "0"});
        const int intake = one == "Line one" && two == "Line two" ? 1
                           : one.empty() && two.empty()           ? 0
                                                                  : -1;
        return std::map<std::string, int>{{"the chemical-dependency staging", StagingOf(visit)},
                                          {"the intake document", intake}};
    };
    Restore();
    std::vector<int> places;
    AddFromChart("Intake", [&](frmVisitReg &w, frmChart &) {
        FillNewVisit(w);
        FillStagingAndIntake(w);
        places = visitreg_env::StepPlaces(env->Server(), {frmVisitReg::kStagingFile, frmVisitReg::kIntakeFile},
                                          [&] { Robot::Get().Click(w.cmdSave); });
    });
    ASSERT_GE(places.size(), 2u);
    sweep_env::SaveSweep sweep({"the chemical-dependency staging", "the intake document"},
                               GetParam());
    sweep.RunAt(places, [&](sweep_env::SaveSweep &s) {
        Restore();
        AddFromChart("Intake", [&](frmVisitReg &w, frmChart &c) {
            FillNewVisit(w);
            FillStagingAndIntake(w);
            // The chart lists neither, but the visit filed before them.
            s.AtSave(
                env->Server(), [&] { Robot::Get().Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                parts, NewVisitsLook(c));
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// The same for the staging record visit 101 holds, changed (a number, one
// drug type removed and one added) and confirmed: a change is read back by
// its values and its number of drug types.
TEST_F(VisitSaveTest, ACutConnectionAtAChangedStagingFilesItOnce) {
    auto staging = [this] {
        auto &g = env->Server().globals();
        int records = 0;
        for (std::string e = g.order("KELVOSTG", {""}); !e.empty(); e = g.order("KELVOSTG", {e}))
            if (varnix::IsCanonicalNumber(e) && Node0("KELVOSTG", e, 1) == "101") ++records;
        std::set<std::string> drugs;
        for (std::string e = g.order("KELVOSTG", {"1", "41", ""}); !e.empty();
             e = g.order("KELVOSTG", {"1", "41", e}))
            if (varnix::IsCanonicalNumber(e) && e != "0")
                drugs.insert(G("KELVOSTG", {"1", "41", e, "0"}));
        const std::string days = Node0("KELVOSTG", "1", 6);
        const bool changed = days == "20" && drugs == std::set<std::string>{"2", "3"};
        const bool stored = days == "12" && drugs == std::set<std::string>{"1", "2"};
        const int state = records != 1 ? records : changed ? 1 : stored ? 0 : -1;
        return std::map<std::string, int>{{"the chemical-dependency staging", state}};
    };
    auto change = [](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
        r.Retype(w.txtVisitFlag, "");
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        r.Retype(w.txtDaysUsedAlcohol, "20");
        r.ChooseRow(w.lvDrugs, 1);
        r.Click(w.cmdDrugsDelete);
        bh_env::ChooseRows("", {"METHAMPHETAMINE"});
        r.Click(w.cmdDrugsAdd);
        r.Click(w.cmdOKCDStg);
        ASSERT_TRUE(w.bCDStagingConfirmed);
    };
    Restore();
    std::vector<int> places;
    EditFromChart("101", [&](frmVisitReg &w, frmChart &) {
        change(w);
        places = visitreg_env::StepPlaces(env->Server(), {frmVisitReg::kStagingFile},
                                          [&] { Robot::Get().Click(w.cmdSave); });
        EXPECT_FALSE(w.IsLoaded());
    });
    ASSERT_EQ(staging().at("the chemical-dependency staging"), 1);
    ASSERT_FALSE(places.empty());
    sweep_env::SaveSweep sweep({"the chemical-dependency staging"});
    sweep.RunAt(places, [&](sweep_env::SaveSweep &s) {
        Restore();
        EditFromChart("101", [&](frmVisitReg &w, frmChart &) {
            change(w);
            s.AtSave(
                env->Server(), [&] { Robot::Get().Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                staging, sweep_env::Look{.none = "no list of the chart shows the staging"});
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

} // namespace behavioral_visitsave_test_cases
