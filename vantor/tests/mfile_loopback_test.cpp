// Record sets end to end: made by CreateFileObject of the real Server, over a
// real connection to the stand-in server with a small clinic of its own.

#include "platform/com/com.h"
#include "platform/registry/registry.h"
#include "varnix/server/server.h"
#include "vantor/imfile.h"
#include "vantor/iserver.h"
#include "vantor/testsupport.h"
#include "vantor/tests/recordset_support.h"

#include <gtest/gtest.h>

using namespace vantor;
using namespace vantor::recordset_support;

namespace {

const char *kDictionary = R"(
file 2 "VA PATIENT" ^DPT( patient
field .01 "NAME" 0;1 F required len=3-30
field .02 "SEX" 0;2 S codes="M:MALE;F:FEMALE;"
field .03 "DATE OF BIRTH" 0;3 D
field .104 "PROVIDER" .1;4 P200
field .2 "CHART PREFIX" CH;E1,5 F
field 1 "ALIAS" 1;0 M2.01
field 10 "REMARKS" 10;0 W
xref B .01

subfile 2.01 "ALIAS" 2 1 patient
field .01 "ALIAS" 0;1 F required
field .02 "ALIAS SSN" 0;2 F
field 1 "PHONE" 1;0 M2.011
xref B .01

subfile 2.011 "PHONE" 2.01 1 patient
field .01 "NUMBER" 0;1 F required

file 200 "NEW PERSON" ^VA(200,
field .01 "NAME" 0;1 F required len=3-35
xref B .01
)";

// Three patients (45, 46, 47) and two providers, with the B entries ordering the patients DOE,
// POE, ROE. The node value ^^^1 puts 1 in the fourth piece of node .1, where .104 is stored, so
// patient 45 points at provider 1. Patient 45 also has two aliases (the first with two phones) and
// two REMARKS lines.
const char *kGlobals = R"(
^VA(200,1,0)="PROVIDER,ONE"
^VA(200,2,0)="PROVIDER,TWO"
^DPT(45,0)="DOE,JANE^F^2650412"
^DPT(45,.1)="^^^1"
^DPT(45,"CH")="AB123XYZ"
^DPT(45,1,0)="^2.01^2^2"
^DPT(45,1,1,0)="SMITH,JANE^900111111"
^DPT(45,1,2,0)="JONES,JANE"
^DPT(45,1,1,1,0)="^2.011^2^2"
^DPT(45,1,1,1,1,0)="555-0101"
^DPT(45,1,1,1,2,0)="555-0102"
^DPT(45,10,0)="^^2^2"
^DPT(45,10,1,0)="First line"
^DPT(45,10,2,0)="Second line"
^DPT(46,0)="ROE,RICHARD^M^2500101"
^DPT(46,.1)="^^^2"
^DPT(47,0)="POE,EDGAR^M^2090119"
^DPT("B","DOE,JANE",45)=""
^DPT("B","ROE,RICHARD",46)=""
^DPT("B","POE,EDGAR",47)=""
^DPT(45,1,"B","SMITH,JANE",1)=""
^DPT(45,1,"B","JONES,JANE",2)=""
^VA(200,"B","PROVIDER,ONE",1)=""
^VA(200,"B","PROVIDER,TWO",2)=""
)";

// One division and one user, whose access and verify codes are the ones SetUp sends.
const char *kSite = "division 81 \"NORTHSIDE CLINIC\" station=181\n"
                    "user 812 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 "
                    "divisions=81 keys=\"ZORVANE\"\n";

class RecordSetLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts without a connection record or server list.
        zor::registry::DeleteKey(zor::registry::Hive::CurrentUser, "Software");
        testsupport::SetReplyWait(0);
        testsupport::SetPumpUntilIdle(true);
        varnix::ServerOptions options;
        options.logToStderr = false;
        options.dictionaryText = kDictionary;
        // Derived fixtures fill extraGlobals before calling this SetUp, because it is read only
        // here.
        options.globalsText = kGlobals + extraGlobals;
        options.siteText = kSite;
        standIn = std::make_unique<varnix::Server>(options);
        std::string error;
        ASSERT_TRUE(standIn->start(&error)) << error;

