// Filing and deleting through a record set: the exact request bytes and what
// the record set holds afterwards.

#include "vantor/factories.h"
#include "vantor/tests/recordset_support.h"

#include <gtest/gtest.h>

using namespace vantor;
using namespace vantor::recordset_support;

namespace {

// Definitions reply served when a test opens; Open queues it before the list reply, so each test
// scripts only the replies to its own filing.
const char *const kDefs = "5{RS}.01^^0^1^^^F^{RS}.03^^0^3^^^D^{RS}2!.01^^2,0^1^M^^F^{RS}"
                          "3^^3,0^E1,245^W^^^{RS}F6:.01^^0^1^^^F^{RS}";

// Each test gets a fresh scripted server and a record set bound to it. A test queues a reply with
// server.Reply before the call that sends, then checks the request text through Visible and the
// record set's state afterwards.
class RecordSetFiling : public ::testing::Test {
protected:
    ScriptServer server;
    // Declared after server because members are built in declaration order and NewMFile is handed
    // server's address.
    Rs rs{NewMFile(&server, "OBJ1")};

    // Opens VISIT with NAME, DOB, NOTE (multiple), TEXT (word processing)
    // and a read-only chained PROV; `records` is the list reply.
    void Open(const std::string &records) {
        rs->put_File("VISIT");
        rs->put_Field("NAME", ".01");
        rs->put_Field("DOB", ".03");
        rs->put_Field("NOTE", "2!.01");
        rs->put_Field("TEXT", "3");
        rs->put_Field("PROV", "F6:8980.16~\"0\":.01");
        server.Reply(kDefs);
        server.Reply(records);
        ASSERT_TRUE(rs.Open());
        // Clearing here makes Sent() count only what the test itself sends, so the expected counts
        // of 0, 1 or 2 leave out whatever Open sent.
        server.requests.clear();
    }
    // Records 55, 56, 57 (and 58 when four), each with two NOTE entries and
    // a TEXT of two lines.
    static std::string Records(int n) {
        // The head is the record count followed by "^0": Records(2) yields "2^0" and then entries
        // 55 and 56.
        std::string s = std::to_string(n) + "^0";
        for (int i = 1; i <= n; ++i) {
            // Entry numbers run from 55. With i = 3 the entry is 57 and its suffix is 3, so the
            // record reads NAME3, with note3a and note3b under 57,1 and 57,2. Both TEXT lines
            // share 3,1,0 and are read back as one value at 57,1.
            const std::string ien = std::to_string(54 + i), t = std::to_string(i);
            s += "{LS}" + ien + "{IS}0{NS}NAME" + t + "^x^DOB" + t + "{RS}2,1,0{NS}note" + t +
                 "a{RS}2,2,0{NS}note" + t + "b{RS}3,1,0{NS}text" + t + " one{RS}3,1,0{NS}text" +
                 t + " two{RS}";
        }
        return s;
    }
    size_t Sent() const { return server.requests.size(); }
};

} // namespace

TEST_F(RecordSetFiling, AddNewSendsPlainItemsAndAppendsTheRecord) {
    Open(Records(3));
    rs->AddNew();
    // Field names match without regard to case, so "name" files as .01.
    rs.Put("name", "", "X");
    rs.Put("DOB", "", "Y");
    // The reply has one result per filed item, and both name 517, which becomes the appended
    // record's IEN.
    server.Reply("1{RS}517{LS}517{RS}");
    rs->Update();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^.01{IS}X{LS}.03{IS}Y^C^");
    EXPECT_EQ(rs.Error(), "");
    EXPECT_EQ(rs.Count(), 4);
    EXPECT_EQ(rs.Current(), 4);
    EXPECT_EQ(rs.Value("IEN"), "517");
    EXPECT_EQ(rs.Value("NAME"), "X");
    EXPECT_EQ(rs.Value("DOB"), "Y");
    EXPECT_FALSE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
}

