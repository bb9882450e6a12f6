// The measurement window against the stand-in: the type list and its
// look-up, units, the server's help and check, filing a new measurement
// with its visit, editing one through a record set, and the chart's
// measurement array kept in step.
#include "requests_env.h"
#include "sweep_env.h"
#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "vantor/iserver.h"
#include "varnix/procedures/measurements.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"
#include "varnix/store/globals.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/clinical/frmAddMeas.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace clinical_meas_entry_test_cases {

using namespace zorvane;
using zor::robot::Robot;

std::string FixtureText(const std::string &path) {
    std::string text;
    varnix::ReadWholeFile(std::string(VARNIX_FIXTURE_DIR) + "/" + path, &text);
    return text;
}

// Patient 7 with one weight (entry 21, both providers user 2) at visit 11;
// the types of the demo clinic with their help, rules and units.
const char *kGlobals = R"(
^DPT(7,0)="DOE,JANE^F^2800101"
^KEMRAMTYP(1,0)="BP^BLOOD PRESSURE"
^KEMRAMTYP("B","BP",1)=""
^KEMRAMTYP(2,0)="WT^WEIGHT"
^KEMRAMTYP("B","WT",2)=""
^KEMRAMTYP(5,0)="PU^PULSE"
^KEMRAMTYP("B","PU",5)=""
^KEMRAMTYP(13,0)="XX^NO RULE"
^KEMRAMTYP("B","XX",13)=""
^KEMRAVSIT(11,0)="3260310.1415^^^^7^1^A"
^KEMRAVMSR(21,0)="2^7^11^180"
^KEMRAVMSR(21,12)="^2^^2"
^KEMRAVMSR(21,801)="^CLINIC SCALE"
^KEMRAVMSR(21,811)="SHOES ON"
)";

class MeasEntry : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        rt::ResetClock();
        testenv::Options o;
        o.fixture = "demo";
        o.fixtureDictionaryOnly = true;
        o.globalsText = std::string(kGlobals) + FixtureText("demo/measures.glo");
        // The clinician files measurements on the server's side too.
        o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n"
                     "user 2 \"CLINICIAN,CASEY\" access=CLIN1234 verify=CLIN!5678 divisions=1 "
                     "keys=\"ZORVANE;ZORMSS;PROVIDER\"\n"
                     "user 4 \"AUTHOR,ANN\" access=AUTH1234 verify=AUTH!5678 divisions=1 "
                     "keys=\"ZORVANE;PROVIDER\"\n"
                     "user 5 \"NURSE,NED\" access=NURS1234 verify=NURS!5678 divisions=1 "
                     "keys=\"ZORVANE\"\n";
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        for (const char *file : {"9000010", "9000010.01"})
            ASSERT_TRUE(
                varnix::ReindexFile(env->Server().globals(), env->Server().dictionary(), file));
        env->SetUserKeys({"ZORMSA", "ZORMSE", "ZORMSS"});
        Wrap("ZOR MEASTYPE HELP", varnix::MeasTypeHelpProcedure, "", false);
        Wrap("ZOR MEASVAL VALIDATE", varnix::MeasValidateProcedure, "", false);
        Wrap("ZOR MEASVISIT SAVE", varnix::MeasVisitSaveProcedure, "ZORMSS", true);
        gsPatientIEN = "7";
        gnMeasEditMode = 0;
        gsSelectedMeasurementIEN = 0;
        gaMeasurements.assign(2, std::string());
        gsChosenProvider.clear();
        gsChosenProviderIEN.clear();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
    }
    void Wrap(const std::string &name, varnix::Procedure real, const std::string &key, bool tx) {
        varnix::ProcedureOptions options;
        options.requiredKey = key;
        options.transaction = tx;
        env->Server().registerProcedure(
            name,
            [this, real](varnix::Session &s, const varnix::Request &r) {
                std::string answer;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    requests.push_back(r.text);
                    if (r.name == "ZOR MEASVISIT SAVE") answer = reply;
                }
                return answer.empty() ? real(s, r) : answer;
            },
            options);
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    void Answer(const std::string &text) {
        std::lock_guard<std::mutex> lock(mutex);
        reply = text;
    }
    void InWindow(int mode, const std::function<void(frmAddMeas &)> &inside) {
        gnMeasEditMode = static_cast<int16_t>(mode);
        Robot::Get().OnModal("frmAddMeas", [&](zor::Form &f) {
            inside(dynamic_cast<frmAddMeas &>(f));
            if (f.IsLoaded()) f.Unload();
        });
        ShowAddMeas();
    }
    std::string Stored(const std::string &ien, const std::string &node) {
        return env->Server().globals().get("KEMRAVMSR", {ien, node});
    }
    // The entries of the weights of patient 7 on the server that read
    // `value`.
    std::vector<std::string> Weights(const std::string &value) {
        std::vector<std::string> entries;
        auto &g = env->Server().globals();
        for (std::string e = g.order("KEMRAVMSR", {"0"}); !e.empty(); e = g.order("KEMRAVMSR", {e})) {
            const std::string zero = g.get("KEMRAVMSR", {e, "0"});
            if (zero.rfind("2^7^", 0) == 0 && GetPiece(zero, "^", 4) == value) entries.push_back(e);
        }
        return entries;
    }
    int WeightsOf(const std::string &value) { return static_cast<int>(Weights(value).size()); }
    static std::string Today() { return rt::Format(rt::Date(), "mm/dd/yy") + "@12:00"; }
    static bool Focused(zor::Control &c) { return zor::Screen::ActiveControl() == &c; }

    std::unique_ptr<testenv::TestEnv> env;
    std::mutex mutex;
    std::vector<std::string> requests;
    std::string reply;
};