        // The library is found and registered so that CreateObjectAs can build a Server from its
        // ProgID.
        const std::string library = zor::com::FindLibrary("vantor");
        ASSERT_FALSE(library.empty());
        ASSERT_EQ(zor::com::RegisterLibrary(library, &error), zor::com::kOk) << error;
        server = zor::com::CreateObjectAs<IServer>("Vantor.Server.1", &error);
        ASSERT_TRUE(server) << error;
        server->put_AutoConnect(0);
        server->put_Server("127.0.0.1");
        server->put_ServerPort(standIn->port());
        server->put_AccessCode("CLIN1234");
        server->put_VerifyCode("CLIN!5678");
        int16_t ok = 0;
        // Connect reports success through ok as -1, so every test starts connected.
        server->Connect(ok);
        ASSERT_EQ(ok, -1);
    }
    void TearDown() override {
        if (server) {
            int16_t ok = 0;
            server->Disconnect(ok);
        }
        server.reset();
        if (standIn) standIn->stop();
        testsupport::ResetWaits();
    }

    // CreateFileObject hands back a generic object, and querying it for IMFile gives the interface
    // that Rs wraps. Failures go through EXPECT, so the calling test keeps running.
    Rs NewRecordSet() {
        std::shared_ptr<zor::com::Object> object;
        EXPECT_EQ(server->CreateFileObject(object), zor::com::kOk);
        auto file = zor::com::QueryInterface<IMFile>(object);
        EXPECT_TRUE(file);
        return Rs{file};
    }
    // A patient record set with the usual fields, not yet opened.
    Rs Patients() {
        Rs rs = NewRecordSet();
        rs->put_File("VA PATIENT");
        rs->put_Field("NAME", ".01");
        rs->put_Field("SEX", ".02");
        rs->put_Field("DOB", ".03");
        rs->put_Field("PROVIDER", ".104");
        rs->put_Field("PREFIX", ".2");
        rs->put_Field("ALIAS", "1!.01");
        rs->put_Field("REMARKS", "10");
        return rs;
    }
    // Opens the patient fields on one entry number.
    Rs ByIen(const std::string &ien) {
        Rs rs = Patients();
        rs->put_IEN(ien);
        EXPECT_TRUE(rs.Open()) << rs.Error();
        return rs;
    }

    // Appended to kGlobals in SetUp; it stays empty for the plain fixture.
    std::string extraGlobals;
    std::unique_ptr<varnix::Server> standIn;
    std::shared_ptr<IServer> server;
};

} // namespace

// Before any Open, Max is 25, the empty set is at both ends, and Close succeeds. A second set made
// from the same server closes on its own too.
TEST_F(RecordSetLoopback, MadeByCreateFileObjectWithDefaults) {
    Rs a = NewRecordSet();
    Rs b = NewRecordSet();
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(a.Int(&IMFile::get_Max), 25);
    EXPECT_TRUE(a.Bof());
    EXPECT_TRUE(a.Eof());
    EXPECT_FALSE(a.IsMore());
    EXPECT_TRUE(a.Close());
    EXPECT_TRUE(b.Close());
}