TEST_F(RecordSetFiling, EditSendsTheCurrentEntryNumber) {
    Open(Records(3));
    // MoveLast makes entry 57 current, and every item of the edit carries that number before {IS}.
    rs->MoveLast();
    rs->Edit();
    rs.Put("NAME", "", "X");
    rs.Put("DOB", "", "first");
    // A second Put to the same plain field replaces the first, so only Y goes out for .03.
    rs.Put("DOB", "", "Y");
    server.Reply("1{RS}57{LS}57{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()),
              "WEX FILER^VISIT^.01{NS}57{IS}X{LS}.03{NS}57{IS}Y^M^");
    EXPECT_EQ(rs.Error(), "");
    EXPECT_EQ(rs.Count(), 3);
    EXPECT_EQ(rs.Current(), 3);
    EXPECT_EQ(rs.Value("NAME"), "X");
    EXPECT_EQ(rs.Value("IEN"), "57");
}

TEST_F(RecordSetFiling, CreateNewOnAnEmptySet) {
    Open("0^0");
    // CreateNew puts the asked-for entry number on each item while the verb stays C, as it does
    // for an add.
    rs->CreateNew("1234");
    rs.Put("NAME", "", "P");
    server.Reply("1{RS}1234{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^.01{NS}1234{IS}P^C^");
    EXPECT_EQ(rs.Count(), 1);
    EXPECT_EQ(rs.Current(), 1);
    EXPECT_EQ(rs.Value("IEN"), "1234");
    EXPECT_EQ(rs.Value("NAME"), "P");
}

TEST_F(RecordSetFiling, PutsWithoutCurrentRecordAreHeldOnlyForNewRecords) {
    Open("0^0");
    // With no record held there is no current entry to edit, so the put is dropped and Update
    // sends nothing.
    rs->Edit();
    rs.Put("NAME", "", "dropped");
    rs->Update();
    EXPECT_EQ(Sent(), 0u);
    // AddNew needs no current record, so the same put is now kept and filed.
    rs->AddNew();
    rs.Put("NAME", "", "kept");
    server.Reply("1{RS}9{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^.01{IS}kept^C^");
}

TEST_F(RecordSetFiling, LinesOfMultiplesAndWordProcessing) {
    Open(Records(3));
    rs->MoveLast();
    rs->Edit();
    // The value splits at CR LF into one item per line, each sent under 3W with the entry number
    // given.
    rs.Put("TEXT", "57,1", "one\r\ntwo");
    // Unlike a plain field, a second put to the same text entry adds its line after the earlier
    // ones instead of replacing them.
    rs.Put("TEXT", "57,1", "three");
    // +1 and +2 ask the server for new entries, and puts under the same + name share one entry.
    rs.Put("NOTE", "57,+1", "new note");
    // A trailing CR LF leaves an empty last line, which is sent as its own empty item.
    rs.Put("NOTE", "57,+2", "ends\r\n");
    // Lines may also arrive joined by char 30, as word-processing text does.
    rs.Put("TEXT", "57,2", "a\x1e" "b");
    EXPECT_EQ(rs.Error(), "");
    // Seven results match the seven items in order: the +1 item gets 57,3 and both +2 items get
    // 57,4.
    server.Reply("1{RS}57,1{LS}57,1{LS}57,1{LS}57,3{LS}57,4{LS}57,4{LS}57,2{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()),
              "WEX FILER^VISIT^"
              "3W{NS}57,1{IS}one{LS}3W{NS}57,1{IS}two{LS}3W{NS}57,1{IS}three{LS}"
              "2!.01{NS}57,+1{IS}new note{LS}"
              "2!.01{NS}57,+2{IS}ends{LS}2!.01{NS}57,+2{IS}{LS}"
              "3W{NS}57,2{IS}a{RS}b^M^");
    EXPECT_EQ(rs.Error(), "");
    // Filed lines join what the record set holds; new entries take the
    // entry numbers the server answered.
    EXPECT_EQ(rs.Value("TEXT", "57,1"), "text3 one\r\ntext3 two\r\none\r\ntwo\r\nthree");
    EXPECT_EQ(rs.Value("NOTE", "57,3"), "new note");
    EXPECT_EQ(rs.Value("NOTE", "57,4"), "");
    // The two entries read at open keep their places, and the new ones follow under the numbers
    // the server gave.
    EXPECT_EQ(rs.Iens("NOTE"), "57,1^57,2^57,3^57,4");
    EXPECT_EQ(rs.Count(), 3);
}