TEST_F(MeasEntry, TypesAreFoundByDescriptionCodeOrEntryExactly) {
    InWindow(0, [&](frmAddMeas &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Add Measurements");
        // The window opens in the type box, its tip on the tip line.
        EXPECT_TRUE(Focused(w.txtType));
        EXPECT_EQ(w.lblTip.Caption(), "Enter a type, description, or an IEN and press <Enter>");
        // In the order of the codes.
        std::vector<std::string> codes;
        for (int i = 1; i <= w.lvMeasType.ListItems().Count(); ++i)
            codes.push_back(w.lvMeasType.ListItems()(i).SubItem(1));
        EXPECT_EQ(codes, (std::vector<std::string>{"BG", "BMI", "BP", "PF", "PU", "WT", "XX"}));
        EXPECT_EQ(w.lvMeasType.ListItems()(3).Text(), "BLOOD PRESSURE");
        EXPECT_EQ(w.lvMeasType.ListItems()(6).SubItem(2), "2");
        EXPECT_EQ(w.lblOrdProvider.Caption(), "CLINICIAN,CASEY");
        EXPECT_EQ(w.sEncProviderIEN, "2");
        struct Case {
            std::string typed;
            int row;
        };
        const Case cases[] = {{"WEIGHT", 6}, {"WT", 6}, {"5", 5}, {"PULSE", 5}, {"wt", 0},
                              {"WEIGH", 0}, {"10", 2}};
        for (const Case &k : cases)
            EXPECT_EQ(w.FindMeasType(k.typed), k.row) << k.typed;

        Robot::Get().Type(w, "txtType", "WT\r");
        EXPECT_EQ(w.txtType.Text(), "WEIGHT");
        EXPECT_EQ(w.lvMeasType.SelectedItem(), &w.lvMeasType.ListItems()(6));
        EXPECT_EQ(w.sMeasTypeCode, "WT");
        EXPECT_EQ(w.txtUnits.Text(), "lb");
        EXPECT_TRUE(Focused(w.txtValue));

        // Not found: said so, nothing chosen anew.
        Robot::Get().ExpectMsgBox("bp Is Not A Valid Entry!");
        Robot::Get().Retype(w, "txtType", "bp\r");
        EXPECT_EQ(w.txtUnits.Text(), "lb");

        // After a sort by description the first match is looked up in the
        // list's present order.
        Robot::Get().ClickColumn(w.lvMeasType, 1);
        EXPECT_EQ(w.lvMeasType.ListItems()(1).Text(), "BLOOD GLUCOSE");
        EXPECT_EQ(w.FindMeasType("WEIGHT"), 7);
        EXPECT_EQ(w.FindMeasType("PF"), 5);

        // A type without units keeps those of the type before.
        const int none = w.FindMeasType("XX");
        ASSERT_GT(none, 0);
        zor::ListView &list = w.lvMeasType;
        Robot::Get().ClickAt(list, float(list.ColumnLeft(2) + 200),
                             float(list.RowTop(none) + list.RowHeight() / 2));
        Robot::Get().DblClick(list);
        EXPECT_EQ(w.txtType.Text(), "NO RULE");
        EXPECT_EQ(w.txtUnits.Text(), "lb");
        // Enter on the chosen row of the list.
        Robot::Get().ChooseRow(list, w.FindMeasType("BP"));
        Robot::Get().PressKey(list, 13);
        EXPECT_EQ(w.txtType.Text(), "BLOOD PRESSURE");
        EXPECT_EQ(w.txtUnits.Text(), "mmHg");
    });
}

TEST_F(MeasEntry, HelpWithEnterAndWithSave) {
    InWindow(0, [&](frmAddMeas &w) {
        // No type chosen yet.
        Robot::Get().ExpectMsgBox("No Measurement Type Selected!");
        Robot::Get().Type(w, "txtValue", "?\r");
        EXPECT_TRUE(Focused(w.txtType));

        Robot::Get().Type(w, "txtType", "BP\r");
        Robot::Get().ExpectMsgBox("systolic/diastolic");
        Robot::Get().Type(w, "txtValue", "?\r");
        EXPECT_EQ(w.txtValue.Text(), "");
        EXPECT_TRUE(Focused(w.txtValue));
        EXPECT_EQ(Requests().back(), "ZOR MEASTYPE HELP^1");
        const auto &boxes = Robot::Get().MessageBoxes();
        EXPECT_EQ(boxes.back().Text,
                  "\r\nEnter the blood pressure as systolic/diastolic, for example 120/80."
                  "\r\nEach part is a whole number from 40 to 300.");

        // A type without help: nothing after Enter, an empty box after Save.
        Robot::Get().Retype(w, "txtType", "XX\r");
        const size_t before = boxes.size();
        Robot::Get().Type(w, "txtValue", "?\r");
        EXPECT_EQ(boxes.size(), before);
        Robot::Get().Type(w, "txtValue", "?");
        Robot::Get().ExpectMsgBox("");
        Robot::Get().Click(w, "cmdSave");
        EXPECT_EQ(boxes.back().Text, "");
        EXPECT_EQ(w.txtValue.Text(), "");
        for (const std::string &r : Requests())
            EXPECT_EQ(r.rfind("ZOR MEASVISIT SAVE", 0), std::string::npos) << r;
    });
}

