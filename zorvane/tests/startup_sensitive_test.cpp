// The sensitive-record check as the patient window runs it against the
// stand-in: the warning and its buttons, the access entries as filed in
// "DG SECURITY LOG", the bulletin and the missing-SSN mail as they arrive,
// the own-record rule and a log that cannot be written.
#include "choosepat_env.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace startup_sensitive_test_cases {

using namespace zorvane;
using namespace choosepat_env;

// The purpose text every expected access entry and bulletin in these tests carries.
constexpr const char *kPurpose = "Patient selected in Zorvane for General Tab form";
// The access time 12/12/2026 14:18 and the entry number asked for it.
constexpr const char *kAccessTime = "3261212.1418";
// The number AccessEntryNumber gives kAccessTime on a first attempt: each digit is taken from
// nine, so 3261212 becomes 6738787 and 1418 becomes 8581, and a later access gets a smaller
// number.
constexpr const char *kEntry = "6738787.8581";

// Patient-window fixture with the clock pinned, so that the access stamps and entry numbers in the
// expectations are known ahead.
class Sensitive : public PatientSelectionTest {
protected:
    void SetUp() override {
        PatientSelectionTest::SetUp();
        // Every access in these tests is stamped kAccessTime; the 25 seconds do not appear in it,
        // the stamp keeping hours and minutes only.
        rt::SetFixedNow(*rt::MakeDateTime(2026, 12, 12, 14, 18, 25));
    }

    // Searches for a patient found alone (taken at once), answering the
    // warning with `answer` when it shows.
    void TakeAlone(const std::string &search,
                   const std::function<void(frmSensitivePatient &)> &answer = {}) {
        // The handler is set before the search because the warning opens modally while the search
        // is still under way; with no `answer`, none is set.
        if (answer)
            Robot::Get().OnModal("frmSensitivePatient", [&](zor::Form &f) {
                // A modal of any other class makes this reference cast throw std::bad_cast.
                answer(dynamic_cast<frmSensitivePatient &>(f));
            });
        InWindow([&](frmChoosePat &w) { Search(w, search); });
    }

    // The expected bulletin: its name, the patient's entry number, the purpose behind a \x1a byte,
    // and a closing field of 2.
    std::string Bulletin(const std::string &patient, const std::string &purpose = kPurpose) {
        return "DG SENSITIVE RECORD BULLETIN^" + patient + "^\x1a" + purpose + "^2";
    }
};

// The warning as it shows: with the confirmation box or without it.
void ExpectWarning(frmSensitivePatient &w, bool confirmation) {
    EXPECT_EQ(w.Caption(), "Sensitive Patient");
    EXPECT_EQ(w.lblTitle.Caption(), "Sensitive Patient Warning");
    EXPECT_EQ(w.lblFacility.Caption(), "NORTHSIDE CLINIC");
    // "&" is doubled so that the label shows it rather than taking an access key.
    std::string shown;
    for (char c : SensitiveWarningText(confirmation))
        shown += c == '&' ? std::string("&&") : std::string(1, c);
    EXPECT_EQ(w.lblSenPatWarning.Caption(), shown);
    // Only the boxed text holds the Privacy Act line with its "&", so the doubling is checked
    // there.
    if (confirmation) {
        EXPECT_NE(shown.find("1974 && Health"), std::string::npos);
    }
    EXPECT_EQ(w.lblSenPatWarning.FontName(), "Courier New");
    EXPECT_EQ(w.cmdCancel.Visible(), confirmation);
    // OK stands at 3915 beside Cancel when both show, and moves to 4710 when it is alone.
    EXPECT_EQ(w.cmdOK.Left(), confirmation ? 3915 : 4710);
    EXPECT_EQ(w.cmdOK.Caption(), "OK");
    EXPECT_EQ(w.cmdCancel.Caption(), "Cancel");
}