TEST_F(RecordSetFiling, AtSignTravelsAsText) {
    Open(Records(1));
    rs->Edit();
    // The @ goes out unchanged, and the held value becomes @ as well.
    rs.Put("DOB", "", "@");
    server.Reply("1{RS}55{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^.03{NS}55{IS}@^M^");
    EXPECT_EQ(rs.Value("DOB"), "@");
}

TEST_F(RecordSetFiling, FailedFilingKeepsValuesAndDropsPending) {
    Open(Records(2));
    rs->Edit();
    rs.Put("NAME", "", "X");
    // A status of -1 marks failure; the text after it becomes Error(), and the held NAME stays
    // NAME1.
    server.Reply("-1{RS}Entry is locked{RS}");
    rs->Update();
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(rs.Value("NAME"), "NAME1");
    EXPECT_EQ(rs.Error(), "Entry is locked");
    // The pending changes are gone: nothing more to send.
    rs->Edit();
    rs->Update();
    EXPECT_EQ(Sent(), 1u);
}

TEST_F(RecordSetFiling, NoReplyIsAFailure) {
    Open(Records(2));
    rs->AddNew();
    rs.Put("NAME", "", "X");
    server.Reply("");
    // An empty reply counts as failure, so the add appends nothing and the first record stays
    // current.
    rs->Update();
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(rs.Error(), "No reply from the server");
    EXPECT_EQ(rs.Count(), 2);
    EXPECT_EQ(rs.Current(), 1);

    rs->Edit();
    rs.Put("NAME", "", "X");
    server.Reply("");
    rs->Update();
    EXPECT_EQ(rs.Error(), "No reply from the server");
    EXPECT_EQ(rs.Value("NAME"), "NAME1");

    // A closed connection sends nothing and says so.
    server.open = false;
    rs->Edit();
    rs.Put("NAME", "", "X");
    rs->Update();
    // Only the two earlier filings reached the server; this one was never sent.
    EXPECT_EQ(Sent(), 2u);
    EXPECT_EQ(rs.Error(), "No reply from the server");
}

TEST_F(RecordSetFiling, UpdateTwiceAndCancelUpdate) {
    Open(Records(1));
    rs->Edit();
    rs.Put("NAME", "", "X");
    server.Reply("-1{RS}No{RS}");
    rs->Update();
    // The failed filing dropped what was pending, so the second Update has nothing to send.
    rs->Update();
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(rs.Error(), "No");

    rs->Edit();
    rs.Put("NAME", "", "X");
    rs.Put("TEXT", "55,1", "Y");
    // CancelUpdate drops both puts, the plain one and the text one, so neither Update that follows
    // sends anything.
    rs->CancelUpdate();
    rs->Update();
    rs->Edit();
    rs->Update();
    EXPECT_EQ(Sent(), 1u);
    // By this point the earlier error No is no longer reported.
    EXPECT_EQ(rs.Error(), "");
}

TEST_F(RecordSetFiling, RefusedPutsStoreNothing) {
    Open(Records(1));
    rs->Edit();
    struct Case {
        const char *name, *iens, *value;
    };
    // Each value or entry string carries a caret, char 30, a control byte or a byte above 127.
    // Each Put must be refused with an error and store nothing.
    const Case cases[] = {
        {"NAME", "", "A^D"},          {"NAME", "", "a\x1e" "b"}, {"DOB", "", "\xaf"},
        {"NAME", "", "x\x14y"},       {"NAME", "", "x\x19y"},    {"NAME", "", "\x0f"},
        {"NAME", "", "\x04"},         {"NAME", "", "\xff"},      {"TEXT", "55,1", "a^b"},
        {"NOTE", "55,+1^D", "x"},     {"NOTE", "55,+1", "a\x1e" "b"},
    };
    for (const Case &c : cases) {
        rs.Put(c.name, c.iens, c.value);
        EXPECT_NE(rs.Error(), "") << Visible(c.value);
    }
    // Built with length 3 so the NUL stays inside the value; a plain literal would end at it.
    rs.Put("NAME", "", std::string("a\0b", 3));
    EXPECT_NE(rs.Error(), "");
    rs->Update();
    // None of the refused puts was held, so Update has nothing to send.
    EXPECT_EQ(Sent(), 0u);
    // Read-only fields are refused before anything else.
    rs->Edit();
    // Lower case and the -P suffix still resolve to PROV.
    rs.Put("prov-P", "", "x");
    EXPECT_EQ(rs.Error(), "PROV Is A READ ONLY Field. It's Value Can't Be Set!");
    rs->Update();
    EXPECT_EQ(Sent(), 0u);
}

