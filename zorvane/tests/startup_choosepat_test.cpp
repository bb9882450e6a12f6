// The patient window against the stand-in: what each kind of search text
// sends and lists, paging, the division and chart-number rules, choosing a
// patient (CurrentPatient, the age, the data-view dates) and what a refusal
// leaves.
#include "choosepat_env.h"

#include "platform/controls/listview.h"
#include "zorvane/startup/startup.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace startup_choosepat_test_cases {

using namespace zorvane;
using namespace choosepat_env;

bool Sends(const std::string &request, const std::string &text) {
    return request.find(text) != std::string::npos;
}

class ChoosePat : public PatientSelectionTest {};

TEST_F(ChoosePat, WindowOpensWithItsControlsAndTheSharedDates) {
    Start(kClinician);
    gsUserName = "CLINICIAN,CASEY";
    gaLabResults = {"a", "b"};
    InWindow([&](frmChoosePat &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Choose Patient");
        EXPECT_EQ(w.Width(), 9510);
        EXPECT_EQ(w.Height(), 6825);
        EXPECT_EQ(w.lblEntry.Caption(),
                  "Type Patient Name: (Last Name,First or SSN or HRN or DOB)");
        EXPECT_EQ(w.cmdDisplay.Caption(), "&Display");
        EXPECT_EQ(w.cmdMore.Caption(), "&More Patients");
        EXPECT_EQ(w.cmdExit.Caption(), "&Close");
        EXPECT_FALSE(w.cmdDisplay.Enabled());
        EXPECT_FALSE(w.cmdMore.Enabled());
        EXPECT_FALSE(w.cmdPickList.Visible());
        EXPECT_EQ(w.frDataView.Caption(), "Data View");
        EXPECT_EQ(w.frPatients.Caption(), " Patients ");
        EXPECT_EQ(w.lblVisitDateRange1.Caption(), "&Starting Date:");
        EXPECT_EQ(w.lblVisitDateRange2.Caption(), "&Ending Date:");
        // The clinician lacks the keys of both date labels.
        EXPECT_FALSE(w.lblVisitDateRange1.Enabled());
        EXPECT_FALSE(w.lblVisitDateRange2.Enabled());
        EXPECT_EQ(w.panStatus.Caption(), "CLINICIAN,CASEY in NORTHSIDE CLINIC");
        EXPECT_EQ(gaLabResults, std::vector<std::string>{""});

        const int x = w.TextWidth("X"), nine = w.TextWidth("9");
        const std::vector<std::tuple<std::string, int, int>> columns = {
            {"Patient Name", 26 * x, zor::lvwColumnLeft},
            {"SSN", 9 * nine, zor::lvwColumnLeft},
            {"Chart #", 5 * nine, zor::lvwColumnLeft},
            {"DOB", 10 * nine, zor::lvwColumnCenter},
            {"IEN", 0, zor::lvwColumnLeft},
            {"Sex", 2 * x, zor::lvwColumnCenter},
            {"Age", 2 * x, zor::lvwColumnRight},
            {"Ward Loc", 0, zor::lvwColumnLeft}};
        ASSERT_EQ(w.lvChoosePat.ColumnHeaders().Count(), 8);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            auto &h = w.lvChoosePat.ColumnHeaders()(i + 1);
            EXPECT_EQ(h.Text(), std::get<0>(columns[i]));
            EXPECT_EQ(h.Width(), std::get<1>(columns[i]));
            EXPECT_EQ(h.Alignment(), std::get<2>(columns[i]));
        }
        EXPECT_EQ(w.DTPickerDataViewStart.Text(), "01/01/2026");
        EXPECT_EQ(w.DTPickerDataViewEnd.Text(), "12/12/2026");
        EXPECT_TRUE(w.txtEntry.HasFocus());
        gaLabResults = {"x", "y"};
    });
    // Closing empties the lab results to one empty entry.
    EXPECT_EQ(gaLabResults, std::vector<std::string>{""});
}

