// Record set life cycle, settings and navigation.

#include "vantor/factories.h"
#include "vantor/tests/recordset_support.h"

#include <gtest/gtest.h>

using namespace vantor;
using namespace vantor::recordset_support;

namespace {

// Each test gets a fresh ScriptServer and a record set bound to it. The server is declared before
// rs, so it is constructed first and its address is valid when NewMFile receives it.
class RecordSetState : public ::testing::Test {
protected:
    ScriptServer server;
    // The id "OBJ1" given here is what the close request names, as in "WEX DESTRUCTOR^OBJ1".
    Rs rs{NewMFile(&server, "OBJ1")};

    // Opens a set of `n` records with one field NAME on node 0.
    void OpenWith(int n) {
        // OpenWith queues two replies, which the server hands out in the order the record set
        // asks. For n = 2 the list reply reads "2^0{LS}101{IS}0{NS}N1{RS}{LS}102{IS}0{NS}N2{RS}",
        // so record i gets IEN 100 + i and NAME "Ni".
        rs->put_File("200");
        rs->put_Field("Name", ".01");
        server.Reply("1{RS}.01^NAME^0^1^^^F^{RS}");
        std::string list = std::to_string(n) + "^0";
        for (int i = 1; i <= n; ++i)
            list += "{LS}" + std::to_string(100 + i) + "{IS}0{NS}N" + std::to_string(i) + "{RS}";
        server.Reply(list);
        ASSERT_TRUE(rs.Open());
        // The requests made while opening are dropped, so a test sees only what it causes itself.
        // SettingsAreIgnoredWhileOpen relies on this when it checks that a second open sends
        // nothing.
        server.requests.clear();
    }
};

} // namespace

// Rs fills each output with "?", -99 or 99 before the getter runs, so an expected "" or 0 proves
// the getter wrote it. Max starts at 25, and building a record set sends no request.
TEST_F(RecordSetState, NewRecordSetDefaults) {
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(rs.Count(), 0);
    EXPECT_EQ(rs.Current(), 0);
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.Int(&IMFile::get_Max), 25);
    EXPECT_FALSE(rs.IsMore());
    EXPECT_EQ(rs.Int(&IMFile::get_BookMark), 0);
    EXPECT_EQ(rs.Flag(&IMFile::get_FieldAttributes), 0);
    for (auto get : {&IMFile::get_File, &IMFile::get_IEN, &IMFile::get_XRef, &IMFile::get_Start,
                     &IMFile::get_Finish, &IMFile::get_Direction, &IMFile::get_Screen,
                     &IMFile::get_Condition, &IMFile::get_LastError})
        EXPECT_EQ(rs.Text(get), "");
    EXPECT_EQ(rs.Value("ANY"), "");
    EXPECT_TRUE(server.requests.empty());
}

// Close on a set that never opened still sends the destructor request and reports true. A second
// close sends it again, which makes two requests.
TEST_F(RecordSetState, CloseFileNeverOpenedStillFreesServerStorage) {
    EXPECT_TRUE(rs.Close());
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0], "WEX DESTRUCTOR^OBJ1");
    EXPECT_EQ(rs.Int(&IMFile::get_Max), 25);
    // Again, on a record set that is closed already.
    EXPECT_TRUE(rs.Close());
    EXPECT_EQ(server.requests.size(), 2u);
}