TEST_F(MeasEntry, AddsMeasurementsWithTheirVisitAndKeepsTheArrayInStep) {
    std::string division;
    goServer.Get()->get_DUZ2(division);
    InWindow(0, [&](frmAddMeas &w) {
        Robot::Get().Type(w, "txtType", "WT\r");
        Robot::Get().Type(w, "txtValue", "181.5\r");
        EXPECT_TRUE(Focused(w.cmdOrdProvider));
        Robot::Get().Click(w, "cmdSave");
        const std::vector<std::string> sent = Requests();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], "ZOR MEASVAL VALIDATE^2^181.5");
        const std::string today = VADT(rt::Format(rt::Date(), "mm/dd/yyyy"));
        EXPECT_EQ(sent[1], "ZOR MEASVISIT SAVE^7^I^" + today + ".12^" + division +
                               "^A^C^2^181.5^2^2");
        // The first measurement of a patient without any takes entry 1.
        ASSERT_EQ(gaMeasurements.size(), 2u);
        const std::string ien = GetPiece(gaMeasurements[1], "^", 4);
        EXPECT_EQ(gaMeasurements[1], Today() + "^WEIGHT^181.5^" + ien);
        // Filed on a new visit of today at the division.
        const std::string visit = GetPiece(Stored(ien, "0"), "^", 3);
        EXPECT_EQ(Stored(ien, "0"), "2^7^" + visit + "^181.5");
        EXPECT_NE(visit, "11");
        const std::string v = env->Server().globals().get("KEMRAVSIT", {visit, "0"});
        EXPECT_EQ(GetPiece(v, "^", 1), today + ".12");
        EXPECT_EQ(GetPiece(v, "^", 6), division);
        // The entries are cleared for the next one; the units stay.
        EXPECT_EQ(w.txtType.Text(), "");
        EXPECT_EQ(w.txtValue.Text(), "");
        EXPECT_EQ(w.lvMeasType.SelectedItem(), nullptr);
        EXPECT_EQ(w.txtUnits.Text(), "lb");
        EXPECT_TRUE(Focused(w.txtType));
        // The server's confirmation stays on the tip line.
        EXPECT_EQ(w.lblTip.Caption(), "WEIGHT 181.5 Saved!");

        // A second one grows the array and goes on the same visit. Save
        // finds the typed type itself.
        Robot::Get().Type(w, "txtType", "BLOOD PRESSURE");
        Robot::Get().Type(w, "txtValue", "128/82");
        Robot::Get().Click(w, "cmdSave");
        ASSERT_EQ(gaMeasurements.size(), 3u);
        const std::string second = GetPiece(gaMeasurements[2], "^", 4);
        EXPECT_EQ(gaMeasurements[2], Today() + "^BLOOD PRESSURE^128/82^" + second);
        EXPECT_EQ(GetPiece(Stored(second, "0"), "^", 3), visit);
    });
}

TEST_F(MeasEntry, RefusalsKeepTheEntries) {
    gaMeasurements = {"", "03/10/26@14:15^WEIGHT^180^21"};
    InWindow(0, [&](frmAddMeas &w) {
        Robot::Get().ExpectMsgBox("No Measurement Type Selected!");
        Robot::Get().Click(w, "cmdSave");
        EXPECT_TRUE(Focused(w.txtType));
        Robot::Get().Type(w, "txtType", "BP\r");
        Robot::Get().ExpectMsgBox("No Measurement Value Entered!");
        Robot::Get().Click(w, "cmdSave");
        EXPECT_TRUE(Focused(w.txtValue));

        // The server's check: a reason, nothing filed.
        struct Case {
            std::string value, reason;
        };
        const Case cases[] = {
            {"120", "as systolic/diastolic"},
            {"120/", "The diastolic pressure must be a number."},
            {"/80", "The systolic pressure must be a number."},
            {"400/80", "The systolic pressure must be from 40 to 300."},
            {"120/80/60", "as systolic/diastolic"},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.value);
            Robot::Get().Retype(w, "txtValue", k.value);
            Robot::Get().ExpectMsgBox(k.reason);
            Robot::Get().Click(w, "cmdSave");
            EXPECT_EQ(w.txtValue.Text(), k.value);
        }
        // "^" is refused typed, so the value checked is the value filed.
        Robot::Get().Retype(w, "txtValue", "12^0/8^0");
        EXPECT_EQ(w.txtValue.Text(), "120/80");

        // The filing refused by the server (or answering nothing): said so,
        // the entries kept for another try.
        Answer("-1\x1eVisit could not be made.\x1e");
        Robot::Get().ExpectMsgBox("Visit could not be made.");
        Robot::Get().Click(w, "cmdSave");
        Answer("0\x1e");
        Robot::Get().ExpectMsgBox("No Data Returned! :0");
        Robot::Get().Click(w, "cmdSave");
        EXPECT_EQ(w.txtType.Text(), "BLOOD PRESSURE");
        EXPECT_EQ(w.txtValue.Text(), "120/80");
        EXPECT_NE(w.lvMeasType.SelectedItem(), nullptr);
        EXPECT_EQ(gaMeasurements.size(), 2u);
        // Taken on the next try.
        Answer("");
        Robot::Get().Click(w, "cmdSave");
        ASSERT_EQ(gaMeasurements.size(), 3u);
        EXPECT_EQ(GetPiece(gaMeasurements[2], "^", 3), "120/80");
    });
}