TEST(SensitiveWarning, TextAndItsBoxLines) {
    const std::string plain = SensitiveWarningText(false);
    // The plain text is a blank line, then 31 spaces before ***WARNING***, then 26 before
    // ***RESTRICTED RECORD***, ending in a newline.
    EXPECT_EQ(plain, "\n" + std::string(31, ' ') + "***WARNING***\n" + std::string(26, ' ') +
                         "***RESTRICTED RECORD***\n");
    const std::string boxed = SensitiveWarningText(true);
    // The boxed text begins with the plain text, so only the rest is split into box lines.
    ASSERT_EQ(boxed.substr(0, plain.size()), plain);
    std::vector<std::string> lines;
    std::string rest = boxed.substr(plain.size());
    // The rest is cut at each newline and the last piece is kept after the loop, so a trailing
    // newline would add an empty seventh line and fail the count of six.
    for (size_t at; (at = rest.find('\n')) != std::string::npos; rest = rest.substr(at + 1))
        lines.push_back(rest.substr(0, at));
    lines.push_back(rest);
    ASSERT_EQ(lines.size(), 6u);
    const std::string stars =
        "  * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";
    EXPECT_EQ(lines[0], stars);
    EXPECT_EQ(lines[1],
              "  * This record is protected by the Privacy Act of 1974 & Health Insurance*");
    EXPECT_EQ(lines[2],
              "  * Portability & Accountability Act of 1996. If you elect to proceed, you*");
    EXPECT_EQ(lines[3],
              "  * must prove you have a need to know.  Access to this patient is tracked*");
    EXPECT_EQ(lines[4],
              "  * and your Security Officer will contact you for your justification.    *");
    EXPECT_EQ(lines[5], stars);
    // Every box line is 75 characters, so the right-hand stars stand in one column in the
    // fixed-width font the label uses.
    for (const std::string &l : lines)
        EXPECT_EQ(l.size(), 75u) << l;
}

TEST(SensitiveWarning, EntryNumbersCountDownWithTimeAndUpByAttempt) {
    EXPECT_EQ(AccessEntryNumber("3261212.1418", 1), "6738787.8581");
    // From the second attempt, the attempt number less one is appended as two digits: attempt 2
    // gives 01, attempt 10 gives 09.
    EXPECT_EQ(AccessEntryNumber("3261212.1418", 2), "6738787.858101");
    EXPECT_EQ(AccessEntryNumber("3261212.1418", 10), "6738787.858109");
    // A time without a fraction counts as .0000, so the fraction becomes 9999.
    EXPECT_EQ(AccessEntryNumber("3261212", 1), "6738787.9999");
    // A short fraction is padded to four digits: .14 is taken as 1400, giving 8599.
    EXPECT_EQ(AccessEntryNumber("3261212.14", 1), "6738787.8599");
}

TEST_F(Sensitive, PatientsWhoAreNotSensitiveOpenWithoutWarningAndUnlogged) {
    Start(kClinician);
    TakeAlone("adams"); // no log entry
    InWindow([&](frmChoosePat &w) {
        Search(w, "level");
        // Both LEVEL patients are found, so the search lists them instead of taking one at once.
        ASSERT_EQ(Rows(w), (std::vector<std::string>{"LEVEL,TWO", "LEVEL,ZERO"}));
        Choose(w, 1); // level 2
        Choose(w, 2); // level 0
    });
    EXPECT_EQ(charts, (std::vector<std::string>{"ADAMS,ALICE", "LEVEL,TWO", "LEVEL,ZERO"}));
    // Without logging every access, no log node is made for patient 1.
    EXPECT_EQ(LogNode("1"), "");
    EXPECT_TRUE(Accesses("7").empty());
    EXPECT_TRUE(Accesses("14").empty());
    EXPECT_TRUE(Recorded("bulletin").empty());
    // No warning was shown, so the flag stays false.
    EXPECT_EQ(gbSensitivePatient, kFalse);
}