TEST_F(ChoosePat, WithoutSharedDatesThePickersOpenOnTodayAndAYearBefore) {
    rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 10, 9, 30));
    Start(kClinician, {"ZORVANE", "ZORLILC", "ZOR"});
    gsDataViewStart.clear();
    gsDataViewEnd.clear();
    InWindow([&](frmChoosePat &w) {
        EXPECT_EQ(w.DTPickerDataViewStart.Text(), "03/10/2026");
        EXPECT_EQ(w.DTPickerDataViewEnd.Text(), "03/10/2025");
        EXPECT_TRUE(w.lblVisitDateRange1.Enabled());
        EXPECT_TRUE(w.lblVisitDateRange2.Enabled());
    });
    EXPECT_EQ(gsDataViewStartFM, "3260310");
    EXPECT_EQ(gsDataViewEndFM, "3250310");
}

// Each kind of search text: what goes to the server and what is listed.
TEST_F(ChoosePat, SearchTextsSendTheirRangesAndListByIndexOrName) {
    Start(kClinician);
    InWindow([&](frmChoosePat &w) {
        // A name: upper-cased, a prefix range, rows named by the index value.
        Search(w, "smith ,  john");
        EXPECT_EQ(w.txtEntry.Text(), "smith,john");
        auto sent = Searches();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(Sends(sent[0], "SMITH,JOHN")) << sent[0];
        EXPECT_TRUE(Sends(sent[0], "SMITH,JOHN~")) << sent[0];
        EXPECT_TRUE(Sends(sent[0], "SC:PAT|ZORSC1")) << sent[0];
        EXPECT_TRUE(Sends(sent[0], "$D(|KEMRAPAT(WEXV(WEXFILE,.001),41,DUZ(2)))")) << sent[0];
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"SMITH,JOHN", "SMITH,JOHNNY"}));
        EXPECT_EQ(Rows(w, 1), (std::vector<std::string>{"900001234", "900005678"}));
        EXPECT_EQ(Rows(w, 2), (std::vector<std::string>{"8008", "9009"}));
        EXPECT_EQ(Rows(w, 3), (std::vector<std::string>{"09/09/1970", "10/10/1971"}));
        EXPECT_EQ(Rows(w, 4), (std::vector<std::string>{"8", "9"}));
        EXPECT_EQ(Rows(w, 5), (std::vector<std::string>{"M", "M"}));
        EXPECT_TRUE(w.lvChoosePat.HasFocus());
        EXPECT_TRUE(charts.empty());

        // A date of birth: sent as mm/dd/yyyy, rows by name.
        Search(w, "1/2/1990");
        sent = Searches();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_TRUE(Sends(sent[1], "01/02/1990")) << sent[1];
        EXPECT_FALSE(Sends(sent[1], "1/2/1990^")) << sent[1];
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"BAKER,CARL", "DAVIS,DORA"}));
        EXPECT_TRUE(charts.empty());

        // A nine-digit number (a social security number) is sent as typed.
        Search(w, "900000107");
        ASSERT_EQ(Searches().size(), 3u);
        EXPECT_TRUE(Sends(Searches()[2], "900000107^900000107")) << Searches()[2];
    });
    // The social security number found one patient, taken at once.
    EXPECT_EQ(charts, std::vector<std::string>{"LEVEL,ZERO"});
}

TEST_F(ChoosePat, ALetterAndFourDigitsIsAnIdentifierSearch) {
    Start(kClinician);
    InWindow([&](frmChoosePat &w) {
        Search(w, "s1234");
        ASSERT_EQ(Searches().size(), 1u);
        EXPECT_TRUE(Sends(Searches()[0], "S1234^S1234~")) << Searches()[0];
        // One patient: chosen at once, the window waits for the next.
        EXPECT_TRUE(w.IsLoaded());
        ASSERT_EQ(w.lvChoosePat.ListItems().Count(), 1);
        EXPECT_EQ(Rows(w), std::vector<std::string>{"SMITH,JOHN"});
        EXPECT_EQ(w.lvChoosePat.SelectedItem(), nullptr);
    });
    EXPECT_EQ(charts, std::vector<std::string>{"SMITH,JOHN"});
    EXPECT_EQ(gsPatientIEN, "8");
    EXPECT_EQ(gsPatientName, "SMITH,JOHN");
    EXPECT_EQ(gsPatientSSN, "900001234");
    EXPECT_EQ(gsPatientChartNo, "8008");
    EXPECT_EQ(gsPatientDOB, "09/09/1970");
    EXPECT_EQ(gsPatientSex, "M");
    EXPECT_EQ(gsPatientWard, "");
    EXPECT_GE(rt::Val(gsPatientAge), 50);
}