TEST_F(RecordSetFiling, DeleteTheOnlyRecord) {
    Open(Records(1));
    // Delete names no field: the request carries only entry 55 with verb D.
    rs->Delete();
    server.Reply("1{RS}{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^{NS}55^D^");
    EXPECT_EQ(rs.Error(), "");
    // With nothing left, the set is at both ends at once and no record is current.
    EXPECT_EQ(rs.Count(), 0);
    EXPECT_EQ(rs.Current(), 0);
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    // A bookmark of 1 now points at nothing, so IEN reads empty.
    rs->put_BookMark(1);
    EXPECT_EQ(rs.Value("IEN"), "");
}

TEST_F(RecordSetFiling, DeleteTheLastOfThree) {
    Open(Records(3));
    rs->MoveLast();
    rs->Delete();
    server.Reply("1{RS}{RS}");
    rs->Update();
    // Removing the last record makes the new last one, 56, current, and its multiples stay
    // readable.
    EXPECT_EQ(rs.Count(), 2);
    EXPECT_EQ(rs.Current(), 2);
    EXPECT_EQ(rs.Value("NAME"), "NAME2");
    EXPECT_EQ(rs.Value("NOTE", "56,1"), "note2a");
}

TEST_F(RecordSetFiling, DeleteInTheMiddleRenumbersLaterRecords) {
    Open(Records(4));
    rs->MoveNext();
    // MoveNext from the first record makes entry 56 current, and that is the record deleted.
    rs->Delete();
    server.Reply("1{RS}{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^{NS}56^D^");
    EXPECT_EQ(rs.Count(), 3);
    // The position stays at 2 and now shows entry 57. The records after the deleted one keep their
    // own entry numbers and their multiple lines.
    EXPECT_EQ(rs.Current(), 2);
    EXPECT_EQ(rs.Value("IEN"), "57");
    EXPECT_EQ(rs.Value("NAME"), "NAME3");
    EXPECT_EQ(rs.Value("NOTE", "57,2"), "note3b");
    EXPECT_EQ(rs.Value("TEXT", "57,1"), "text3 one\r\ntext3 two");
    EXPECT_EQ(rs.Keys("NOTE"), "NOTE,2,57,1^NOTE,2,57,2");
    rs->MoveNext();
    EXPECT_EQ(rs.Value("IEN"), "58");
    EXPECT_EQ(rs.Value("DOB"), "DOB4");
    EXPECT_EQ(rs.Iens("NOTE"), "58,1^58,2");
    EXPECT_EQ(rs.Value("TEXT", "58,1"), "text4 one\r\ntext4 two");
    rs->MoveFirst();
    EXPECT_EQ(rs.Value("NAME"), "NAME1");
    EXPECT_EQ(rs.ValueCount("NOTE"), 2);
    rs->MoveLast();
    // MoveLast lands on 3, the new count.
    EXPECT_EQ(rs.Current(), 3);
}

TEST_F(RecordSetFiling, DeleteDropsPutsAndReportsFailures) {
    // The head counts 2, so the appended record without an entry number is never read and Count
    // stays 2.
    Open(Records(2) + "{LS}{IS}0{NS}no number{RS}");
    // Values put before a deletion are dropped, not filed.
    rs->Edit();
    rs.Put("NAME", "", "X");
    rs->Delete();
    server.Reply("-1{RS}Record in use{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^{NS}55^D^");
    // A refused deletion leaves the record held.
    EXPECT_EQ(rs.Error(), "Record in use");
    EXPECT_EQ(rs.Count(), 2);
    // The refused deletion also dropped the earlier put, so this edit has nothing to file.
    rs->Edit();
    rs->Update();
    EXPECT_EQ(Sent(), 1u);

    rs->Delete();
    server.Reply("");
    rs->Update();
    EXPECT_EQ(rs.Error(), "No reply from the server");
    EXPECT_EQ(rs.Count(), 2);

    server.open = false;
    rs->Delete();
    rs->Update();
    // Only the two earlier deletions were sent.
    EXPECT_EQ(Sent(), 2u);
    EXPECT_EQ(rs.Error(), "No reply from the server");
    EXPECT_EQ(rs.Value("NAME"), "NAME1");
    server.open = true;

    // MovePrevious from the first record leaves no current record, so this Delete sends nothing
    // and Error() reads empty.
    rs->MovePrevious();
    rs->Delete();
    rs->Update();
    EXPECT_EQ(Sent(), 2u);
    EXPECT_EQ(rs.Error(), "");
}

