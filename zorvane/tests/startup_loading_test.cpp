// Start-up loading against the stand-in: the package versions, the user's
// security keys and the flags of the sensitive-record check.
#include "startup_env.h"

#include "zorvane/startup/frmMessage.h"
#include "zorvane/common/programkeys.h"
#include "testenv.h"
#include "zorvane/startup/startup.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace startup_loading_test_cases {

using namespace zorvane;
using startup_env::Options;
using zor::robot::Robot;

// Drives the start-up loader against a server started by StartStandIn. Each test signs on a
// fixture user, connects goServer, then shows frmMessage modally. That run fills globals with the
// package versions, the user's keys and the sensitive-record flags. Connect has to come before
// RunLoader, because the loader reads through the open goServer connection. RunLoader sets
// gnLoaderMode before showing the window, because the mode decides which task runs. Results are
// read back through Version, HasKey, the global flags and the server's WEX GENLIST request counts,
// and several tests preset those globals so that a stale value shows up as a failure.
class StartupLoading : public startup_env::StartupTest {
protected:
    void Connect(const std::string &access, const std::string &verify) {
        SignOnAs(access, verify);
        int16_t ok = 0;
        goServer->Connect(ok);
        // A successful connect reports -1 in ok. This ASSERT ends only this helper, not the
        // calling test.
        ASSERT_EQ(ok, -1);
    }
    void RunLoader(int16_t mode = 0) {
        gnLoaderMode = mode;
        frmMessage w;
        // The modal Show returns once the window has closed itself, so the checks after RunLoader
        // see the finished load.
        w.Show(zor::vbModal);
        EXPECT_FALSE(w.IsLoaded()) << "the loading window closes itself";
    }
};

TEST_F(StartupLoading, VersionsAndFlagsOfTheRegistrationPackage) {
    struct Case {
        const char *pims;
        bool pims53;
    };
    // "5.30" and "6" count as passing and "5.2" does not, so the version is not matched as plain
    // text; an empty version also fails.
    const Case cases[] = {{"5.2", false}, {"5.3", true}, {"5.30", true}, {"6", true}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("PIMS ") + c.pims);
        // The flags are cleared before each case so that a pass in one case cannot carry over into
        // the next.
        gbPIMS53 = gbLogAllAccess = gbCheckOwnRecord = kFalse;
        Options o;
        o.pimsVersion = c.pims;
        StartStandIn(o);
        Connect("CLERK123", "CLERK!456");
        RunLoader();
        EXPECT_EQ(Version("Pharmacy"), "7.0");
        EXPECT_EQ(Version("Lab"), "5.2");
        EXPECT_EQ(Version("Immunization"), "8.5");
        EXPECT_EQ(Version("Referred Care"), "4.0");
        EXPECT_EQ(Version("Allergy Tracking"), "4.0") << "found by its prefix";
        EXPECT_EQ(Version("PIMS"), c.pims);
        EXPECT_EQ(gbPIMS53 == kTrue, c.pims53);
        // The parameters are read only for a registration package that passes.
        EXPECT_EQ(gbCheckOwnRecord == kTrue, c.pims53);
        EXPECT_EQ(gbLogAllAccess == kTrue, c.pims53);
        // A failing version expects 7 requests and a passing one 9; the 2 extra are the parameter
        // reads that happen only on a pass.
        EXPECT_EQ(standIn->requestCount("WEX GENLIST"), c.pims53 ? 6 + 2 + 1 : 6 + 1);
        int16_t done = 0;
        // Each case signs off, drops goServer and stops the server, so the next case starts a
        // fresh server with its own version.
        goServer->Disconnect(done);
        goServer.Reset();
        standIn->stop();
    }
}

TEST_F(StartupLoading, ParameterValuesOtherThanOneLeaveTheFlagsOff) {
    Options o;
    o.parameters = false;
    // The parameter entries are present but hold "0" and an empty value, never "1".
    o.moreGlobals = "^DG(43,1,0)=\"P\"\n^DG(43,1,12)=\"0\"\n^DG(43,1,9999999)=\"\"\n";
    StartStandIn(o);
    Connect("CLERK123", "CLERK!456");
    // Setting the flags on first shows that the loader clears them, rather than just leaving them
    // untouched.
    gbCheckOwnRecord = gbLogAllAccess = kTrue;
    RunLoader();
    EXPECT_EQ(gbPIMS53, kTrue);
    EXPECT_EQ(gbCheckOwnRecord, kFalse);
    EXPECT_EQ(gbLogAllAccess, kFalse);
}