// After Close the file, index and range settings and the field map are empty, and Max goes back
// from 50 to 25. Condition and FieldAttributes survive.
TEST_F(RecordSetState, CloseFileResetsSettingsButKeepsConditionAndAttributes) {
    rs->put_File("VA PATIENT");
    rs->put_XRef("B");
    rs->put_Start("A");
    rs->put_Finish("A~");
    rs->put_IEN("5");
    rs->put_Screen("S");
    rs->put_Direction("B");
    rs->put_Condition("C");
    rs->put_FieldAttributes(-1);
    rs->put_Max(50);
    rs->put_Field("Name", ".01");
    rs.Close();
    for (auto get : {&IMFile::get_File, &IMFile::get_IEN, &IMFile::get_XRef, &IMFile::get_Start,
                     &IMFile::get_Finish, &IMFile::get_Direction, &IMFile::get_Screen})
        EXPECT_EQ(rs.Text(get), "");
    std::string field = "?";
    rs->get_Field("NAME", field);
    EXPECT_EQ(field, "");
    EXPECT_EQ(rs.Text(&IMFile::get_Condition), "C");
    EXPECT_EQ(rs.Flag(&IMFile::get_FieldAttributes), -1);
    EXPECT_EQ(rs.Int(&IMFile::get_Max), 25);
    rs.Close();
    EXPECT_EQ(server.LastRequest(), "WEX DESTRUCTOR^OBJ1");
}

// Letting the last Rs copy go out of scope sends nothing. SetServer(nullptr) does not cut the
// binding either, because the close that follows still reaches this server.
TEST_F(RecordSetState, ReleaseSendsNothingAndNullServerKeepsBinding) {
    {
        Rs other{NewMFile(&server, "OBJ2")};
        other->put_File("200");
    }
    EXPECT_TRUE(server.requests.empty());
    rs->SetServer(nullptr);
    rs.Close();
    EXPECT_EQ(server.LastRequest(), "WEX DESTRUCTOR^OBJ1");
}

// A record set built without a server fails to open, leaves LastError empty, and still reports
// true on Close.
TEST_F(RecordSetState, UnboundRecordSetDoesNotOpen) {
    Rs unbound{NewMFile()};
    unbound->put_File("200");
    unbound->put_Field("NAME", ".01");
    EXPECT_FALSE(unbound.Open());
    EXPECT_EQ(unbound.Error(), "");
    EXPECT_TRUE(unbound.Close());
}

// Max values of zero or below are ignored and keep 25. File is stored exactly as given, with its
// spaces and case. Field names match without regard to case, and only the part of the field number
// before "-" is kept, so ".03-P" reads back as ".03". An empty field number leaves the name
// unmapped.
TEST_F(RecordSetState, SettingsPutsAndFieldNames) {
    rs->put_Max(-5);
    rs->put_Max(0);
    EXPECT_EQ(rs.Int(&IMFile::get_Max), 25);
    rs->put_Max(7);
    EXPECT_EQ(rs.Int(&IMFile::get_Max), 7);
    rs->put_File("  Mixed Case ");
    EXPECT_EQ(rs.Text(&IMFile::get_File), "  Mixed Case ");
    rs->put_Field("name", "");
    std::string f = "?";
    rs->get_Field("NAME", f);
    EXPECT_EQ(f, "");
    rs->put_Field("name", ".03-P");
    rs->get_Field("NAME", f);
    EXPECT_EQ(f, ".03");
    rs->get_Field("Name", f);
    EXPECT_EQ(f, ".03");
}

// While the set is open, every put here is dropped. Open on an open set returns true with no
// request, and Close then clears File.
TEST_F(RecordSetState, SettingsAreIgnoredWhileOpen) {
    OpenWith(2);
    rs->put_File("OTHER");
    rs->put_Max(5);
    rs->put_Start("X");
    rs->put_FieldAttributes(-1);
    rs->put_Field("EXTRA", ".05");
    EXPECT_EQ(rs.Text(&IMFile::get_File), "200");
    EXPECT_EQ(rs.Int(&IMFile::get_Max), 25);
    EXPECT_EQ(rs.Text(&IMFile::get_Start), "");
    EXPECT_EQ(rs.Flag(&IMFile::get_FieldAttributes), 0);
    std::string f = "?";
    rs->get_Field("EXTRA", f);
    EXPECT_EQ(f, "");
    // Opening again sends nothing.
    EXPECT_TRUE(rs.Open());
    EXPECT_TRUE(server.requests.empty());
    rs.Close();
    EXPECT_EQ(rs.Text(&IMFile::get_File), "");
}