TEST_F(Sensitive, LoggingEveryAccessCreatesTheEntryWithLevelZero) {
    Start(kClinician);
    gbLogAllAccess = kTrue;
    TakeAlone("adams");
    // The new node holds the name, level 0, a 2 and the access time.
    EXPECT_EQ(LogNode("1"), std::string("ADAMS,ALICE^0^2^") + kAccessTime);
    // The access is filed under kEntry; its last field is n here and y for the inpatient below.
    EXPECT_EQ(Accesses("1"), (std::vector<std::pair<std::string, std::string>>{
                                 {kEntry, std::string(kAccessTime) + "^2^" + kPurpose + "^n"}}));
    // An existing entry gains the access and keeps its own fields.
    TakeAlone("level,z");
    // The node of patient 7 keeps its own 1 and its earlier time, only gaining the new access.
    EXPECT_EQ(LogNode("7"), "LEVEL,ZERO^0^1^3240115.093");
    EXPECT_EQ(Accesses("7"), (std::vector<std::pair<std::string, std::string>>{
                                 {kEntry, std::string(kAccessTime) + "^2^" + kPurpose + "^n"}}));
    EXPECT_EQ(charts, (std::vector<std::string>{"ADAMS,ALICE", "LEVEL,ZERO"}));
    EXPECT_TRUE(Recorded("bulletin").empty());
}

// An inpatient gets the warning without the confirmation box, and the chart opens even when the
// window is closed instead of answered.
TEST_F(Sensitive, SensitiveInpatientSeesOkAloneAndOpensHoweverTheWarningCloses) {
    Start(kClinician);
    TakeAlone("inw", [](frmSensitivePatient &w) {
        ExpectWarning(w, false);
        EXPECT_EQ(w.lblName.Caption(), "INWARD,IRIS");
        EXPECT_EQ(w.lblSSN.Caption(), "900000106");
        EXPECT_EQ(w.lblDOB.Caption(), "07/07/1960");
        EXPECT_EQ(w.lblChartNo.Caption(), "6006");
        Robot::Get().CloseWindow(w);
    });
    EXPECT_EQ(charts, std::vector<std::string>{"INWARD,IRIS"});
    // After a sensitive patient the flag is true.
    EXPECT_EQ(gbSensitivePatient, kTrue);
    // The inpatient's access ends in y where the outpatient's ends in n.
    EXPECT_EQ(Accesses("6"), (std::vector<std::pair<std::string, std::string>>{
                                 {kEntry, std::string(kAccessTime) + "^2^" + kPurpose + "^y"}}));
    EXPECT_EQ(Recorded("bulletin"), std::vector<std::string>{Bulletin("6")});
}

// An outpatient sees the confirmation box; OK opens the chart, files the access and sends the
// bulletin.
TEST_F(Sensitive, SensitiveOutpatientOpensOnOkWithLogAndBulletin) {
    Start(kClinician);
    TakeAlone("evers", [](frmSensitivePatient &w) {
        ExpectWarning(w, true);
        Robot::Get().Click(w, "cmdOK");
    });
    EXPECT_EQ(charts, std::vector<std::string>{"EVERS,EVE"});
    EXPECT_EQ(Accesses("5"), (std::vector<std::pair<std::string, std::string>>{
                                 {kEntry, std::string(kAccessTime) + "^2^" + kPurpose + "^n"}}));
    EXPECT_EQ(Recorded("bulletin"), std::vector<std::string>{Bulletin("5")});
}