TEST_F(RecordSetFiling, DeleteARecordWithoutEntryNumber) {
    // The one record read has an empty entry number, so Delete stops with an error before any
    // request goes out.
    Open("1^0{LS}{IS}0{NS}no number{RS}");
    rs->Delete();
    rs->Update();
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(rs.Error(), "IEN Parameter Is NULL!");
}

TEST_F(RecordSetFiling, DeleteNodeRemovesTheEntryAndEntriesBelowIt) {
    Open("1^0{LS}57{IS}2,3,0{NS}three{RS}2,30,0{NS}thirty{RS}2,4,0{NS}four{RS}"
         "3,1,0{NS}t1{RS}3,2,0{NS}t2{RS}");
    // Case and the -P suffix are ignored here too. The node goes out as field 2!.01 with entry
    // 57,3 and verb D.
    rs->DeleteNode("note-P", "57,3");
    server.Reply("1{RS}{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^2!.01{NS}57,3^D^");
    EXPECT_EQ(rs.Error(), "");
    // Only 57,3 itself is removed; 57,30 merely starts with the same characters, so it stays.
    EXPECT_EQ(rs.Iens("NOTE"), "57,30^57,4");

    // A field number without "!" names the field "!.01".
    rs->DeleteNode("TEXT", "57,2");
    server.Reply("1{RS}{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^!.01{NS}57,2^D^");
    EXPECT_EQ(rs.Iens("TEXT"), "57,1");

    // The start of several entry-number strings: one request, all gone.
    rs->DeleteNode("NOTE", "57");
    server.Reply("1{RS}{RS}");
    rs->Update();
    EXPECT_EQ(Visible(server.LastRequest()), "WEX FILER^VISIT^2!.01{NS}57^D^");
    // Every NOTE entry under 57 is gone, while the record itself stays, with a count of 1.
    EXPECT_EQ(rs.Iens("NOTE"), "");
    EXPECT_EQ(rs.Count(), 1);
    EXPECT_EQ(rs.Value("IEN"), "57");
}

TEST_F(RecordSetFiling, DeleteNodeFailures) {
    struct Case {
        const char *iens, *reply, *error;
        bool sent;
    };
    // Each case checks the error text, whether a request went out, and that the held NOTE entries
    // are unchanged. The server's own text comes back with the "DeleteNode: " prefix.
    const Case cases[] = {
        {"", nullptr, "DeleteNode: No IENs String Sent For Node Deletion!", false},
        {"57,9", nullptr, "DeleteNode: Given IENs Do Not Match Any Existing IENs!", false},
        {"57,3", "-1{RS}Entry in use{RS}", "DeleteNode: Entry in use", true},
        {"57,3", "", "DeleteNode: No reply from the server", true},
    };
    Open("1^0{LS}57{IS}2,3,0{NS}three{RS}");
    for (const Case &c : cases) {
        const size_t before = Sent();
        // Replies are queued only for the cases that reach the server.
        if (c.reply) server.Reply(c.reply);
        rs->DeleteNode("NOTE", c.iens);
        rs->Update();
        EXPECT_EQ(rs.Error(), c.error);
        EXPECT_EQ(Sent(), before + (c.sent ? 1 : 0)) << c.error;
        EXPECT_EQ(rs.Iens("NOTE"), "57,3");
    }
    // Past the last record nothing of the record is held.
    rs->MoveNext();
    rs->DeleteNode("NOTE", "57,3");
    rs->Update();
    EXPECT_EQ(rs.Error(), "DeleteNode: Given IENs Do Not Match Any Existing IENs!");
    rs->MovePrevious();
    // Two steps back from past the end land before the first record, which gives a different error
    // from the no-match one above.
    rs->MovePrevious();
    rs->DeleteNode("NOTE", "57,3");
    rs->Update();
    EXPECT_EQ(rs.Error(), "DeleteNode: Current Record Index Is Not Pointing At A Valid Record!");
}