TEST_F(ChoosePat, HintsAndMessagesOfTheSearch) {
    Start(kClinician);
    InWindow([&](frmChoosePat &w) {
        Robot::Get().ExpectMsgBox("Enter a Patient's Last Name,First or SSN or HRCN or DOB ");
        Search(w, "?");
        EXPECT_TRUE(Searches().empty());

        Robot::Get().ExpectMsgBox("No Records Were Sent Back! ");
        Search(w, "nobody");
        EXPECT_EQ(w.lvChoosePat.ListItems().Count(), 0);
        EXPECT_TRUE(w.txtEntry.HasFocus());
        EXPECT_EQ(w.txtEntry.SelLength(), 6);

        // A "?" among blanks lists from the start of the index.
        Search(w, " ? ");
        ASSERT_EQ(Searches().size(), 2u);
        EXPECT_EQ(w.txtEntry.Text(), "");
        // Fifty came, the closed chart among them is left out.
        EXPECT_EQ(w.lvChoosePat.ListItems().Count(), 49);
        EXPECT_EQ(w.lvChoosePat.ListItems()(1).Text(), "ADAMS,ALICE");
        EXPECT_EQ(w.lvChoosePat.FindExactText("CLOSED,CHART"), -1);
        EXPECT_TRUE(w.cmdMore.Enabled());
    });
    EXPECT_TRUE(charts.empty());
}

TEST_F(ChoosePat, MorePatientsAppendsTheNextPageAndDisablesItself) {
    Start(kClinician);
    InWindow([&](frmChoosePat &w) {
        Search(w, "page");
        ASSERT_EQ(w.lvChoosePat.ListItems().Count(), 50);
        EXPECT_EQ(w.lvChoosePat.ListItems()(50).Text(), "PAGE,P50");
        EXPECT_TRUE(w.cmdMore.Enabled());
        Robot::Get().Click(w, "cmdMore");
        ASSERT_EQ(w.lvChoosePat.ListItems().Count(), 60);
        EXPECT_EQ(w.lvChoosePat.ListItems()(51).Text(), "PAGE,P51");
        EXPECT_EQ(w.lvChoosePat.ListItems()(60).Text(), "PAGE,P60");
        EXPECT_EQ(w.lvChoosePat.ListItems()(60).SubItem(2), "2060");
        EXPECT_FALSE(w.cmdMore.Enabled());
        // A new search starts again from its first page.
        Search(w, "page,p5");
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"PAGE,P50", "PAGE,P51", "PAGE,P52", "PAGE,P53",
                                                     "PAGE,P54", "PAGE,P55", "PAGE,P56", "PAGE,P57",
                                                     "PAGE,P58", "PAGE,P59"}));
        EXPECT_FALSE(w.cmdMore.Enabled());
    });
}

// Chart number 1234: patient 1 has it at division 1; patient 2 only at
// division 2; patient 3 has 5678 at division 1 and 1234 at division 2.
TEST_F(ChoosePat, ChartNumberSearchWithoutAllDivisionsKeepsOnlyTheDivisionsChart) {
    Start(kClinician);
    InWindow([&](frmChoosePat &w) {
        Search(w, "1234");
        ASSERT_EQ(Searches().size(), 1u);
        EXPECT_TRUE(Sends(Searches()[0], "1234^1234")) << Searches()[0];
        EXPECT_EQ(Rows(w), std::vector<std::string>{"ADAMS,ALICE"});
    });
    EXPECT_EQ(charts, std::vector<std::string>{"ADAMS,ALICE"});
    EXPECT_EQ(gsPatientChartNo, "1234");
}