TEST_F(RecordSetLoopback, ReadsEveryKindOfField) {
    Rs rs = Patients();
    rs->put_XRef("B");
    ASSERT_TRUE(rs.Open()) << rs.Error();
    EXPECT_EQ(rs.Count(), 3);
    EXPECT_FALSE(rs.IsMore());
    // The "B" walk: DOE, POE, ROE.
    EXPECT_EQ(rs.Value("IEN"), "45");
    EXPECT_EQ(rs.Value("NAME"), "DOE,JANE");
    // The -P suffix reads the stored value: SEX's code F and DOB's 2650412. PROVIDER reads the
    // pointed-to name, and PROVIDER-P reads the pointer 1.
    EXPECT_EQ(rs.Value("SEX-P"), "F");
    EXPECT_EQ(rs.Value("DOB-P"), "2650412");
    EXPECT_EQ(rs.Value("PROVIDER"), "PROVIDER,ONE");
    EXPECT_EQ(rs.Value("PROVIDER-P"), "1");
    EXPECT_EQ(rs.Value("PREFIX"), "AB123");
    EXPECT_EQ(rs.Iens("ALIAS"), "45,1^45,2");
    EXPECT_EQ(rs.Value("ALIAS", "45,2"), "JONES,JANE");
    // A word-processing field counts as one value per record, with its lines joined by CR LF.
    EXPECT_EQ(rs.ValueCount("REMARKS"), 1);
    const std::string key = rs.Keys("REMARKS");
    // FieldSet returns how many entries it found, which are then read by 1-based index through
    // FieldSetVal and FieldSetIENs.
    ASSERT_EQ(rs.FieldSet("REMARKS"), 1);
    EXPECT_EQ(rs.FieldSetVal(1), "First line\r\nSecond line");
    EXPECT_EQ(rs.Value("REMARKS", rs.FieldSetIENs(1)), "First line\r\nSecond line");
    rs->MoveNext();
    EXPECT_EQ(rs.Value("NAME"), "POE,EDGAR");
    // POE has no .1 node, so PROVIDER reads empty.
    EXPECT_EQ(rs.Value("PROVIDER"), "");
    EXPECT_EQ(rs.ValueCount("ALIAS"), 0);
    // Starting from POE, who is male, the first Seek matches the current record, and the second
    // moves past it to ROE.
    EXPECT_TRUE(rs.Seek("SEX-P", "M"));
    EXPECT_EQ(rs.Value("NAME"), "POE,EDGAR");
    EXPECT_TRUE(rs.Seek("SEX-P", "M"));
    EXPECT_EQ(rs.Value("NAME"), "ROE,RICHARD");
    EXPECT_TRUE(rs.Close());
}

TEST_F(RecordSetLoopback, NestedMultiplesAndFieldsOfOtherFiles) {
    Rs rs = NewRecordSet();
    rs->put_File("VA PATIENT");
    rs->put_Field("NAME", ".01");
    // Two ! steps reach PHONE inside ALIAS, so its entry strings have three pieces.
    rs->put_Field("PHONE", "1!1!.01");
    // Follows pointer .104 into file 200 and reads that file's .01, which Def shows as
    // .104->F200->.01.
    rs->put_Field("PROVIDER NAME", "F200:.104:.01");
    rs->put_IEN("45");
    ASSERT_TRUE(rs.Open()) << rs.Error();
    EXPECT_EQ(rs.Def("PROVIDER NAME").substr(0, 16), ".104->F200->.01^");
    EXPECT_EQ(rs.Value("PROVIDER NAME"), "PROVIDER,ONE");
    EXPECT_EQ(rs.Iens("PHONE"), "45,1,1^45,1,2");
    EXPECT_EQ(rs.Value("PHONE", "45,1,2"), "555-0102");
    // Fields of other files are read only.
    rs->Edit();
    rs.Put("PROVIDER NAME", "", "X");
    EXPECT_EQ(rs.Error(), "PROVIDER NAME Is A READ ONLY Field. It's Value Can't Be Set!");
    // A new entry of the inner multiple, then the outer entry removed.
    rs.Put("PHONE", "45,1,+1", "555-0199");
    rs->Update();
    ASSERT_EQ(rs.Error(), "");
    // The filed line joins the held ones, giving three PHONE values.
    EXPECT_EQ(rs.ValueCount("PHONE"), 3);
    rs.Close();
    // A fresh set reads the server's copy, which shows the entry was filed as 45,1,3.
    Rs back = NewRecordSet();
    back->put_File("VA PATIENT");
    back->put_Field("PHONE", "1!1!.01");
    back->put_IEN("45");
    ASSERT_TRUE(back.Open()) << back.Error();
    EXPECT_EQ(back.Iens("PHONE"), "45,1,1^45,1,2^45,1,3");
    EXPECT_EQ(back.Value("PHONE", "45,1,3"), "555-0199");
    // Deleting PHONE 45,1,1 leaves the other two entries.
    back->DeleteNode("PHONE", "45,1,1");
    back->Update();
    ASSERT_EQ(back.Error(), "");
    EXPECT_EQ(back.Iens("PHONE"), "45,1,2^45,1,3");
}