TEST_F(MeasEntry, ProvidersAreChosenAndACancelKeepsThem) {
    InWindow(0, [&](frmAddMeas &w) {
        Robot::Get().OnModal("frmChoose", [](zor::Form &f) {
            gsChosenProvider = "AUTHOR,ANN";
            gsChosenProviderIEN = "4";
            Robot::Get().Click(f, "cmdExit");
        });
        Robot::Get().Click(w, "cmdOrdProvider");
        EXPECT_EQ(gnChooserKind, 2);
        EXPECT_EQ(w.lblOrdProvider.Caption(), "AUTHOR,ANN");
        EXPECT_EQ(w.sOrdProviderIEN, "4");
        EXPECT_TRUE(Focused(w.cmdEncProvider));
        // Cancelled: the chooser hands back the name it had.
        Robot::Get().OnModal("frmChoose", [](zor::Form &f) { Robot::Get().Click(f, "cmdExit"); });
        Robot::Get().Click(w, "cmdEncProvider");
        EXPECT_EQ(w.lblEncProvider.Caption(), "CLINICIAN,CASEY");
        EXPECT_EQ(w.sEncProviderIEN, "2");
        Robot::Get().OnModal("frmChoose", [](zor::Form &f) {
            gsChosenProvider = "NURSE,NED";
            gsChosenProviderIEN = "5";
            Robot::Get().Click(f, "cmdExit");
        });
        Robot::Get().Click(w, "cmdEncProvider");
        EXPECT_EQ(w.sEncProviderIEN, "5");
        EXPECT_TRUE(Focused(w.cmdSave));
        // Clear brings the signed-on user back.
        Robot::Get().Type(w, "txtType", "WT\r");
        Robot::Get().Click(w, "cmdClear");
        EXPECT_EQ(w.txtType.Text(), "");
        EXPECT_EQ(w.lblOrdProvider.Caption(), "CLINICIAN,CASEY");
        EXPECT_EQ(w.sEncProviderIEN, "2");
        EXPECT_TRUE(Focused(w.txtType));
    });
}

TEST_F(MeasEntry, SaveIsHiddenWithoutItsKey) {
    env->SetUserKeys({"ZORMSA"});
    InWindow(0, [&](frmAddMeas &w) {
        EXPECT_FALSE(w.cmdSave.Visible());
        EXPECT_FALSE(w.cmdSave.Enabled());
    });
}