TEST_F(ChoosePat, ChartNumberSearchWithAllDivisionsShowsEveryPatientUnderTheTypedNumber) {
    Start(kRover, {"ZORVANE", "ZORDIVALL"});
    InWindow([&](frmChoosePat &w) {
        Search(w, "1234");
        ASSERT_EQ(Searches().size(), 1u);
        EXPECT_FALSE(Sends(Searches()[0], "KEMRAPAT")) << Searches()[0];
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"ADAMS,ALICE", "ADAMS,BOB", "BAKER,CARL"}));
        EXPECT_EQ(Rows(w, 2), (std::vector<std::string>{"1234", "1234", "1234"}));
        // A number of seven characters or more is no chart number: the
        // patient keeps the chart of the division (none here).
        Search(w, "900000102");
        EXPECT_EQ(Rows(w, 2), std::vector<std::string>{""});
    });
    EXPECT_EQ(charts, std::vector<std::string>{"ADAMS,BOB"});
    EXPECT_EQ(gsPatientChartNo, "");
}

// The stand-in keeps the division screen itself: a client that sends none
// still sees only the patients of its division.
TEST_F(ChoosePat, TheServerScreensByDivisionWhateverTheClientSends) {
    Start(kClinician, {"ZORVANE", "ZORDIVALL"}, false, false); // the server's user lacks the key
    InWindow([&](frmChoosePat &w) {
        Robot::Get().ExpectMsgBox("No Records Were Sent Back! ");
        Search(w, "adams,b");
        EXPECT_FALSE(Sends(Searches()[0], "KEMRAPAT")) << Searches()[0];
        EXPECT_EQ(w.lvChoosePat.ListItems().Count(), 0);
    });
}

TEST_F(ChoosePat, APatientWithAClosedChartIsNotListed) {
    Start(kRover, {"ZORVANE", "ZORDIVALL"});
    InWindow([&](frmChoosePat &w) {
        // The server sent the patient, so there is no "no records" message.
        Search(w, "closed");
        EXPECT_EQ(Searches().size(), 1u);
        EXPECT_EQ(w.lvChoosePat.ListItems().Count(), 0);
        EXPECT_TRUE(w.txtEntry.HasFocus());
    });
}

TEST_F(ChoosePat, ChoosingARowTakesThePatientAndTheDataViewDates) {
    Start(kClinician);
    gsDataViewStart = "02/03/26";
    gsDataViewEnd = "11/30/26";
    InWindow([&](frmChoosePat &w) {
        Search(w, "adams");
        ASSERT_EQ(Rows(w), (std::vector<std::string>{"ADAMS,ALICE"}));
        // One row: taken at once; then the dates of the pickers are the shared ones.
        EXPECT_EQ(charts.size(), 1u);
        Robot::Get().Type(w.DTPickerDataViewStart, "07/04/2025");
        Search(w, "smith");
        ASSERT_EQ(w.lvChoosePat.ListItems().Count(), 3);
        Choose(w, 3);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.lvChoosePat.SelectedItem(), nullptr);
    });
    EXPECT_EQ(charts, (std::vector<std::string>{"ADAMS,ALICE", "SMITH,JOHNNY"}));
    EXPECT_EQ(gsDataViewStart, "07/04/25");
    EXPECT_EQ(gsDataViewEnd, "11/30/26");
    EXPECT_EQ(gsDataViewStartFM, "3250704");
    EXPECT_EQ(gsDataViewEndFM, "3261130");
}

TEST_F(ChoosePat, EnterInTheTextOrMovingToTheListSearches) {
    Start(kClinician);
    InWindow([&](frmChoosePat &w) {
        Robot::Get().Retype(w.txtEntry, "smith\r");
        EXPECT_EQ(Searches().size(), 1u);
        EXPECT_EQ(w.lvChoosePat.ListItems().Count(), 3);
        // Text typed and not searched yet: going to the list searches.
        Robot::Get().Retype(w.txtEntry, "level");
        Robot::Get().Focus(w.lvChoosePat);
        EXPECT_EQ(Searches().size(), 2u);
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"LEVEL,TWO", "LEVEL,ZERO"}));
        // Once searched, coming back to the list does nothing more.
        Robot::Get().Focus(w.txtEntry);
        Robot::Get().Focus(w.lvChoosePat);
        EXPECT_EQ(Searches().size(), 2u);
    });
    EXPECT_TRUE(charts.empty());
}