// Cancel, Esc and the close box refuse the patient: nothing opens, nothing
// is logged or sent, the window stays and CurrentPatient holds the refused
// patient. A "Main Menu" left over from an earlier chart does not close it.
TEST_F(Sensitive, RefusingTheWarningKeepsTheWindowAndLogsNothing) {
    // The three ways of refusing, each tried in one round of the loop below.
    const std::vector<std::function<void(frmSensitivePatient &)>> refusals = {
        [](frmSensitivePatient &w) { Robot::Get().Click(w, "cmdCancel"); },
        [](frmSensitivePatient &w) { Robot::Get().PressKey(w, zor::vbKeyEscape); },
        [](frmSensitivePatient &w) { Robot::Get().CloseWindow(w); },
    };
    Start(kClinician);
    // The left-over flag the comment above mentions.
    gbReturnToMain = kTrue;
    for (size_t i = 0; i < refusals.size(); ++i) {
        SCOPED_TRACE(i);
        // A handler is set for each round, so every refusal meets the warning afresh.
        Robot::Get().OnModal("frmSensitivePatient", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmSensitivePatient &>(f);
            ExpectWarning(w, true);
            refusals[i](w);
        });
        bool stayed = false;
        InWindow([&](frmChoosePat &w) {
            Search(w, "evers");
            // Whether the window is still loaded is read while it runs, after the refusal.
            stayed = w.IsLoaded();
        });
        EXPECT_TRUE(stayed);
    }
    EXPECT_TRUE(charts.empty());
    EXPECT_EQ(gsPatientName, "EVERS,EVE");
    EXPECT_EQ(gsPatientIEN, "5");
    // No data view start date is set for a refused patient.
    EXPECT_EQ(gsDataViewStartFM, "");
    EXPECT_TRUE(Accesses("5").empty());
    EXPECT_TRUE(Recorded("bulletin").empty());
}

