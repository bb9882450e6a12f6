// Field definitions, record lists and reading values, against exact replies.

#include "vantor/factories.h"
#include "vantor/tests/recordset_support.h"

#include <gtest/gtest.h>

using namespace vantor;
using namespace vantor::recordset_support;

namespace {

// Each test gets a fresh script server and a record set named OBJ1 that is bound to it. The server
// is declared first, so it is built before rs and destroyed after it.
class RecordSetRead : public ::testing::Test {
protected:
    ScriptServer server;
    Rs rs{NewMFile(&server, "OBJ1")};

    // A page of `n` records numbered from `first`, one node-0 item each.
    static std::string Page(int n, int more, int first = 1) {
        // The header is "n^more", followed by one record per number. For example, Page(2, 0, 5)
        // gives "2^0" and then records 5 and 6, whose node-0 values are "N5" and "N6".
        std::string s = std::to_string(n) + "^" + std::to_string(more);
        for (int i = first; i < first + n; ++i)
            s += "{LS}" + std::to_string(i) + "{IS}0{NS}N" + std::to_string(i) + "{RS}";
        return s;
    }
    // Only the definition reply is queued here, so each caller must queue its own list reply
    // before calling Open.
    void NameField() {
        rs->put_File("200");
        rs->put_Field("NAME", ".01");
        server.Reply("1{RS}.01^^0^1^^^F^{RS}");
    }
};

} // namespace

// Open refuses to run without fields, without a file, or with a closed server. No case sends
// anything, and the first and last cases leave no error text.
TEST_F(RecordSetRead, NothingIsSentWithoutFileFieldsOrConnection) {
    rs->put_File("200");
    EXPECT_FALSE(rs.Open());
    EXPECT_EQ(rs.Error(), "");
    rs->put_File("");
    rs->put_Field("NAME", ".01");
    EXPECT_FALSE(rs.Open());
    rs->put_File("200");
    // Closing the server makes Open fail even though the file and field are both set.
    server.open = false;
    EXPECT_FALSE(rs.Open());
    EXPECT_EQ(rs.Error(), "");
    EXPECT_TRUE(server.requests.empty());
}

// The list request carries these parts in order: file, a blank IEN, 1, xref, the default Max of
// 25, start, finish, field numbers, direction, screen, object name and condition.
TEST_F(RecordSetRead, DefinitionRequestAndListRequestBytes) {
    rs->put_File("VISIT");
    rs->put_Field("Name", ".01");
    rs->put_Field("Visit IEN", ".03-P");
    rs->put_XRef("SC:PAT|ZORSC1");
    rs->put_Start("SMITH");
    rs->put_Finish("SMITH~");
    rs->put_Direction("B");
    rs->put_Screen("$G(WEXV(200,53.4))=\"\"");
    rs->put_Condition("COND");
    // The count 2 at the front of the reply matches the two fields asked for.
    server.Reply("2{RS}.01^^0^1^^^F^{RS}.03^^0^3^^^P9000001^{RS}");
    server.Reply("0^0");
    ASSERT_TRUE(rs.Open());
    ASSERT_EQ(server.requests.size(), 2u);
    // The "-P" suffix of ".03-P" is dropped before the field number is sent.
    EXPECT_EQ(server.requests[0], "WEX GETDE^VISIT^.01,.03");
    EXPECT_EQ(server.requests[1], "WEX GENLIST^VISIT^^1^SC:PAT|ZORSC1^25^SMITH^SMITH~^.01,.03^B^"
                                  "$G(WEXV(200,53.4))=\"\"^OBJ1^COND");
    // Def finds fields by name without regard to case.
    EXPECT_EQ(rs.Def("name"), ".01^^0^1^^^F^");
    EXPECT_EQ(rs.Def("VISIT IEN"), ".03^^0^3^^^P9000001^");
    // Unlike Value, Def does not strip a "-P" suffix from the name, so this lookup finds nothing.
    EXPECT_EQ(rs.Def("VISIT IEN-P"), "");
}