TEST_F(ChoosePat, PressOnARowThenDisplayTakesItAndSearchesAgain) {
    Start(kClinician);
    InWindow([&](frmChoosePat &w) {
        Search(w, "smith");
        Robot::Get().ChooseRow(w.lvChoosePat, 1);
        Robot::Get().Click(w, "cmdDisplay");
        EXPECT_EQ(charts, std::vector<std::string>{"SMITH,JANE"});
        // The search ran again: the list is back, nothing selected.
        EXPECT_EQ(Searches().size(), 2u);
        EXPECT_EQ(w.lvChoosePat.ListItems().Count(), 3);
        EXPECT_EQ(w.lvChoosePat.SelectedItem(), nullptr);
        // Enter on a selected row takes it as well.
        Robot::Get().ChooseRow(w.lvChoosePat, 2);
        Robot::Get().PressKey(w.lvChoosePat, zor::vbKeyReturn);
        EXPECT_EQ(charts, (std::vector<std::string>{"SMITH,JANE", "SMITH,JOHN"}));
    });
}

TEST_F(ChoosePat, MainMenuInTheChartClosesTheWindow) {
    Start(kClinician);
    mainMenu = true;
    InWindow([&](frmChoosePat &w) {
        Search(w, "smith");
        Choose(w, 2);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(charts, std::vector<std::string>{"SMITH,JOHN"});
    EXPECT_EQ(gbReturnToMain, kTrue);
}

TEST_F(ChoosePat, AnInpatientsNameStopsAtItsWardMark) {
    Start(kClinician);
    gbPIMS53 = kFalse; // no check: the sensitive inpatient opens at once
    InWindow([&](frmChoosePat &w) {
        Search(w, "inw");
        EXPECT_EQ(Rows(w), std::vector<std::string>{"INWARD,IRIS*L*3 WEST"});
    });
    EXPECT_EQ(gsPatientName, "INWARD,IRIS");
    EXPECT_EQ(gsPatientWard, "3 WEST");
    EXPECT_EQ(charts, std::vector<std::string>{"INWARD,IRIS"});
}

TEST_F(ChoosePat, AYoungChildsAgeIsInMonths) {
    Start(kClinician);
    InWindow([&](frmChoosePat &w) { Search(w, "toddler"); });
    EXPECT_EQ(charts, std::vector<std::string>{"TODDLER,TIM"});
    EXPECT_EQ(gsPatientAge, "18M");
}

TEST(PatientAge, MonthsUnderFourYearsDaysUnderAMonth) {
    const rt::DateTime today = *rt::DateSerial(2026, 3, 1);
    struct Case {
        const char *listed, *dob, *age;
    } cases[] = {
        {"1", "09/01/2024", "18M"}, {"2", "09/30/2024", "18M"}, // days of the month do not count
        {"0", "02/28/2026", "1M"}, // across a month end: one day, one month
        {"0", "03/01/2026", "0D"},  {"3", "03/31/2022", "48M"}, {"4", "02/01/2022", "4"},
        {"75", "01/01/1951", "75"}, {"", "01/15/2026", "2M"},   {"1", "not a date", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dob);
        EXPECT_EQ(PatientAgeText(c.listed, c.dob, today), c.age);
    }
    const rt::DateTime later = *rt::DateSerial(2026, 3, 20);
    EXPECT_EQ(PatientAgeText("0", "03/08/2026", later), "12D");
}

TEST_F(ChoosePat, ModesOpenTheVisitOrTheSuicideForm) {
    Start(kClinician);
    std::vector<std::string> opened;
    PatientOpeners().VisitType = [&] {
        opened.push_back("type");
        gsVisitTypeCode = opened.size() == 1 ? "R" : "-1";
    };
    PatientOpeners().VisitReg = [&] {
        opened.push_back("visit:" + std::string(gbEditMode ? "edit" : "add") + gsBHRecordIEN);
    };
    PatientOpeners().Suicide = [&] { opened.push_back("suicide"); };
    gbChartMode = kFalse;
    gnSelectFor = 1;
    gbEditMode = kTrue;
    gsBHRecordIEN = "77";
    InWindow([&](frmChoosePat &w) {
        Search(w, "smith");
        Choose(w, 1); // a visit of type R
        Choose(w, 2); // visit type cancelled
        gnSelectFor = 2;
        Choose(w, 3);
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"type", "visit:add", "type", "suicide"}));
    EXPECT_TRUE(charts.empty());
}

TEST_F(ChoosePat, PickListListsTheServersPatients) {
    Start(kClinician, {"ZORVANE", "ZORPATPL"});
    env->Server().registerProcedure("ZOR GET INITIAL LAB LIST", [](varnix::Session &,
                                                                   const varnix::Request &r) {
        EXPECT_EQ(r.text, "ZOR GET INITIAL LAB LIST");
        return std::string("3\x1eIPL^SMITH,JOHN^8^09/09/1970^900001234^8008^x^M\x1eOTHER^NO^1\x1e"
                           "IPL^EVERS,EVE^5^06/06/1975^900000105^5005^y^F\x1e");
    });
    InWindow([&](frmChoosePat &w) {
        w.cmdPickList.SetVisible(true);
        Robot::Get().Type(w.txtEntry, "abc");
        Robot::Get().Click(w, "cmdPickList");
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"SMITH,JOHN", "EVERS,EVE"}));
        EXPECT_EQ(w.lvChoosePat.ListItems()(2).SubItem(1), "900000105");
        EXPECT_EQ(w.lvChoosePat.ListItems()(2).SubItem(2), "5005");
        EXPECT_EQ(w.lvChoosePat.ListItems()(2).SubItem(3), "06/06/1975");
        EXPECT_EQ(w.lvChoosePat.ListItems()(2).SubItem(4), "5");
        EXPECT_EQ(w.lvChoosePat.ListItems()(2).SubItem(5), "F");
        EXPECT_EQ(w.lvChoosePat.ListItems()(2).Tag(), "4");
        EXPECT_EQ(w.txtEntry.Text(), "");
    });
}