TEST_F(Sensitive, RefusalByDoubleClickLeavesTheRowSelected) {
    Start(kClinician);
    Robot::Get().OnModal("frmSensitivePatient",
                         [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    InWindow([&](frmChoosePat &w) {
        Search(w, "ev");
        ASSERT_EQ(Rows(w), (std::vector<std::string>{"EVANS,EVAN", "EVERS,EVE"}));
        // The second row, EVERS, is chosen and refused; the list keeps it as the selected row.
        Choose(w, 2);
        ASSERT_NE(w.lvChoosePat.SelectedItem(), nullptr);
        EXPECT_EQ(w.lvChoosePat.SelectedItem()->Text(), "EVERS,EVE");
    });
    EXPECT_TRUE(charts.empty());
}

// Holders of either key see the warning without the confirmation box; the access is still filed,
// but no bulletin goes out.
TEST_F(Sensitive, SensitivityKeysSeeOkAloneAndSendNoBulletin) {
    for (const auto &[user, key] :
         {std::pair{kSensitivity, "DG SENSITIVITY"}, {kOfficer, "DG SECURITY OFFICER"}}) {
        SCOPED_TRACE(key);
        Start(user, {"ZORVANE", key});
        // Charts gather across the rounds, so they are cleared for each key.
        charts.clear();
        TakeAlone("evers", [](frmSensitivePatient &w) {
            ExpectWarning(w, false);
            Robot::Get().Click(w, "cmdOK");
        });
        EXPECT_EQ(charts, std::vector<std::string>{"EVERS,EVE"});
        EXPECT_EQ(Accesses("5").size(), 1u);
        EXPECT_TRUE(Recorded("bulletin").empty());
        // The environment is reset at the end of each round, before the next Start.
        env.reset();
    }
}

TEST_F(Sensitive, AProgrammerWithoutTheKeysIsAskedLikeAnyone) {
    // This user holds only the program key.
    Start(kProgrammer, {"ZORVANE"}, true);
    TakeAlone("evers", [](frmSensitivePatient &w) {
        ExpectWarning(w, true);
        Robot::Get().Click(w, "cmdCancel");
    });
    EXPECT_TRUE(charts.empty());
    // The second search of the same patient, answered with OK, opens the chart and sends the
    // bulletin.
    TakeAlone("evers", [](frmSensitivePatient &w) { Robot::Get().Click(w, "cmdOK"); });
    EXPECT_EQ(charts, std::vector<std::string>{"EVERS,EVE"});
    EXPECT_EQ(Recorded("bulletin"), std::vector<std::string>{Bulletin("5")});
}

// With the own-record rule on, the user's own record is refused with a message before anything is
// logged.
TEST_F(Sensitive, OwnRecordIsRefusedWhileTheSiteChecksIt) {
    Start(kClinician);
    gbCheckOwnRecord = kTrue;
    gbLogAllAccess = kTrue;
    // The message is expected before the search shows it.
    Robot::Get().ExpectMsgBox(
        "Security regulations prohibit computer access to your own medical record.");
    TakeAlone("own");
    EXPECT_TRUE(charts.empty());
    EXPECT_EQ(gsPatientName, "OWN,ORSON");
    // Even with every access logged, the refused own record leaves no node.
    EXPECT_EQ(LogNode("11"), "");
    EXPECT_TRUE(Recorded("mail").empty());
    // Without the rule the same record opens.
    gbCheckOwnRecord = kFalse;
    TakeAlone("own");
    EXPECT_EQ(charts, std::vector<std::string>{"OWN,ORSON"});
}

// With the own-record rule on and no user SSN, every chosen patient is refused and one mail goes
// out per refusal.
TEST_F(Sensitive, AUserWithoutSSNIsRefusedEveryPatientAndMailedEachTime) {
    Start(kNoSSN);
    gsUserName = "NOSSN,NOEL";
    gsUserSSN.clear();
    gbCheckOwnRecord = kTrue;
    const char *message =
        "Your SSN is missing from the NEW PERSON file.  Contact your ADP coodinator.";
    InWindow([&](frmChoosePat &w) {
        Search(w, "smith");
        // Each choice of a row shows the message again, so one is expected before each Choose.
        Robot::Get().ExpectMsgBox(message);
        Choose(w, 1);
        Robot::Get().ExpectMsgBox(message);
        Choose(w, 2);
    });
    EXPECT_TRUE(charts.empty());
    // The mail text, its pieces joined by \xaf bytes, names the user and the NEW PERSON entry
    // number 6.
    const std::string text =
        std::string("The following NEW PERSON record does not contain a Social Security Number.") +
        "\xaf" + "This is required to access PATIENT file entries." + "\xaf" + "\xaf" +
        "NOSSN,NOEL" + "\xaf" + "NEW PERSON (#200) File Internal Entry Number (DUZ):  6" + "\xaf" +
        "\xaf" + "This message has been sent to DG MISSING NEW PERSON SSN mail group." + "\xaf" +
        "Please take appropriate action.";
    const std::string mail =
        "WEX MAILMAN MESSAGE^" + text + "^MISSING SSN IN NEW PERSON FILE^DG MISSING NEW PERSON SSN";
    // Two refusals, two identical mails, and no bulletin.
    EXPECT_EQ(Recorded("mail"), (std::vector<std::string>{mail, mail}));
    EXPECT_TRUE(Recorded("bulletin").empty());
}

// The DG RECORD ACCESS key lets a user without an SSN through, even with the own-record rule on,
// and no mail is sent.
TEST_F(Sensitive, RecordAccessKeyExemptsFromTheSSNRules) {
    Start(kRecordAccess, {"ZORVANE", "DG RECORD ACCESS"});
    gsUserSSN.clear();
    gbCheckOwnRecord = kTrue;
    TakeAlone("adams");
    EXPECT_EQ(charts, std::vector<std::string>{"ADAMS,ALICE"});
    EXPECT_TRUE(Recorded("mail").empty());
}

// A sensitive record opens only once its access is on record.
TEST_F(Sensitive, ALogThatCannotBeWrittenRefusesASensitivePatient) {
    Start(kClinician);
    // From here on every filing in the log fails.
    RefuseLogFilings();
    // Two messages are expected: the failed update, then one with "could not be recorded".
    Robot::Get().ExpectMsgBox("DG SECURITY LOG File Update failed! - The log is out of order.");
    Robot::Get().ExpectMsgBox("could not be recorded");
    TakeAlone("evers", [](frmSensitivePatient &w) { Robot::Get().Click(w, "cmdOK"); });
    EXPECT_TRUE(charts.empty());
    EXPECT_TRUE(Recorded("bulletin").empty());
    // Ten filings, each asking a number one millionth higher.
    std::lock_guard lock(mutex);
    ASSERT_EQ(refusedFilings.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Attempt i + 1 asks the number AccessEntryNumber gives it: .8581, then .858101, .858102
        // and so on.
        const std::string number = AccessEntryNumber(kAccessTime, i + 1);
        // Each refused filing names patient 5 with the attempt's entry number.
        EXPECT_NE(refusedFilings[i].find("5,+1:" + number), std::string::npos) << refusedFilings[i];
    }
}

// For a patient who is not sensitive, the failed filing is reported but the chart still opens.
TEST_F(Sensitive, ALogThatCannotBeWrittenIsReportedForOtherPatients) {
    Start(kClinician);
    gbLogAllAccess = kTrue;
    RefuseLogFilings();
    Robot::Get().ExpectMsgBox("DG SECURITY LOG File Update failed! - The log is out of order.");
    TakeAlone("level,z");
    EXPECT_EQ(charts, std::vector<std::string>{"LEVEL,ZERO"});
}

TEST_F(Sensitive, WithoutTheNewRegistrationPackageNoCheckRuns) {
    Start(kClinician);
    // With the flag off, no check runs: even with every access logged, none is filed.
    gbPIMS53 = kFalse;
    gbLogAllAccess = kTrue;
    TakeAlone("evers");
    EXPECT_EQ(charts, std::vector<std::string>{"EVERS,EVE"});
    EXPECT_TRUE(Accesses("5").empty());
}

// The demo clinic: the clerk finds and chooses its sensitive patients, the
// user without a social security number is refused.
TEST_F(Sensitive, DemoClinicSelectsWithTheChecks) {
    StartDemo({"CLERK123", "CLERK!456"}, {"ZORVANE", "ZORMNPO", "ZORMNTN"});
    // The clerk's SSN is set, so the own-record rule finds a number to compare.
    gsUserSSN = "900000003";
    gbCheckOwnRecord = kTrue;
    TakeAlone("everhart", [](frmSensitivePatient &w) {
        ExpectWarning(w, true);
        Robot::Get().Click(w, "cmdOK");
    });
    // KETTLEWELL gets the warning without the confirmation box.
    TakeAlone("kettle", [](frmSensitivePatient &w) {
        ExpectWarning(w, false);
        Robot::Get().Click(w, "cmdOK");
    });
    InWindow([&](frmChoosePat &w) {
        // The " ? " search lists many rows; the first opens the third chart without a warning, and
        // the bulletins below stay at two.
        Search(w, " ? ");
        EXPECT_GT(w.lvChoosePat.ListItems().Count(), 1);
        Choose(w, 1);
    });
    ASSERT_EQ(charts.size(), 3u);
    EXPECT_EQ(charts[0], "EVERHART,CLEMENTINE");
    EXPECT_EQ(charts[1], "KETTLEWELL,FLORA L");
    EXPECT_EQ(Accesses("5").size(), 1u);
    EXPECT_EQ(Accesses("11").size(), 1u);
    EXPECT_EQ(Recorded("bulletin"), (std::vector<std::string>{Bulletin("5"), Bulletin("11")}));
    // The environment is reset before the second demo user starts.
    env.reset();

    StartDemo({"NOSSN123", "NOSSN!456"}, {"ZORVANE", "ZORMNPO", "ZORMNTN"});
    gsUserSSN.clear();
    Robot::Get().ExpectMsgBox("Your SSN is missing from the NEW PERSON file.");
    TakeAlone("everhart");
    // The user without an SSN is refused: the charts stay at three and one mail is sent.
    EXPECT_EQ(charts.size(), 3u);
    EXPECT_EQ(Recorded("mail").size(), 1u);
}

} // namespace startup_sensitive_test_cases