// Setting FieldAttributes to -1 adds a trailing "^1" to the definition request. Setting an IEN
// turns the list request into a single-record fetch that leaves xref, Max, start, finish and
// direction blank.
TEST_F(RecordSetRead, FieldAttributesAndSingleRecordFetch) {
    rs->put_File("200");
    rs->put_Field("NAME", ".01");
    rs->put_FieldAttributes(-1);
    rs->put_IEN("57");
    server.Reply("1{RS}.01^^0^1^^^F^{RS}");
    server.Reply("1^0{LS}57{IS}0{NS}DOE,JOHN{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(server.requests[0], "WEX GETDE^200^.01^1");
    EXPECT_EQ(server.requests[1], "WEX GENLIST^200^57^^^^^^.01^^^OBJ1^");
    // Max reads 0 while a single-record fetch is open.
    EXPECT_EQ(rs.Int(&IMFile::get_Max), 0);
    EXPECT_EQ(rs.Value("NAME"), "DOE,JOHN");
    rs.Close();
    // After Close, Max reads the default of 25 again.
    EXPECT_EQ(rs.Int(&IMFile::get_Max), 25);
}

// Names match without regard to case, so "a" replaces the number of "A" but keeps its first place:
// the request reads ".05,.02", not ".02,.05".
TEST_F(RecordSetRead, FieldListOrderKeepsFirstPlaceAndLatestNumber) {
    rs->put_File("200");
    rs->put_Field("A", ".01");
    rs->put_Field("B", ".02");
    rs->put_Field("a", ".05");
    server.Reply("");
    EXPECT_FALSE(rs.Open());
    EXPECT_EQ(server.requests[0], "WEX GETDE^200^.05,.02");
}

// Each case builds its own server and record set, so queued replies and requests cannot carry over
// from one case to the next.
TEST_F(RecordSetRead, DefinitionFailures) {
    struct Case {
        const char *reply;
        const char *error;
    };
    // Empty and end-of-text replies both count as no data. A form-feed lead-in carries the
    // server's own message. A count of 3 or of 1 against the two fields requested both count as
    // partial data.
    const Case cases[] = {
        {"", "No Field Data Has Been Returned!"},
        {"{EOT}", "No Field Data Has Been Returned!"},
        {"{FF}{RS}File not found{RS}", "File not found"},
        {"3{RS}.01^^0^1^^^^{RS}.02^^0^2^^^^{RS}.03^^0^3^^^^{RS}",
         "Not All Field Data Has Been Returned!"},
        {"1{RS}.01^^0^1^^^^{RS}", "Not All Field Data Has Been Returned!"},
    };
    for (const Case &c : cases) {
        ScriptServer s;
        Rs r{NewMFile(&s, "X")};
        r->put_File("200");
        r->put_Field("A", ".01");
        r->put_Field("B", ".02");
        s.replies.push_back(Wire(c.reply));
        EXPECT_FALSE(r.Open()) << c.reply;
        EXPECT_EQ(r.Error(), c.error) << c.reply;
        // A failed definition step stops Open before any list request is sent.
        EXPECT_EQ(s.requests.size(), 1u) << "no list request after " << c.reply;
        EXPECT_EQ(r.Def("A"), "");
        // Everything set stays; a second try needs nothing set anew.
        s.Reply("2{RS}.01^^0^1^^^^{RS}.02^^0^2^^^^{RS}");
        // The fields map to node-0 pieces, so with the value "x^y" field B (piece 2) reads "y".
        s.Reply("1^0{LS}9{IS}0{NS}x^y{RS}");
        EXPECT_TRUE(r.Open()) << c.reply;
        EXPECT_EQ(r.Value("B"), "y");
    }
}

// When the list step fails, a DESTRUCTOR request naming the object is sent, File and XRef are
// cleared, and the set is left closed and at Eof.
TEST_F(RecordSetRead, ListFailuresRunTheCloseStep) {
    struct Case {
        const char *reply;
        const char *error;
    };
    // The "-1" header means the line after it is the server's error text.
    const Case cases[] = {
        {"", "No Value Data Returned From Server!"},
        {"-1{RS}Screen not allowed{RS}", "Screen not allowed"},
    };
    for (const Case &c : cases) {
        ScriptServer s;
        Rs r{NewMFile(&s, "X")};
        r->put_File("200");
        r->put_Field("A", ".01");
        r->put_XRef("B");
        s.Reply("1{RS}.01^^0^1^^^^{RS}");
        s.replies.push_back(Wire(c.reply));
        EXPECT_FALSE(r.Open());
        EXPECT_EQ(r.Error(), c.error);
        EXPECT_EQ(s.LastRequest(), "WEX DESTRUCTOR^X");
        EXPECT_EQ(r.Text(&IMFile::get_File), "");
        EXPECT_EQ(r.Text(&IMFile::get_XRef), "");
        EXPECT_FALSE(r.IsOpen());
        EXPECT_TRUE(r.Eof());
    }
}

// Open checks every request text before sending anything. Each of these start texts holds a
// character the request format refuses, so Open fails with an error and no request goes out.
TEST_F(RecordSetRead, RequestTextsWithSeparatorsAreRefused) {
    // The caret, and each escaped byte, stands alone in its string.
    for (const char *start : {"A^B", "A\x1e", "A\xaf", "\x04", "A\x19"}) {
        ScriptServer s;
        Rs r{NewMFile(&s, "X")};
        r->put_File("200");
        r->put_Field("A", ".01");
        r->put_Start(start);
        EXPECT_FALSE(r.Open());
        EXPECT_NE(r.Error(), "");
        EXPECT_TRUE(s.requests.empty());
    }
    for (auto put : {&IMFile::put_IEN, &IMFile::put_Finish, &IMFile::put_Screen}) {
        ScriptServer s;
        Rs r{NewMFile(&s, "X")};
        r->put_File("200");
        r->put_Field("A", ".01");
        (r.f.get()->*put)("1^D");
        EXPECT_FALSE(r.Open());
        EXPECT_NE(r.Error(), "");
        EXPECT_TRUE(s.requests.empty());
    }
}

// For an empty page, Current is 0, and Eof and Bof are both true.
TEST_F(RecordSetRead, EmptyPageOpens) {
    NameField();
    server.Reply("0^0");
    EXPECT_TRUE(rs.Open());
    EXPECT_EQ(rs.Count(), 0);
    EXPECT_EQ(rs.Current(), 0);
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    EXPECT_FALSE(rs.IsMore());
}

// IsMore is true only when the page is full (25 records, the default Max) and the more flag is 1.
// Twenty-four records with flag 1 give false.
TEST_F(RecordSetRead, PagingFlagFollowsPageSize) {
    struct Case {
        int n, more;
        bool isMore;
    };
    for (const Case c : {Case{25, 1, true}, Case{24, 1, false}, Case{25, 0, false}}) {
        ScriptServer s;
        Rs r{NewMFile(&s, "X")};
        r->put_File("200");
        r->put_Field("NAME", ".01");
        s.Reply("1{RS}.01^^0^1^^^^{RS}");
        s.Reply(Page(c.n, c.more));
        ASSERT_TRUE(r.Open());
        EXPECT_EQ(r.IsMore(), c.isMore) << c.n << " records, more " << c.more;
        EXPECT_EQ(r.Count(), c.n);
    }
}

// With Max set to 50, the first page of 50 is full, so IsMore is true. More resends the exact list
// request and appends records 51 to 53 after the first 50. Current moves to the first new record,
// 51, and the IEN pseudo-field reads "51".
TEST_F(RecordSetRead, GetMoreNumbersNewRecordsAfterTheOld) {
    rs->put_Max(50);
    NameField();
    server.Reply(Page(50, 1));
    ASSERT_TRUE(rs.Open());
    const std::string listRequest = server.LastRequest();
    server.Reply(Page(3, 0, 51));
    ASSERT_TRUE(rs.More());
    EXPECT_EQ(server.LastRequest(), listRequest);
    EXPECT_EQ(rs.Count(), 53);
    EXPECT_EQ(rs.Current(), 51);
    EXPECT_EQ(rs.Value("NAME"), "N51");
    EXPECT_EQ(rs.Value("IEN"), "51");
    EXPECT_FALSE(rs.IsMore());
    // BookMark moves back to a record loaded by the earlier page.
    rs->put_BookMark(50);
    EXPECT_EQ(rs.Value("NAME"), "N50");
    // Nothing more to fetch: nothing is sent.
    const size_t sent = server.requests.size();
    // Once the more flag is 0, More returns false and sends nothing.
    EXPECT_FALSE(rs.More());
    EXPECT_EQ(server.requests.size(), sent);
}

// A failed or empty More keeps all 25 records and the current position, clears IsMore and leaves
// the set open. Only the empty "0^0" page returns true with no error.
TEST_F(RecordSetRead, FailedOrEmptyGetMoreKeepsRecords) {
    struct Case {
        const char *reply;
        const char *error;
        bool result;
    };
    const Case cases[] = {
        {"", "No Value Data Returned From Server!", false},
        {"-1{RS}Walk lost{RS}", "Walk lost", false},
        {"0^0", "", true},
    };
    for (const Case &c : cases) {
        ScriptServer s;
        Rs r{NewMFile(&s, "X")};
        r->put_File("200");
        r->put_Field("NAME", ".01");
        s.Reply("1{RS}.01^^0^1^^^^{RS}");
        s.Reply(Page(25, 3));
        ASSERT_TRUE(r.Open());
        // The set moves to the last record so that the test can show More leaves the position
        // unchanged.
        r->MoveLast();
        s.replies.push_back(Wire(c.reply));
        EXPECT_EQ(r.More(), c.result) << c.reply;
        EXPECT_EQ(r.Error(), c.error);
        EXPECT_EQ(r.Count(), 25);
        EXPECT_EQ(r.Current(), 25);
        EXPECT_EQ(r.Value("NAME"), "N25");
        EXPECT_FALSE(r.IsMore());
        EXPECT_TRUE(r.IsOpen());
    }
}

// In each definition, piece 3 is the node and piece 4 the position. A number picks a caret piece,
// while "E1,30" takes characters 1 through 30 of the node. With "E5,3" the end lies before the
// start, and the value comes back empty.
TEST_F(RecordSetRead, OneNodeFeedsSeveralFieldsAndCharacterPositions) {
    rs->put_File("9000010");
    rs->put_Field("DATE", ".01");
    rs->put_Field("TYPE", ".02");
    rs->put_Field("CLINIC", ".03");
    rs->put_Field("HEAD", ".04");
    rs->put_Field("EMPTY", ".05");
    server.Reply("5{RS}.01^^0^1^^^D^{RS}.02^^0^2^^^S^{RS}.03^^0^3^^^P44^{RS}"
                 ".04^^1^E1,30^^^F^{RS}.05^^1^E5,3^^^F^{RS}");
    // Node 0 is split on "^", so DATE, TYPE and CLINIC read pieces 1, 2 and 3 of it.
    server.Reply("1^0{LS}45{IS}0{NS}3050102^A^GENERAL{RS}"
                 "1{NS}This line is longer than thirty characters in all{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(rs.Value("DATE"), "3050102");
    EXPECT_EQ(rs.Value("type"), "A");
    EXPECT_EQ(rs.Value("CLINIC"), "GENERAL");
    EXPECT_EQ(rs.Value("HEAD"), "This line is longer than thirt");
    EXPECT_EQ(rs.Value("EMPTY"), "");
    // The IEN pseudo-field returns the record number, here 45.
    EXPECT_EQ(rs.Value("ien", "0"), "45");
    // An unknown name gives an empty string rather than an error.
    EXPECT_EQ(rs.Value("UNKNOWN"), "");
}

// Repeated values of a subfield are joined with byte 0x0f. The chained FieldSpec comes back in Def
// as a path joined by "->".
TEST_F(RecordSetRead, RepeatedAndChainedValues) {
    rs->put_File("200");
    rs->put_Field("KEYS", "51");
    rs->put_Field("PROVIDER", "F6:8980.16~\"0\":.01");
    server.Reply("2{RS}SF:51^^^^^^F^{RS}F6:.01^^0^1^^^F^{RS}");
    server.Reply("1^0{LS}7{IS}SF:51{NS}A{RS}SF:51{NS}B{RS}"
                 "8980.16~\"0\"->F6:0{NS}SMITH^x{RS}8980.16~\"0\"->F6:0{NS}JONES^y{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(rs.Def("PROVIDER"), "8980.16~\"0\"->F6->.01^^0^1^^^F^");
    EXPECT_EQ(rs.Def("KEYS"), "SF:51^^^^^^F^");
    // The literal is split so that the hex escape does not swallow the following "B", which is
    // also a hex digit.
    EXPECT_EQ(rs.Value("KEYS"), "A\x0f" "B");
    EXPECT_EQ(rs.ValueCount("KEYS"), 2);
    EXPECT_EQ(rs.Value("PROVIDER"), "SMITH\x0fJONES");
    struct Case {
        const char *iens, *want;
    };
    // A positive IENS picks the nth value, counting from 1, and "3" is past the end so it gives
    // "". The values "0", "", "X" and "-1" all return the joined whole.
    for (const Case c : {Case{"1", "A"}, Case{"2", "B"}, Case{"3", ""}, Case{"0", "A\x0f" "B"},
                         Case{"", "A\x0f" "B"}, Case{"X", "A\x0f" "B"}, Case{"-1", "A\x0f" "B"}})
        EXPECT_EQ(rs.Value("KEYS", c.iens), c.want) << c.iens;
    // Read-only fields refuse puts.
    rs->Edit();
    rs.Put("PROVIDER", "", "X");
    EXPECT_EQ(rs.Error(), "PROVIDER Is A READ ONLY Field. It's Value Can't Be Set!");
    // Reading Error clears it, so a second read gives "".
    EXPECT_EQ(rs.Error(), "");
    // Put looks names up without regard to case and strips "-P". The message uses the stored name
    // "KEYS".
    rs.Put("keys-p", "", "X");
    EXPECT_EQ(rs.Error(), "KEYS Is A READ ONLY Field. It's Value Can't Be Set!");
}

// Multiple items such as "2,5,0" give record 45 the entries 45,5, 45,7 and 45,9. Keys joins
// "name,1,iens" entries with "^", and Iens joins the bare IENS.
TEST_F(RecordSetRead, MultiplesAndWordProcessing) {
    rs->put_File("9000011");
    rs->put_Field("NOTE", "2!.01");
    rs->put_Field("TEXT", "3");
    server.Reply("2{RS}2!.01^^2,0^1^M^^F^{RS}3^^3,0^E1,245^W^^^{RS}");
    server.Reply("2^0{LS}45{IS}2,5,0{NS}first^x{RS}2,7,0{NS}second{RS}2,9,0{NS}third{RS}"
                 "3,1,0{NS}line one{RS}3,2,0{NS}line two{RS}"
                 "{LS}46{IS}3,1,0{NS}a{RS}3,1,0{NS}b{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(rs.Keys("NOTE"), "NOTE,1,45,5^NOTE,1,45,7^NOTE,1,45,9");
    EXPECT_EQ(rs.Iens("note"), "45,5^45,7^45,9");
    EXPECT_EQ(rs.ValueCount("NOTE"), 3);
    // On a multiple, "0" picks no entry and gives "". This differs from KEYS, where it returns the
    // whole.
    EXPECT_EQ(rs.Value("NOTE", "0"), "");
    EXPECT_EQ(rs.Value("NOTE", "45,7"), "second");
    EXPECT_EQ(rs.Value("TEXT", "45,2"), "line two");
    EXPECT_EQ(rs.Iens("TEXT"), "45,1^45,2");
    EXPECT_EQ(rs.Keys("IEN"), "");
    EXPECT_EQ(rs.ValueCount("IEN"), 0);

    // FieldSet loads the current record's values for one field and returns their count.
    // FieldSetVal and FieldSetIENs count from 1, and 0 or past-the-end positions give "".
    EXPECT_EQ(rs.FieldSet("NOTE"), 3);
    EXPECT_EQ(rs.FieldSetVal(1), "first");
    EXPECT_EQ(rs.FieldSetVal(3), "third");
    EXPECT_EQ(rs.FieldSetIENs(2), "45,7");
    EXPECT_EQ(rs.FieldSetVal(4), "");
    EXPECT_EQ(rs.FieldSetIENs(0), "");
    // IENS leaves the field set alone.
    rs.Iens("NOTE");
    EXPECT_EQ(rs.FieldSetVal(2), "second");

    // Record 46 has two word-processing items that share "3,1,0". Their lines join with "\r\n"
    // into one entry, and NOTE has no values there.
    rs->MoveNext();
    EXPECT_EQ(rs.Value("TEXT", "46,1"), "a\r\nb");
    EXPECT_EQ(rs.ValueCount("TEXT"), 1);
    EXPECT_EQ(rs.ValueCount("NOTE"), 0);
    EXPECT_EQ(rs.FieldSet("TEXT"), 1);
    EXPECT_EQ(rs.FieldSetVal(1), "a\r\nb");
}

// ValueCount reloads the field set too: after it reads Y, FieldSetVal(1) is "y1", not "x1". The MW
// and P fields here make FieldSet return 0 and leave the set empty.
TEST_F(RecordSetRead, FieldSetIsReplacedByOtherReadsOfTheSameKind) {
    rs->put_File("1");
    rs->put_Field("X", "1!.01");
    rs->put_Field("Y", "2!.01");
    rs->put_Field("CODES", "3");
    rs->put_Field("PTR", "4");
    server.Reply("4{RS}1!.01^^1,0^1^M^^^{RS}2!.01^^2,0^1^M^^^{RS}3^^3^1^MW^^^{RS}4^^4^1^P^^^{RS}");
    server.Reply("1^0{LS}9{IS}1,1,0{NS}x1{RS}1,2,0{NS}x2{RS}2,1,0{NS}y1{RS}3{NS}c{RS}4{NS}p{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(rs.FieldSet("X"), 2);
    EXPECT_EQ(rs.ValueCount("Y"), 1);
    EXPECT_EQ(rs.FieldSetVal(1), "y1");
    EXPECT_EQ(rs.FieldSet("CODES"), 0);
    EXPECT_EQ(rs.FieldSetVal(1), "");
    EXPECT_EQ(rs.FieldSet("PTR"), 0);
    EXPECT_EQ(rs.FieldSetIENs(1), "");
}

// Internal values arrive under node names prefixed "P>". A name ending in "-P", in either case,
// reads them, and FieldSet and Seek accept it as well.
TEST_F(RecordSetRead, InternalValuesGoToTheirOwnMaps) {
    rs->put_File("9000010");
    rs->put_Field("CLINIC", ".03");
    rs->put_Field("PROV", "1!.01");
    server.Reply("2{RS}.03^^0^3^^^P44^{RS}1!.01^^1,0^1^M^^P200^{RS}");
    // "P>0" repeats node 0 with internal pieces, so piece 3 gives CLINIC-P "12".
    server.Reply("1^0{LS}45{IS}0{NS}x^y^GENERAL{RS}P>0{NS}x^y^12{RS}"
                 "1,1,0{NS}SMITH{RS}P>1,1,0{NS}200{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(rs.Value("CLINIC"), "GENERAL");
    EXPECT_EQ(rs.Value("CLINIC-P"), "12");
    EXPECT_EQ(rs.Value("clinic-p"), "12");
    EXPECT_EQ(rs.Value("PROV", "45,1"), "SMITH");
    EXPECT_EQ(rs.Value("PROV-P", "45,1"), "200");
    EXPECT_EQ(rs.FieldSet("PROV-P"), 1);
    EXPECT_EQ(rs.FieldSetVal(1), "200");
    EXPECT_EQ(rs.FieldSetIENs(1), "45,1");
    EXPECT_TRUE(rs.Seek("CLINIC-P", "12"));
}

// Both numbers are sent, but only the later name B resolves. A gets "" from both Def and Value.
TEST_F(RecordSetRead, TwoNamesForOneFieldNumber) {
    rs->put_File("200");
    rs->put_Field("A", ".01");
    rs->put_Field("B", ".01");
    server.Reply("2{RS}.01^^0^1^^^^{RS}.01^^0^1^^^^{RS}");
    server.Reply("1^0{LS}5{IS}0{NS}v{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(server.requests[0], "WEX GETDE^200^.01,.01");
    EXPECT_EQ(rs.Def("A"), "");
    EXPECT_EQ(rs.Value("A"), "");
    EXPECT_EQ(rs.Value("B"), "v");
}

// Seek starts after the last hit and never matches an empty value. A failed seek leaves Current
// where it was and forgets the hit, so the next seek starts at the current record itself, which is
// why it finds 5 again.
TEST_F(RecordSetRead, SeekValueWalksHitsAndForgets) {
    rs->put_File("1");
    rs->put_Field("STATUS", ".02");
    server.Reply("1{RS}.02^^0^2^^^^{RS}");
    server.Reply("5^0{LS}1{IS}0{NS}x^B{RS}{LS}2{IS}0{NS}x^A{RS}{LS}3{IS}0{NS}x^{RS}"
                 "{LS}4{IS}0{NS}x^C{RS}{LS}5{IS}0{NS}x^A{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_FALSE(rs.Seek("STATUS", ""));
    EXPECT_EQ(rs.Current(), 1);
    EXPECT_TRUE(rs.Seek("STATUS", "A"));
    EXPECT_EQ(rs.Current(), 2);
    EXPECT_TRUE(rs.Seek("status", "A"));
    EXPECT_EQ(rs.Current(), 5);
    EXPECT_FALSE(rs.Seek("STATUS", "A"));
    EXPECT_EQ(rs.Current(), 5);
    EXPECT_TRUE(rs.Seek("STATUS", "A"));
    EXPECT_EQ(rs.Current(), 5);
    rs->MoveFirst();
    // MoveFirst sets Current to 1, and a miss keeps it there.
    EXPECT_FALSE(rs.Seek("STATUS", "Z"));
    EXPECT_EQ(rs.Current(), 1);
    EXPECT_TRUE(rs.Seek("IEN", "4"));
    EXPECT_EQ(rs.Current(), 4);
    // The value "a" finds nothing while "A" does, so values are compared with case.
    EXPECT_FALSE(rs.Seek("STATUS", "a"));
}

// Each record set remembers its own seeks: a hit on record 1 in one set does
// not make a seek in another set skip its record 1.
TEST_F(RecordSetRead, SeekMemoryIsPerRecordSet) {
    // Both sets share one server, so each call queues its own two replies just before opening.
    auto open = [&](Rs &r) {
        r->put_File("1");
        r->put_Field("STATUS", ".02");
        server.Reply("1{RS}.02^^0^2^^^^{RS}");
        server.Reply("2^0{LS}1{IS}0{NS}x^A{RS}{LS}2{IS}0{NS}x^A{RS}");
        ASSERT_TRUE(r.Open());
    };
    // The second set's object name differs from rs's.
    Rs other{NewMFile(&server, "OBJ2")};
    open(rs);
    open(other);
    EXPECT_TRUE(rs.Seek("STATUS", "A"));
    EXPECT_EQ(rs.Current(), 1);
    EXPECT_TRUE(other.Seek("STATUS", "A"));
    EXPECT_EQ(other.Current(), 1);
}

// A value the server computes for a field of another file (its FieldSpec
// carries code after the field path) comes as a flagged item of the chain;
// a field item names a field by the text up to its first ":", so one that
// repeats the whole FieldSpec names none.
TEST_F(RecordSetRead, ComputedValuesOfAnotherFileComeAsFlaggedChainedItems) {
    // The definition reply rewrites NUMBER's path into the "->" form that Def shows.
    const std::string number = "F90001.31:.01~\"0\":.07:D SAVNUMEP|ZORRC3";
    rs->put_File("LOCATION");
    rs->put_Field("YEAR", "F90001.31:.01~\"0\":.02");
    rs->put_Field("NUMBER", number);
    rs->put_Field("OLD FORM", "F4:.01~\"0\":.05:D X");
    server.Reply("3{RS}F90001.31:.02^^0^2^^^F^{RS}F90001.31:SF:.07^^ ^^^^C^{RS}"
                 "SF:F4:.01~\"0\":.05:D X^^^^^^C^{RS}");
    server.Reply("1^0{LS}1{IS}.01~\"0\"->F90001.31:0{NS}1^26^^^^^0041{RS}"
                 ".01~\"0\"->F90001.31:SF:.07{NS}0041{RS}SF:F4:.01~\"0\":.05:D X{NS}7{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(rs.Def("NUMBER"), ".01~\"0\"->F90001.31->.07^^ ^^^^C^");
    // YEAR is piece 2 of the chained node-0 item.
    EXPECT_EQ(rs.Value("YEAR"), "26");
    EXPECT_EQ(rs.Value("NUMBER"), "0041");
    EXPECT_EQ(rs.Value("OLD FORM"), "");
    // Read only, like every field reached through another file.
    rs->Edit();
    rs.Put("NUMBER", "", "42");
    EXPECT_EQ(rs.Error(), "NUMBER Is A READ ONLY Field. It's Value Can't Be Set!");
}

// An item with an empty name and the node "99", which no field defines, leave the values alone.
// FLAG, whose definition has a blank node piece, takes the flagged item's whole text, carets
// included.
TEST_F(RecordSetRead, ItemsWithoutDefinitionAndFlaggedItems) {
    rs->put_File("1");
    rs->put_Field("A", ".01");
    rs->put_Field("FLAG", ".5");
    server.Reply("2{RS}.01^^0^1^^^^{RS}.5^^ ^^^^^{RS}");
    server.Reply("1^0{LS}3{IS}{RS}99{NS}ignored{RS}0{NS}a{RS}0:SF:x{NS}whole^text{RS}");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(rs.Value("A"), "a");
    EXPECT_EQ(rs.Value("FLAG"), "whole^text");
}