// An empty reply makes Open fail with a message. Reading LastError once empties it, so the second
// read gives "".
TEST_F(RecordSetState, LastErrorEmptiesWhenRead) {
    rs->put_File("200");
    rs->put_Field("NAME", ".01");
    server.Reply("");
    EXPECT_FALSE(rs.Open());
    EXPECT_EQ(rs.Error(), "No Field Data Has Been Returned!");
    EXPECT_EQ(rs.Error(), "");
}

// Once the walk has passed the last record, Value gives "" for any name, IEN included.
TEST_F(RecordSetState, WalkVisitsEveryRecordOnce) {
    OpenWith(3);
    std::vector<std::string> seen;
    for (rs->MoveFirst(); !rs.Eof(); rs->MoveNext()) seen.push_back(rs.Value("NAME"));
    EXPECT_EQ(seen, (std::vector<std::string>{"N1", "N2", "N3"}));
    EXPECT_EQ(rs.Value("NAME"), "");
    EXPECT_EQ(rs.Value("IEN"), "");
}

// Each step gives the index, BOF and EOF expected after one move. Tracing it: MoveNext past record
// 3 goes to 4 with EOF set and stays at 4. MovePrevious from 1 goes to 0 and then -1, both with
// BOF set. MoveNext from -1 lands on 1, not on 0.
TEST_F(RecordSetState, NavigationOnThreeRecords) {
    OpenWith(3);
    struct Step {
        long (IMFile::*move)();
        int index;
        bool bof, eof;
    };
    const Step steps[] = {
        {&IMFile::MoveFirst, 1, false, false},   {&IMFile::MoveNext, 2, false, false},
        {&IMFile::MoveNext, 3, false, false},    {&IMFile::MoveNext, 4, false, true},
        {&IMFile::MoveNext, 4, false, true},     {&IMFile::MovePrevious, 3, false, false},
        {&IMFile::MoveLast, 3, false, false},    {&IMFile::MoveFirst, 1, false, false},
        {&IMFile::MovePrevious, 0, true, false}, {&IMFile::MovePrevious, -1, true, false},
        {&IMFile::MoveNext, 1, false, false},
    };
    int n = 0;
    for (const Step &s : steps) {
        (rs.f.get()->*s.move)();
        EXPECT_EQ(rs.Current(), s.index) << "step " << n;
        EXPECT_EQ(rs.Bof(), s.bof) << "step " << n;
        EXPECT_EQ(rs.Eof(), s.eof) << "step " << n;
        ++n;
    }
}

// With no records, every move leaves the index at 0 and both BOF and EOF set.
TEST_F(RecordSetState, NavigationOnNoRecords) {
    OpenWith(0);
    for (auto move : {&IMFile::MoveFirst, &IMFile::MoveLast, &IMFile::MoveNext,
                      &IMFile::MovePrevious}) {
        (rs.f.get()->*move)();
        EXPECT_EQ(rs.Current(), 0);
        EXPECT_TRUE(rs.Bof());
        EXPECT_TRUE(rs.Eof());
    }
}

// Bookmarks 0 and 4 lie outside 1..3 and are ignored, so the bookmark stays 0 and the current
// record stays 1. Setting 2 moves to record 2. The bookmark then keeps 2 after MoveNext moves on
// to 3.
TEST_F(RecordSetState, BookMarks) {
    OpenWith(3);
    rs->put_BookMark(0);
    rs->put_BookMark(4);
    EXPECT_EQ(rs.Int(&IMFile::get_BookMark), 0);
    EXPECT_EQ(rs.Current(), 1);
    rs->put_BookMark(2);
    EXPECT_EQ(rs.Current(), 2);
    EXPECT_EQ(rs.Value("NAME"), "N2");
    rs->MoveNext();
    EXPECT_EQ(rs.Int(&IMFile::get_BookMark), 2);
    EXPECT_EQ(rs.Current(), 3);
}