TEST_F(RecordSetLoopback, WalkLimitsAndServerErrors) {
    Rs rs = Patients();
    rs->put_XRef("B");
    // Start P and Finish P~ bound the B walk. Since ~ sorts after every letter, only names
    // beginning with P fall inside, which leaves POE alone.
    rs->put_Start("P");
    rs->put_Finish("P~");
    ASSERT_TRUE(rs.Open()) << rs.Error();
    EXPECT_EQ(rs.Count(), 1);
    EXPECT_EQ(rs.Value("NAME"), "POE,EDGAR");
    rs.Close();

    // An entry that does not exist opens with no records rather than failing.
    Rs missing = ByIen("999");
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_TRUE(missing.Eof());

    Rs bad = NewRecordSet();
    bad->put_File("NO SUCH FILE");
    bad->put_Field("NAME", ".01");
    // An unknown file fails to open and leaves an error.
    EXPECT_FALSE(bad.Open());
    EXPECT_NE(bad.Error(), "");
}

class RecordSetPaging : public RecordSetLoopback, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        for (int i = 1; i <= GetParam(); ++i) {
            char line[80];
            // %02d keeps the B order numeric, so PAGE,09 sorts before PAGE,10.
            std::snprintf(line, sizeof line, "^DPT(%d,0)=\"PAGE,%02d^F\"\n", 100 + i, i);
            extraGlobals += line;
            std::snprintf(line, sizeof line, "^DPT(\"B\",\"PAGE,%02d\",%d)=\"\"\n", i, 100 + i);
            extraGlobals += line;
        }
        extraGlobals = "\n" + extraGlobals;
        RecordSetLoopback::SetUp();
    }
};

TEST_P(RecordSetPaging, PagesOfTwentyFive) {
    const int total = GetParam();
    Rs rs = NewRecordSet();
    // The file is given by its number, 2, rather than by name.
    rs->put_File("2");
    rs->put_Field("NAME", ".01");
    rs->put_XRef("B");
    rs->put_Start("PAGE,");
    rs->put_Finish("PAGE,~");
    ASSERT_TRUE(rs.Open()) << rs.Error();
    // A page holds at most 25, the default Max, so 24 and 25 arrive in one page and 26 in two.
    EXPECT_EQ(rs.Count(), std::min(total, 25));
    EXPECT_EQ(rs.IsMore(), total > 25);
    int pages = 1;
    while (rs.IsMore()) {
        ASSERT_TRUE(rs.More()) << rs.Error();
        ++pages;
        // After More, the current record is the first of the new page: the 26th, PAGE,26.
        EXPECT_EQ(rs.Current(), 26);
        EXPECT_EQ(rs.Value("NAME"), "PAGE,26");
    }
    EXPECT_EQ(pages, total > 25 ? 2 : 1);
    EXPECT_EQ(rs.Count(), total);
    std::vector<std::string> names;
    for (rs->MoveFirst(); !rs.Eof(); rs->MoveNext()) names.push_back(rs.Value("NAME"));
    ASSERT_EQ(static_cast<int>(names.size()), total);
    // total has two digits in every case, so its text matches the %02d name.
    EXPECT_EQ(names.back(), "PAGE," + std::to_string(total));
    // With everything read, More has nothing to fetch and returns false.
    EXPECT_FALSE(rs.More());
    rs.Close();
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordSetPaging, ::testing::Values(24, 25, 26));

// Ten patients "BATCH,01" to "BATCH,10" (entries 101 to 110), read three at a
// time: batches of 3, 3, 3 and 1. The server keeps a walk's place with the
// connection, so a batch asked for on a new one must not start it over.
class RecordSetBatchesAfterCut : public RecordSetLoopback {
protected:
    // Ten patients as entries 101 to 110, placed ahead of the base SetUp.
    void SetUp() override {
        extraGlobals = "\n";
        for (int i = 1; i <= 10; ++i)
            extraGlobals += Patient(100 + i, Name(i));
        RecordSetLoopback::SetUp();
    }
    static std::string Name(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "BATCH,%02d", i);
        return name;
    }
    static std::string Patient(int ien, const std::string &name) {
        const std::string n = std::to_string(ien);
        // Builds one record node holding the name and sex F, plus its B cross-reference entry.
        return "^DPT(" + n + ",0)=\"" + name + "^F\"\n^DPT(\"B\",\"" + name + "\"," + n +
               ")=\"\"\n";
    }
    // Max 3 with the BATCH, bounds gives four batches: 3 from Open, then 3, 3 and 1 from More.
    Rs Batches() {
        Rs rs = NewRecordSet();
        rs->put_File("VA PATIENT");
        rs->put_Field("NAME", ".01");
        rs->put_XRef("B");
        rs->put_Start("BATCH,");
        rs->put_Finish("BATCH,~");
        rs->put_Max(3);
        return rs;
    }
    // Walks from the first record to Eof, listing "IEN NAME" rows so order and duplicates can be
    // compared.
    static std::vector<std::string> Listed(Rs &rs) {
        std::vector<std::string> rows;
        for (rs->MoveFirst(); !rs.Eof(); rs->MoveNext())
            rows.push_back(rs.Value("IEN") + " " + rs.Value("NAME"));
        return rows;
    }
    // Builds the matching rows from patient numbers; for example, 4 gives "104 BATCH,04".
    static std::vector<std::string> Expected(std::vector<int> numbers) {
        std::vector<std::string> rows;
        for (int i : numbers)
            rows.push_back(std::to_string(100 + i) + " " + Name(i));
        return rows;
    }
};