TEST_F(StartupLoading, MissingParameterEntryLeavesTheFlagsOff) {
    Options o;
    o.parameters = false;
    // With parameters off and no extra globals, the parameter entry is absent altogether.
    StartStandIn(o);
    Connect("CLERK123", "CLERK!456");
    RunLoader();
    EXPECT_EQ(gbPIMS53, kTrue);
    EXPECT_EQ(gbCheckOwnRecord, kFalse);
    EXPECT_EQ(gbLogAllAccess, kFalse);
}

TEST_F(StartupLoading, MissingPackageReadsEmpty) {
    Options o;
    o.packages = false;
    // Only the pharmacy package is listed, so every other package reads empty. PIMS still reads
    // 5.3 and the keys still load.
    o.moreSite = "package \"OUTPATIENT PHARMACY\" prefix=ZPS version=7.0\n";
    StartStandIn(o);
    Connect("CLERK123", "CLERK!456");
    RunLoader();
    EXPECT_EQ(Version("Pharmacy"), "7.0");
    EXPECT_EQ(Version("Lab"), "");
    EXPECT_EQ(Version("Allergy Tracking"), "");
    EXPECT_EQ(Version("PIMS"), "5.3");
    EXPECT_TRUE(HasKey("ZORVANE"));
}

TEST_F(StartupLoading, PackageFileRefusedStopsTheVersionsButNotTheKeys) {
    Options o;
    o.packageFile = false;
    StartStandIn(o);
    Connect("CLERK123", "CLERK!456");
    gbPIMS53 = kFalse;
    // The box is expected before the load, because it appears during RunLoader; the same text is
    // left in gsLastError.
    Robot::Get().ExpectMsgBox("PACKAGE is not open!");
    RunLoader();
    int32_t count = -1;
    goPackageVersions->get_Count(count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(gbPIMS53, kFalse);
    EXPECT_EQ(gsLastError, "PACKAGE is not open!");
    EXPECT_TRUE(HasKey("ZORVANE"));
    // The mouse pointer is back to default even though the load stopped early.
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
}

TEST_F(StartupLoading, KeysOutsideTheProgramsNamespacesAreLeftOut) {
    StartStandIn();
    Connect("CLERK123", "CLERK!456");
    RunLoader();
    EXPECT_TRUE(HasKey("ZORVANE"));
    EXPECT_TRUE(HasKey("ZORMNPO"));
    EXPECT_TRUE(HasKey("ZORMNTN"));
    EXPECT_TRUE(HasKey("DG RECORD ACCESS"));
    EXPECT_FALSE(HasKey("PROVIDER"));
    EXPECT_FALSE(HasKey("XZORVANE")) << "the namespace is the key's beginning";
    int32_t count = 0;
    goUserKeys->get_Count(count);
    // Four keys fall in the program's namespaces; PROVIDER and XZORVANE are left out.
    EXPECT_EQ(count, 4);
    std::string value;
    goUserKeys->get_Value("ZORVANE", value);
    EXPECT_EQ(value, "1");
    EXPECT_EQ(gbProgrammer, kFalse);
    EXPECT_EQ(gsUserSSN, "900000003");
    // This non-programmer gets an empty access code, while the programmer at the end of
    // ProgrammerWithoutKeys gets "@".
    EXPECT_EQ(gsUserAccessCode, "");
}

// The key load asks for every key the program checks, the ones outside its
// namespaces by name, in the condition's own form.
TEST_F(StartupLoading, EveryKeyTheProgramChecksIsLoaded) {
    Options o;
    // GTKUKCR is named in the condition and GTKOTHER is not, so only the first should load.
    o.moreSite = "user 6 \"REFERRER,RITA\" access=REFR1234 verify=REFR!5678 ssn=900000010 divisions=1 "
                 "keys=\"ZORVANE;GTKUKCR;GTKOTHER;DG SENSITIVITY\"\n";
    StartStandIn(o);
    zorvane::testenv::ProcedureTap tap;
    // The tap records each WEX GENLIST request while still passing it on to the server's own
    // procedure.
    tap.Tap(*standIn, "WEX GENLIST", standIn->procedure("WEX GENLIST"), {});
    Connect("REFR1234", "REFR!5678");
    RunLoader();
    EXPECT_TRUE(HasKey("ZORVANE"));
    EXPECT_TRUE(HasKey("GTKUKCR"));
    EXPECT_TRUE(HasKey("DG SENSITIVITY"));
    EXPECT_FALSE(HasKey("GTKOTHER"));
    std::string condition;
    for (const std::string &request : tap.Requests("WEX GENLIST"))
        if (request.rfind("WEX GENLIST^NEW PERSON^", 0) == 0) condition = request.substr(request.rfind('^') + 1);
    EXPECT_EQ(condition, "51!.01 .PM. 1\"ZOR\".E OR 51!.01 .PM. 1\"DG SE\".E OR 51!.01 .PM. 1\"DG REC\".E OR "
                         "51!.01 .PM. 1\"XZORMNPOXXX\".E OR 51!.01 .PM. 1\"GTKUKCR\".E");
    // The request the loader sent matches KeyLoadCondition exactly.
    EXPECT_EQ(condition, KeyLoadCondition());
    // Each key the program checks begins with one of the condition's texts.
    std::vector<std::string> clauses;
    // Splits on " OR ". For "a OR b": at is 1, giving "a", and from becomes 5; the next find
    // fails, and substr(5, npos) gives "b".
    for (size_t from = 0;;) {
        const size_t at = condition.find(" OR ", from);
        clauses.push_back(condition.substr(from, at == std::string::npos ? at : at - from));
        if (at == std::string::npos) break;
        from = at + 4;
    }
    for (const std::string &key : ProgramKeys()) {
        bool covered = false;
        for (const std::string &clause : clauses) {
            const size_t open = clause.find('"');
            // Takes the text between the clause's first two quotes; for 51!.01 .PM. 1"ZOR".E that
            // is ZOR, which ZORVANE begins with.
            const std::string text = clause.substr(open + 1, clause.find('"', open + 1) - open - 1);
            // With no quote, open + 1 wraps to 0 and text is meaningless, but the open check keeps
            // such a clause from counting.
            if (open != std::string::npos && key.rfind(text, 0) == 0) covered = true;
        }
        EXPECT_TRUE(covered) << key;
    }
}

TEST_F(StartupLoading, ProgrammerWithoutKeys) {
    StartStandIn();
    Connect("PROG1234", "PROG!5678");
    RunLoader();
    int32_t count = -1;
    goUserKeys->get_Count(count);
    EXPECT_EQ(count, 0);
    // A programmer's access code reads "@", and gbProgrammer is set even though no keys load.
    EXPECT_EQ(gsUserAccessCode, "@");
    EXPECT_EQ(gbProgrammer, kTrue);
}

TEST_F(StartupLoading, KeysOfAnEarlierUserAreEmptiedFirst) {
    StartStandIn();
    Connect("CLIN1234", "CLIN!5678");
    RunLoader();
    EXPECT_TRUE(HasKey("ZORSUI"));
    EXPECT_TRUE(HasKey("DG SECURITY OFFICER"));
    int16_t done = 0;
    goServer->Disconnect(done);
    goServer.Reset();
    // The second user holds only the program key, so any ZORSUI still present would have come from
    // the first user's list.
    Connect("ONLY1234", "ONLY!5678");
    RunLoader();
    EXPECT_TRUE(HasKey("ZORVANE"));
    EXPECT_FALSE(HasKey("ZORSUI"));
}

TEST_F(StartupLoading, ChartModeRunsTheChartTaskNotTheStartUpTask) {
    StartStandIn();
    Connect("CLERK123", "CLERK!456");
    int calls = 0;
    // The hook is swapped for a counter, and it is put back to nullptr before any later check.
    ChartDataLoader() = [&] { ++calls; };
    const int before = standIn->requestCount("WEX GENLIST");
    RunLoader(1);
    ChartDataLoader() = nullptr;
    EXPECT_EQ(calls, 1);
    // Mode 1 runs only the chart task, so no version or key lists are requested.
    EXPECT_EQ(standIn->requestCount("WEX GENLIST"), before) << "no versions or keys were read";
    // Any other mode has no task.
    RunLoader(7);
    EXPECT_EQ(calls, 1);
}

} // namespace startup_loading_test_cases