TEST_F(MeasEntry, AnEditWritesTheEntryAndThePieceOfItsRecord) {
    gaMeasurements = {"", "03/10/26@14:15^WEIGHT^180^21", "03/10/26@14:15^PULSE^72^22"};
    gsSelectedMeasurementIEN = 21;
    bool closed = false;
    InWindow(1, [&](frmAddMeas &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Edit Measurement");
        EXPECT_EQ(w.txtType.Text(), "WEIGHT");
        EXPECT_EQ(w.txtValue.Text(), "180");
        EXPECT_EQ(w.lblOrdProvider.Caption(), "CLINICIAN,CASEY");
        EXPECT_EQ(w.sEncProviderIEN, "2");
        EXPECT_EQ(w.txtDataSource.Text(), "CLINIC SCALE");
        EXPECT_EQ(w.txtComments.Text(), "SHOES ON");
        ASSERT_NE(w.lvMeasType.SelectedItem(), nullptr);
        EXPECT_EQ(w.lvMeasType.SelectedItem()->Text(), "WEIGHT");
        EXPECT_FALSE(w.txtType.Enabled());
        EXPECT_FALSE(w.lvMeasType.Enabled());
        EXPECT_FALSE(w.cmdClear.Enabled());
        Robot::Get().Retype(w, "txtValue", "178.5");
        Robot::Get().Click(w, "cmdSave");
        closed = !w.IsLoaded();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(Stored("21", "0"), "2^7^11^178.5");
    EXPECT_EQ(GetPiece(Stored("21", "801"), "^", 1), "1");
    EXPECT_EQ(Stored("21", "811"), "SHOES ON");
    EXPECT_EQ(gaMeasurements, (std::vector<std::string>{"", "03/10/26@14:15^WEIGHT^178.5^21",
                                                        "03/10/26@14:15^PULSE^72^22"}));
}

// A change whose reply was lost with the server gone, found filed by the
// next Save after the user typed another value: the value typed since is
// written, not taken as filed with the earlier one.
TEST_F(MeasEntry, AChangeFoundFiledLaterStillWritesWhatWasTypedSince) {
    auto &r = Robot::Get();
    gaMeasurements = {"", "03/10/26@14:15^WEIGHT^180^21"};
    gsSelectedMeasurementIEN = 21;
    InWindow(1, [&](frmAddMeas &w) {
        r.Retype(w, "txtValue", "178.5");
        ASSERT_TRUE(sweep_env::LoseReplyAndServer(*env, "WEX FILER", [&] { r.Click(w, "cmdSave"); }));
        ASSERT_NE(sweep_env::LastMessage().find("May have been saved:\r\n  the change of the measurement"),
                  std::string::npos)
            << sweep_env::LastMessage();
        EXPECT_EQ(Stored("21", "0"), "2^7^11^178.5");
        env->Server().setRefuseCallback(false);
        testenv::SetCallbackWait(30000);
        r.Retype(w, "txtValue", "177");
        const size_t shown = r.MessageBoxes().size();
        r.Click(w, "cmdSave");
        for (size_t i = shown; i < r.MessageBoxes().size(); ++i)
            ADD_FAILURE() << r.MessageBoxes()[i].Text;
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(Stored("21", "0"), "2^7^11^177");
    EXPECT_EQ(gaMeasurements[1], "03/10/26@14:15^WEIGHT^177^21");
}

TEST_F(MeasEntry, AnEditThatCannotBeWrittenKeepsTheWindowOpen) {
    gaMeasurements = {"", "03/10/26@14:15^WEIGHT^180^21"};
    gsSelectedMeasurementIEN = 21;
    InWindow(1, [&](frmAddMeas &w) {
        // The entry goes away on the server before the save.
        env->Server().globals().kill("KEMRAVMSR", {"21"});
        ASSERT_EQ(Stored("21", "0"), "");
        Robot::Get().Retype(w, "txtValue", "170");
        Robot::Get().ExpectMsgBox("The Measurement Could Not Be Saved!");
        Robot::Get().Click(w, "cmdSave");
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(gaMeasurements[1], "03/10/26@14:15^WEIGHT^180^21");
    });
    // An entry whose type is not listed: no type, the focus stays in the value.
    gsSelectedMeasurementIEN = 21;
    env->Server().globals().set("KEMRAVMSR", {"21", "0"}, "99^7^11^180");
    InWindow(1, [&](frmAddMeas &w) {
        EXPECT_EQ(w.lvMeasType.SelectedItem(), nullptr);
        Robot::Get().ExpectMsgBox("No Measurement Type Selected!");
        Robot::Get().Click(w, "cmdSave");
        EXPECT_TRUE(Focused(w.txtValue));
        EXPECT_TRUE(w.IsLoaded());
    });
}

} // namespace clinical_meas_entry_test_cases

namespace clinical_meas_entry_test_cases {

// The measurement window opened from the chart's Meas tab, as a user opens
// it; the chart reads the patient's measurements from the stand-in.
class MeasFromChart : public MeasEntry {
protected:
    void SetUp() override {
        MeasEntry::SetUp();
        if (HasFatalFailure()) return;
        env->SetUserKeys({"ZORMSA", "ZORMSE", "ZORMSS", "ZORTLR", "ZORTMS"});
        gsPatientName = "DOE,JANE";
        gsDataViewStart.clear();
        gsDataViewEnd.clear();
        gnViewOption = 2;
        gnViewNumber = 10;
        ResetHooks();
        ConnectChart();
        // The pharmacy's site values are not in this fixture.
        ChartLoaders().LoadPharmacySiteParameters = nullptr;
    }
    void TearDown() override {
        MeasEntry::TearDown();
        ResetHooks();
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
    }
    static void ResetHooks() {
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
    }
    // The chart on its Meas tab; for an edit the row of entry `edit` is
    // chosen first. The chart's button opens the window, `inside` runs in
    // it, and the window is then closed by its own button.
    void FromChart(const std::string &edit,
                   const std::function<void(frmAddMeas &, frmChart &)> &inside) {
        auto &r = Robot::Get();
        r.OnModal("frmChart", [&](zor::Form &f) {
            auto &c = dynamic_cast<frmChart &>(f);
            r.ClickTab(c.tabChart, frmChart::TabMeas);
            if (!edit.empty()) {
                const int row = RowOfEntry(c, edit);
                ASSERT_GT(row, 0) << "the chart does not list entry " << edit;
                r.ChooseRow(c.lvMeasurements, row);
            }
            r.OnModal("frmAddMeas", [&](zor::Form &w) {
                inside(dynamic_cast<frmAddMeas &>(w), c);
                if (w.IsLoaded()) r.Click(w, "cmdExit");
            });
            r.Click(edit.empty() ? c.cmdAddMeas : c.cmdEditMeas);
            if (c.IsLoaded()) c.CloseBox();
        });
        ShowChart();
    }
    static int RowOfEntry(frmChart &c, const std::string &entry) {
        for (int i = 1; i <= c.lvMeasurements.ListItems().Count(); ++i)
            if (c.lvMeasurements.ListItems()(i).SubItem(3) == entry) return i;
        return 0;
    }
    // Whether the chart lists a weight of `value`.
    static bool WeightListed(frmChart &c, const std::string &value) {
        for (int i = 1; i <= c.lvMeasurements.ListItems().Count(); ++i) {
            const zor::ListItem &row = c.lvMeasurements.ListItems()(i);
            if (row.SubItem(1) == "WEIGHT" && row.SubItem(2) == value) return true;
        }
        return false;
    }
    // The user's next look at the Meas tab, which the chart already shows:
    // another tab, then back.
    static void LookAtMeas(frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabLabs);
        r.ClickTab(c.tabChart, frmChart::TabMeas);
    }
};

// The connection cut at each request of a new measurement's save, before
// the server runs it and after: the measurement is filed once, and the
// window tells what it found.
TEST_F(MeasFromChart, ACutConnectionNeverFilesAMeasurementTwice) {
    auto &r = Robot::Get();
    auto weights = [this] { return std::map<std::string, int>{{"the measurement", WeightsOf("181.5")}}; };
    sweep_env::SaveSweep sweep({"the measurement"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        TearDown();
        SetUp();
        FromChart("", [&](frmAddMeas &w, frmChart &c) {
            r.Type(w, "txtType", "WT\r");
            r.Type(w, "txtValue", "181.5");
            const sweep_env::Look look{
                chartplace::kMeasurements, [&] { LookAtMeas(c); },
                [&] { return WeightListed(c, "181.5") == (WeightsOf("181.5") == 1); }};
            s.AtSave(
                env->Server(), [&] { r.Click(w, "cmdSave"); }, [&] { return w.IsLoaded(); },
                weights, look);
            if (s.ClosedByTheUser()) return;
            // Found after a lost reply or filed, the chart's row names the
            // entry the server holds.
            const std::vector<std::string> filed = Weights("181.5");
            ASSERT_EQ(filed.size(), 1u);
            EXPECT_EQ(gaMeasurements.back(), Today() + "^WEIGHT^181.5^" + filed[0]);
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// The same for an edit: the change stands once the window closes or Save
// again has finished, and the chart's row follows it.
// A change sent again leaves the same values: the count is of the changes
// the server carried out, so that one filed again after it was found shows.
TEST_F(MeasFromChart, ACutConnectionDuringAnEditTellsWhatTheEntryHolds) {
    auto &r = Robot::Get();
    requests_env::RunCount filers(env->Server(), "WEX FILER");
    auto changed = [&] {
        const bool holds = Stored("21", "0") == "2^7^11^178.5" && Stored("21", "811") == "SHOES ON";
        return std::map<std::string, int>{
            {"the change of the measurement", holds ? filers.Count("V MEASUREMENT") : 0}};
    };
    sweep_env::StoreSnapshot stored;
    sweep_env::SaveSweep sweep({"the change of the measurement"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        // The store as the fixture left it, and the connection open.
        stored.Restore(env->Server().globals());
        if (!ConnectionOpen()) ASSERT_TRUE(sweep_env::Reconnect(*env));
        filers.Clear();
        FromChart("21", [&](frmAddMeas &w, frmChart &c) {
            r.Retype(w, "txtValue", "178.5");
            const sweep_env::Look look{chartplace::kMeasurements, [&] { LookAtMeas(c); },
                                       [&] {
                                           const std::string value =
                                               GetPiece(Stored("21", "0"), "^", 4);
                                           return WeightListed(c, "178.5") == (value == "178.5") &&
                                                  WeightListed(c, "180") == (value == "180");
                                       }};
            s.AtSave(
                env->Server(), [&] { r.Click(w, "cmdSave"); }, [&] { return w.IsLoaded(); },
                changed, look);
            if (!w.IsLoaded() && !s.ClosedByTheUser())
                EXPECT_NE(std::find(gaMeasurements.begin(), gaMeasurements.end(),
                                    "03/10/26@14:15^WEIGHT^178.5^21"),
                          gaMeasurements.end());
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

} // namespace clinical_meas_entry_test_cases

namespace clinical_meas_entry_test_cases {

// Without the last entry read first, a lost reply could never be looked
// for: the reading is not filed at all, the window says so, and Save again
// files it once.
TEST_F(MeasEntry, NothingIsFiledWhenTheLastEntryCannotBeReadFirst) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    InWindow(0, [&](frmAddMeas &w) {
        r.Type(w, "txtType", "WT\r");
        r.Type(w, "txtValue", "181.5");
        {
            requests_env::RefusedRequest refused(server, "WEX GENLIST");
            server.dropRequestNamed("ZOR MEASVISIT SAVE", true);
            r.ExpectMsgBox(
                "A read of the server failed. Not read:\r\n  what the server holds before the "
                "measurement is filed\r\n\r\n"
                "Not saved:\r\n  the measurement\r\n\r\nSave again to save what is not saved.");
            r.Click(w, "cmdSave");
            EXPECT_EQ(refused.Count(), 1);
        }
        EXPECT_EQ(server.requestCount("ZOR MEASVISIT SAVE"), 0);
        EXPECT_EQ(w.txtValue.Text(), "181.5");
        server.dropRequestNamed("");
        r.Click(w, "cmdSave");
        EXPECT_EQ(w.txtValue.Text(), "");
    });
    const std::vector<std::string> filed = Weights("181.5");
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(gaMeasurements, (std::vector<std::string>{"", Today() + "^WEIGHT^181.5^" + filed[0]}));
}

// The server gone at a read the save needs before it files: the check of
// the value, or the last entry read first. Nothing is filed; the message
// says first that the server could not be reached, then what was not read
// and that the measurement is not saved. Once the server is back, Save
// again files it once.
TEST_F(MeasEntry, AReadBeforeTheFilingThatCannotReachTheServerIsSaidFirst) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    const std::pair<const char *, const char *> cases[] = {
        {"ZOR MEASVAL VALIDATE", "the server's check of the value 181.5"},
        {"WEX GENLIST", "what the server holds before the measurement is filed"}};
    int saved = 0;
    for (const auto &c : cases)
        for (bool after : {false, true}) {
            const std::string request = c.first, unread = c.second;
            SCOPED_TRACE(std::string(request) +
                         (after ? ", cut after it ran" : ", cut before it ran"));
            InWindow(0, [&](frmAddMeas &w) {
                r.Type(w, "txtType", "WT\r");
                r.Type(w, "txtValue", "181.5");
                std::vector<std::string> errors;
                r.OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
                    if (m.Title == "Error") errors.push_back(m.Prompt);
                    return m.DefaultAnswer;
                });
                server.setAwayAtDrop(true);
                server.dropRequestNamed(request, after);
                r.Click(w, "cmdSave");
                server.setAwayAtDrop(false);
                r.OnAnyMsgBox(nullptr);
                EXPECT_FALSE(server.dropPending());
                EXPECT_EQ(errors,
                          std::vector<std::string>{
                              std::string("The server could not be reached. Not read:\r\n  ") +
                              unread +
                              "\r\n\r\nNot saved:\r\n  the measurement\r\n\r\n"
                              "Save again to save what is not saved."});
                EXPECT_EQ(WeightsOf("181.5"), saved);
                ASSERT_TRUE(server.comeBack());
                r.Click(w, "cmdSave");
                EXPECT_EQ(w.txtValue.Text(), "");
                EXPECT_EQ(WeightsOf("181.5"), ++saved);
            });
        }
}

// The reply to the filing lost and the server gone: the window says the
// measurement may have been saved and keeps it; Save again files nothing
// while the server cannot be asked, and once it can, Save again connects by
// itself, finds the reading and files no second one.
TEST_F(MeasEntry, AMeasurementThatCannotBeCheckedMayHaveBeenSaved) {
    auto &r = Robot::Get();
    InWindow(0, [&](frmAddMeas &w) {
        r.Type(w, "txtType", "WT\r");
        r.Type(w, "txtValue", "181.5");
        // The check, the last entry's read (its definitions, its record and
        // its release), then the filing.
        sweep_env::CutForGood(env->Server(), 5);
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        r.Click(w, "cmdSave");
        EXPECT_EQ(w.txtValue.Text(), "181.5");
        r.Click(w, "cmdSave");
        EXPECT_EQ(Requests().back().rfind("ZOR MEASVISIT SAVE", 0), 0u);
        std::vector<std::string> said;
        for (const auto &m : r.MessageBoxes())
            if (m.Caption == "Error") said.push_back(m.Text);
        ASSERT_EQ(said.size(), 2u);
        EXPECT_NE(said[0].find("May have been saved:\r\n  the measurement\r\n"), std::string::npos) << said[0];
        EXPECT_EQ(said[1].rfind(std::string("The server could not be reached. It still cannot be "
                                            "asked about an earlier save whose answer was lost.") +
                                    "\r\n\r\nMay have been saved:\r\n  the measurement\r\n",
                                0),
                  0u)
            << said[1];
        EXPECT_EQ(WeightsOf("181.5"), 1);

        env->Server().setRefuseCallback(false);
        const size_t shown = r.MessageBoxes().size();
        r.Click(w, "cmdSave");
        for (size_t i = shown; i < r.MessageBoxes().size(); ++i)
            ADD_FAILURE() << "Save once the server is back: " << r.MessageBoxes()[i].Text;
        EXPECT_EQ(w.txtValue.Text(), "");
    });
    const std::vector<std::string> filed = Weights("181.5");
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(gaMeasurements, (std::vector<std::string>{"", Today() + "^WEIGHT^181.5^" + filed[0]}));
}

// The types could not be read when the window opened (the server gone): the
// window says so, and a type typed is not refused as invalid for it. While
// the server is still gone, Enter says again that the types could not be
// read; once it is back, Enter reads them and takes the type.
TEST_F(MeasEntry, ATypedTypeIsNotRefusedForATypeListThatCouldNotBeRead) {
    auto &r = Robot::Get();
    const std::string notRead =
        "The server could not be reached. Not read:\r\n  the measurement types\r\n\r\n";
    env->Server().goAway();
    r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
    r.ExpectMsgBox(notRead);
    InWindow(0, [&](frmAddMeas &w) {
        EXPECT_EQ(w.lvMeasType.ListItems().Count(), 0);
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(notRead);
        r.Type(w, "txtType", "WT\r");
        EXPECT_EQ(w.txtType.Text(), "WT");
        EXPECT_EQ(w.lvMeasType.ListItems().Count(), 0);

        ASSERT_TRUE(env->Server().comeBack());
        r.Retype(w, "txtType", "WT\r");
        EXPECT_EQ(w.lvMeasType.ListItems().Count(), 7);
        EXPECT_EQ(w.txtType.Text(), "WEIGHT");
        EXPECT_EQ(w.txtUnits.Text(), "lb");
        r.Type(w, "txtValue", "181.5");
        r.Click(w, "cmdSave");
        EXPECT_EQ(w.lblTip.Caption(), "WEIGHT 181.5 Saved!");
    });
    EXPECT_EQ(WeightsOf("181.5"), 1);
}

// A reading entered while the server is gone: the type typed cannot be
// checked, yet Enter takes it as typed and the value typed next lands in the
// value box; Save files nothing and says so beside what it could not read.
// Once the server is back, Save checks the type and files the reading once.
TEST_F(MeasEntry, AReadingEnteredWhileTheTypesCannotBeReadIsSavedOnceTheyCan) {
    auto &r = Robot::Get();
    const std::string notRead =
        "The server could not be reached. Not read:\r\n  the measurement types\r\n";
    env->Server().goAway();
    r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
    r.ExpectMsgBox(notRead);
    InWindow(0, [&](frmAddMeas &w) {
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(notRead);
        r.Type(w, "txtType", "WT\r");
        EXPECT_TRUE(Focused(w.txtValue));
        // Typed on, as a user goes on typing where the cursor is.
        for (char c : std::string("152.5"))
            r.PressKey(w, c == '.' ? 190 : c);
        EXPECT_EQ(w.txtType.Text(), "WT");
        EXPECT_EQ(w.txtValue.Text(), "152.5");

        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(
            notRead +
            "\r\nNot saved:\r\n  the measurement\r\n\r\nSave again to save what is not saved.");
        r.Click(w, "cmdSave");
        EXPECT_EQ(w.txtType.Text(), "WT");
        EXPECT_EQ(w.txtValue.Text(), "152.5");
        EXPECT_TRUE(Requests().empty());

        ASSERT_TRUE(env->Server().comeBack());
        const size_t shown = r.MessageBoxes().size();
        r.Click(w, "cmdSave");
        for (size_t i = shown; i < r.MessageBoxes().size(); ++i)
            ADD_FAILURE() << "Save once the server is back: " << r.MessageBoxes()[i].Text;
        EXPECT_EQ(w.lblTip.Caption(), "WEIGHT 152.5 Saved!");
    });
    const std::vector<std::string> filed = Weights("152.5");
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(gaMeasurements,
              (std::vector<std::string>{"", Today() + "^WEIGHT^152.5^" + filed[0]}));
}

// An edit whose entry could not be read when the window opened never writes
// the entry's other values over with nothing: Save reads the entry first
// (keeping the value typed), and while it cannot, files nothing.
TEST_F(MeasEntry, AnEditOfAnEntryThatCouldNotBeReadReadsItBeforeItWrites) {
    auto &r = Robot::Get();
    gsSelectedMeasurementIEN = 21;
    env->Server().goAway();
    r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
    r.ExpectMsgBox("Not read:\r\n  the measurement types\r\n  the measurement\r\n\r\n");
    InWindow(1, [&](frmAddMeas &w) {
        EXPECT_EQ(w.txtValue.Text(), "");
        r.Type(w, "txtValue", "182");
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox("The server could not be reached. Not read:\r\n  the measurement\r\n\r\n"
                       "Not saved:\r\n  the change of the measurement\r\n");
        r.Click(w, "cmdSave");
        EXPECT_TRUE(w.IsLoaded());

        ASSERT_TRUE(env->Server().comeBack());
        r.Click(w, "cmdSave");
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(GetPiece(Stored("21", "0"), "^", 4), "182");
    EXPECT_EQ(Stored("21", "811"), "SHOES ON");
    EXPECT_EQ(GetPiece(Stored("21", "801"), "^", 2), "CLINIC SCALE");
    EXPECT_EQ(GetPiece(Stored("21", "12"), "^", 2), "2");
}

} // namespace clinical_meas_entry_test_cases