TEST_F(RecordSetBatchesAfterCut, EveryRecordOnceInOrder) {
    struct Case {
        const char *name;
        int cutAt;      // the GetMore (from 1) whose request is cut
        bool ranFirst;  // the server ran it before the cut
        bool elsewhere; // the cut lands on another set's open just before it
    };
    // Where a case gives only three values, elsewhere is left false.
    const Case cases[] = {
        {"the second batch's reply lost", 1, true},
        {"the second batch's request lost before it ran", 1, false},
        {"the third batch's reply lost", 2, true},
        {"the last batch's reply lost", 3, true},
        {"the last batch's request lost before it ran", 3, false},
        {"another set's reply lost between two batches", 2, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rs rs = Batches();
        ASSERT_TRUE(rs.Open()) << rs.Error();
        EXPECT_EQ(rs.Count(), 3);
        // Three calls to More follow Open, and more counts them from 1 to match cutAt.
        for (int more = 1; more <= 3; ++more) {
            ASSERT_TRUE(rs.IsMore()) << "before batch " << more + 1;
            if (more == c.cutAt && c.elsewhere) {
                // Arms the cut on the entry read of another set's open rather than on this set's
                // list request, so this walk's next batch must still follow on.
                standIn->dropRequestNamed("WEX GETDE", c.ranFirst);
                Rs other = ByIen("45");
                EXPECT_EQ(other.Value("NAME"), "DOE,JANE");
                other.Close();
            } else if (more == c.cutAt) {
                standIn->dropRequestNamed("WEX GENLIST", c.ranFirst);
            }
            // Each batch succeeds despite the cut, and the current record is the first of the new
            // batch: 4, 7, then 10.
            ASSERT_TRUE(rs.More()) << rs.Error();
            EXPECT_FALSE(standIn->dropPending());
            EXPECT_EQ(rs.Current(), 3 * more + 1);
        }
        EXPECT_FALSE(rs.IsMore());
        // Every patient appears exactly once and in B order, whatever was cut.
        EXPECT_EQ(Listed(rs), Expected({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_FALSE(rs.More());
        rs.Close();
    }
}

// A patient filed meanwhile: after the records held, the list read again
// takes it in; before them, the set cannot tell where it stood and keeps
// what it has, saying it got nothing.
TEST_F(RecordSetBatchesAfterCut, ListChangedWhileCut) {
    struct Case {
        const char *added;
        std::vector<std::string> listed;
        bool more; // GetMore succeeds
    };
    // BATCH,99 sorts after all ten held records, and BATCH,00 sorts before all of them.
    const Case cases[] = {
        {"BATCH,99", Expected({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), true},
        {"BATCH,00", Expected({1, 2, 3}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.added);
        Rs rs = Batches();
        ASSERT_TRUE(rs.Open()) << rs.Error();
        // A second set, opened on 45, files the new patient by AddNew while the batch walk sits
        // between pages.
        Rs add = ByIen("45");
        add->AddNew();
        add.Put("NAME", "", c.added);
        add->Update();
        ASSERT_EQ(add.Error(), "");
        const std::string ien = add.Value("IEN");
        add.Close();

        // The next list request is cut after the server ran it.
        standIn->dropRequestNamed("WEX GENLIST", true);
        EXPECT_EQ(rs.More(), c.more);
        EXPECT_FALSE(standIn->dropPending());
        if (c.more) {
            // Reads the rest of the list, which ends with the added patient after BATCH,10.
            while (rs.IsMore())
                ASSERT_TRUE(rs.More()) << rs.Error();
            std::vector<std::string> listed = c.listed;
            listed.push_back(ien + " " + c.added);
            EXPECT_EQ(Listed(rs), listed);
        } else {
            // More fails with this error, and the three held records stay.
            EXPECT_EQ(rs.Error(), "No Value Data Returned From Server!");
            EXPECT_FALSE(rs.IsMore());
            EXPECT_EQ(Listed(rs), c.listed);
        }
        rs.Close();
        // The list as it stands now, for the next case.
        Rs gone = ByIen(ien);
        gone->Delete();
        gone->Update();
        EXPECT_EQ(gone.Error(), "");
        gone.Close();
    }
}

TEST_F(RecordSetLoopback, AddEditAndReadBack) {
    Rs rs = Patients();
    rs->put_IEN("46");
    ASSERT_TRUE(rs.Open()) << rs.Error();
    // AddNew into a set opened on 46 appends the new patient as record 2, under a number the
    // server picked.
    rs->AddNew();
    rs.Put("NAME", "", "NEW,PATIENT");
    rs.Put("SEX", "", "F");
    rs->Update();
    ASSERT_EQ(rs.Error(), "");
    EXPECT_EQ(rs.Count(), 2);
    EXPECT_EQ(rs.Current(), 2);
    const std::string ien = rs.Value("IEN");
    ASSERT_FALSE(ien.empty());
    EXPECT_NE(ien, "46");
    EXPECT_EQ(rs.Value("NAME"), "NEW,PATIENT");

    rs->Edit();
    rs.Put("DOB", "", "2700101");
    // +1 under the new record's number asks for its first ALIAS entry.
    rs.Put("ALIAS", ien + ",+1", "OTHER,NAME");
    // The lines of one text share the record's entry number.
    rs.Put("REMARKS", ien, "line one");
    rs.Put("REMARKS", ien, "line two");
    rs->Update();
    ASSERT_EQ(rs.Error(), "");
    rs.Close();

    // A fresh set opened on the new number, so every value below comes from the server.
    Rs back = ByIen(ien);
    EXPECT_EQ(back.Value("NAME"), "NEW,PATIENT");
    EXPECT_EQ(back.Value("SEX-P"), "F");
    EXPECT_EQ(back.Value("DOB-P"), "2700101");
    EXPECT_EQ(back.Value("ALIAS", ien + ",1"), "OTHER,NAME");
    ASSERT_EQ(back.FieldSet("REMARKS"), 1);
    EXPECT_EQ(back.FieldSetVal(1), "line one\r\nline two");

    // "@" removes a value on the server.
    back->Edit();
    back.Put("DOB", "", "@");
    back->Update();
    ASSERT_EQ(back.Error(), "");
    // The set keeps @ itself; only a fresh read shows the value gone.
    EXPECT_EQ(back.Value("DOB"), "@");
    back.Close();
    EXPECT_EQ(ByIen(ien).Value("DOB"), "");
}

TEST_F(RecordSetLoopback, CreateNewGivesTheEntryNumberAskedFor) {
    Rs rs = Patients();
    // 4321 does not exist yet, so the set opens empty, and CreateNew then files a patient under
    // that very number.
    rs->put_IEN("4321");
    ASSERT_TRUE(rs.Open()) << rs.Error();
    EXPECT_EQ(rs.Count(), 0);
    rs->CreateNew("4321");
    rs.Put("NAME", "", "CREATED,ONE");
    rs->Update();
    ASSERT_EQ(rs.Error(), "");
    EXPECT_EQ(rs.Value("IEN"), "4321");
    rs.Close();
    EXPECT_EQ(ByIen("4321").Value("NAME"), "CREATED,ONE");
}

TEST_F(RecordSetLoopback, FailedFilingReportsTheServersText) {
    Rs rs = ByIen("45");
    rs->Edit();
    // Q is not among SEX's codes M and F, so the server refuses it, and both the held value and
    // the server's stay F.
    rs.Put("SEX", "", "Q");
    rs->Update();
    EXPECT_NE(rs.Error(), "");
    EXPECT_EQ(rs.Value("SEX-P"), "F");
    rs.Close();
    EXPECT_EQ(ByIen("45").Value("SEX-P"), "F");
}

TEST_F(RecordSetLoopback, DeleteRecordAndNodes) {
    Rs rs = ByIen("45");
    // Deleting ALIAS 45,1 leaves 45,2, both in the set and on the server.
    rs->DeleteNode("ALIAS", "45,1");
    rs->Update();
    ASSERT_EQ(rs.Error(), "");
    EXPECT_EQ(rs.Iens("ALIAS"), "45,2");
    rs.Close();
    EXPECT_EQ(ByIen("45").Iens("ALIAS"), "45,2");

    Rs all = Patients();
    all->put_XRef("B");
    ASSERT_TRUE(all.Open());
    ASSERT_EQ(all.Count(), 3);
    all->MoveNext(); // POE
    all->Delete();
    all->Update();
    ASSERT_EQ(all.Error(), "");
    EXPECT_EQ(all.Count(), 2);
    // Current stays 2 and now holds ROE, with its own provider, PROVIDER,TWO.
    EXPECT_EQ(all.Current(), 2);
    EXPECT_EQ(all.Value("NAME"), "ROE,RICHARD");
    EXPECT_EQ(all.Value("PROVIDER"), "PROVIDER,TWO");
    all.Close();
    // Entry 47 no longer exists, so opening on it gives no records.
    EXPECT_EQ(ByIen("47").Count(), 0);
}

TEST_F(RecordSetLoopback, LostConnectionFilesNothingAndSaysSo) {
    Rs rs = ByIen("45");
    int16_t ok = 0;
    // After Disconnect, the filing, the deletion and More all fail, and the set keeps its one
    // record.
    server->Disconnect(ok);
    rs->Edit();
    rs.Put("NAME", "", "CHANGED,NAME");
    rs->Update();
    EXPECT_EQ(rs.Error(), "No reply from the server");
    rs->Delete();
    rs->Update();
    EXPECT_EQ(rs.Error(), "No reply from the server");
    EXPECT_EQ(rs.Count(), 1);
    EXPECT_FALSE(rs.More());
}

TEST_F(RecordSetLoopback, RepliesOfAnotherFormAreFailures) {
    const std::string RS = "\x1e", LS = "\xaf";
    // The stand-in answers the filing with what each case says.
    std::string filingReply;
    // filingReply is captured by reference, so each case only changes the string and the same
    // procedure answers with it.
    standIn->registerProcedure(
        "WEX FILER", [&](varnix::Session &, const varnix::Request &) { return filingReply; });
    // Only a status followed by exactly one entry number is taken as filed; every other form here
    // is refused.
    struct Case {
        std::string reply;
        bool filed;
    } cases[] = {
        {"OK", false},
        {"1", false},
        {"1" + RS, false},
        {"1" + RS + RS, false},         // an empty entry number
        {"1" + RS + "NEW" + RS, false}, // no number
        {"1" + RS + "0" + RS, false},
        {"1" + RS + "-48" + RS, false},
        {"1" + RS + "4.50" + RS, false},
        {"1" + RS + "48" + LS + "49" + RS, false}, // two results for one item
        {RS + "48" + RS, false},                   // no status
        {"1" + RS + "48" + RS, true},
        {"OK" + RS + "49,1" + RS, true}, // any status but "-1" is success
        {"1" + RS + ".5" + RS, true},
    };
    for (const Case &c : cases) {
        Rs rs = ByIen("46");
        filingReply = c.reply;
        rs->AddNew();
        rs.Put("NAME", "", "NEW,PATIENT");
        rs->Update();
        if (c.filed) {
            EXPECT_EQ(rs.Error(), "") << c.reply;
            EXPECT_EQ(rs.Count(), 2) << c.reply;
            // Takes the two characters after the first RS: 48 from the first filed case, 49 from
            // 49,1, and .5 from the last.
            EXPECT_EQ(rs.Value("IEN"), c.reply.substr(c.reply.find(RS) + 1, 2)) << c.reply;
        } else {
            // A refused reply leaves the set as it was opened: one record, entry 46.
            EXPECT_EQ(rs.Error(), "The server's reply to the filing could not be read.") << c.reply;
            EXPECT_EQ(rs.Count(), 1) << c.reply;
            EXPECT_EQ(rs.Value("IEN"), "46") << c.reply;
        }
        rs.Close();
    }
    // An edit needs its result items too; a deletion its status record.
    filingReply = "OK";
    Rs rs = ByIen("46");
    rs->Edit();
    rs.Put("NAME", "", "CHANGED,NAME");
    rs->Update();
    EXPECT_EQ(rs.Error(), "The server's reply to the filing could not be read.");
    // The refused edit leaves NAME as it was read.
    EXPECT_EQ(rs.Value("NAME"), "ROE,RICHARD");
    rs->Delete();
    rs->Update();
    EXPECT_EQ(rs.Error(), "The server's reply to the filing could not be read.");
    EXPECT_EQ(rs.Count(), 1);
    rs.Close();

    // A list reply without the list's head opens nothing.
    for (const std::string reply : {"<html>", "<html>1^0", "x^0", "3", "^0"}) {
        // Replaces the list procedure for the rest of the test. None of these replies has a number
        // before a caret, so Open fails and holds no records.
        standIn->registerProcedure(
            "WEX GENLIST", [reply](varnix::Session &, const varnix::Request &) { return reply; });
        Rs list = Patients();
        list->put_XRef("B");
        EXPECT_FALSE(list.Open()) << reply;
        EXPECT_EQ(list.Error(), "The server's reply to the record list could not be read.")
            << reply;
        EXPECT_EQ(list.Count(), 0);
        list.Close();
    }
}

TEST_F(RecordSetLoopback, ListHeadCountingMoreRecordsThanItHoldsIsRefused) {
    // The stand-in's own walk, with the count of its reply's head replaced.
    const varnix::Procedure walk = standIn->procedure("WEX GENLIST");
    ASSERT_TRUE(walk);
    std::string count; // empty keeps the walk's own
    // Wraps the real walk and swaps the head count: with count 4, a reply starting 3^ starts 4^
    // instead, and the rest is unchanged.
    standIn->registerProcedure("WEX GENLIST", [&](varnix::Session &s, const varnix::Request &r) {
        std::string reply = walk(s, r);
        if (!count.empty()) reply = count + reply.substr(reply.find('^'));
        return reply;
    });
    // The walk holds three patients. Counts past 32 bits too: nothing is
    // counted out one by one.
    for (const std::string claim : {"4", "10000000", "2147483647", "2147483648", "4294967299",
                                    "99999999999999999999"}) {
        count = claim;
        Rs rs = Patients();
        rs->put_XRef("B");
        // Any count above the three records held fails the open, and the set stays closed and
        // empty.
        EXPECT_FALSE(rs.Open()) << claim;
        EXPECT_EQ(rs.Error(), "The server's reply to the record list could not be read.") << claim;
        EXPECT_EQ(rs.Count(), 0) << claim;
        EXPECT_FALSE(rs.IsOpen()) << claim;
        EXPECT_EQ(rs.Value("NAME"), "") << claim;
    }
    // A head that counts what it holds, or fewer, reads that many.
    for (const std::string claim : {"3", "2"}) {
        count = claim;
        Rs rs = Patients();
        rs->put_XRef("B");
        ASSERT_TRUE(rs.Open()) << claim << ": " << rs.Error();
        // A lower count reads only that many, from the start; with 2 that is DOE and POE.
        EXPECT_EQ(rs.Count(), std::stoi(claim));
        EXPECT_EQ(rs.Value("NAME"), "DOE,JANE");
        rs.Close();
    }
    // A further page that overstates its count adds nothing to the first.
    count.clear();
    Rs rs = Patients();
    rs->put_XRef("B");
    // Max 2 splits the three patients into a first page of two and a last page of one.
    rs->put_Max(2);
    ASSERT_TRUE(rs.Open()) << rs.Error();
    ASSERT_EQ(rs.Count(), 2);
    ASSERT_TRUE(rs.IsMore());
    count = "2"; // the last page holds one patient
    // The overstated last page is refused whole: the set keeps its first two records, stays open
    // and offers no more.
    EXPECT_FALSE(rs.More());
    EXPECT_EQ(rs.Error(), "The server's reply to the record list could not be read.");
    EXPECT_EQ(rs.Count(), 2);
    EXPECT_FALSE(rs.IsMore());
    EXPECT_TRUE(rs.IsOpen());
    rs->MoveLast();
    // The second in B order is POE, the last record of the kept page.
    EXPECT_EQ(rs.Value("NAME"), "POE,EDGAR");
    rs.Close();
}