TEST_F(ChoosePat, StartUpOpenerShowsTheWindow) {
    Start(kClinician);
    Openers().ChoosePatient = ShowChoosePatient;
    bool shown = false;
    Robot::Get().OnModal("frmChoosePat", [&](zor::Form &f) {
        shown = true;
        Robot::Get().PressKey(f, zor::vbKeyEscape);
    });
    Openers().ChoosePatient();
    Openers() = StartupOpeners{};
    EXPECT_TRUE(shown);
}

// The chart reply is cut into its records, its "LAB" records kept apart
// without their kind; failures are shown and an empty one marked.
TEST_F(ChoosePat, SplitChartReplyCutsRecordsAndKeepsTheLabOnes) {
    const std::string rs(1, '\x1e');
    gsChartDataReply = "3" + rs + "101^LAB^GLUCOSE^95^mg/dL" + rs + "102^VISIT^CLINIC" + rs + "103^LAB^HGB" + rs +
                       "\x04";
    SplitChartReply();
    EXPECT_EQ(gaChoosePatRecords,
              (std::vector<std::string>{"", "101^LAB^GLUCOSE^95^mg/dL", "102^VISIT^CLINIC", "103^LAB^HGB"}));
    EXPECT_EQ(gaLabResults, (std::vector<std::string>{"", "101^GLUCOSE^95^mg/dL", "103^HGB"}));

    struct Case {
        std::string reply, message, replyAfter;
    } cases[] = {
        {"-1" + rs + "Patient not found" + rs + "\x04", "Patient not found", "-1" + rs + "Patient not found" + rs + "\x04"},
        {"0" + rs + "\x04", "No Records Were Sent Back! Data Sent: 0" + rs, "ERROR"},
        {"", "No Records Were Sent Back! Data Sent: ", "ERROR"},
    };
    for (const Case &c : cases) {
        gsChartDataReply = c.reply;
        Robot::Get().ExpectMsgBox(c.message);
        SplitChartReply();
        EXPECT_EQ(gsChartDataReply, c.replyAfter) << c.message;
    }
    // Failures leave the earlier records as they were.
    EXPECT_EQ(gaLabResults.size(), 3u);

    // A lab record that ends at its kind keeps its entry and the separator.
    gsChartDataReply = "1" + rs + "104^LAB" + rs + "\x04";
    SplitChartReply();
    EXPECT_EQ(gaLabResults, (std::vector<std::string>{"", "104^"}));
}

} // namespace startup_choosepat_test_cases
