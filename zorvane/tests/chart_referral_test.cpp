// The Specials tab's referral view end to end against the stand-in: the
// requests as the server receives them, the list and its paging row, the
// site parameters, the referral record by mode with its sections and
// comments, the list buttons and the comments file opener.
#include "chart_referral_env.h"

#include "platform/testing/pace.h"
#include "vantor/imfile.h"
#include "varnix/server/reply.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralcomments.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTreeWidget>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_referral_test_cases {

using namespace zorvane;
using namespace referral_env;

// Referrals 101 .. 100+n of patient 3, one a day back from 3251201.
std::string ManyReferrals(int n) {
    // Each referral adds three global lines in the same text form kReferralsUnlikeFiling uses, so
    // StartReferrals can append the result to its globals text.
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const int ien = 100 + i;
        // December 28 backwards, then November 28 backwards.
        const int date = 3250000 + (12 - (i - 1) / 28) * 100 + 28 - (i - 1) % 28;
        // Worked dates: i = 1 gives 3250000 + 1200 + 28 = 3251228, i = 28 gives 3251201, and i =
        // 29 moves to the month before, 3251128. With 32 referrals, referral 130 (i = 30) falls on
        // 3251127, the date in the paging key that the paging test expects. The zero node carries
        // that date, the number "R-" plus the IEN, and patient 3.
        out += "^SIVRAREF(" + std::to_string(ien) + ",0)=\"" + std::to_string(date) + "^R-" +
               std::to_string(ien) + "^3\"\n";
        // Node 12,1,0 gives each referral a purpose line, such as "PURPOSE 101" for the first.
        out += "^SIVRAREF(" + std::to_string(ien) + ",12,1,0)=\"PURPOSE " + std::to_string(ien) +
               "\"\n";
        // The "AC" node files the referral under patient 3, the patient the paging test opens. It
        // uses the same form that kReferralsUnlikeFiling uses to file referral 13 under patient 1.
        out += "^SIVRAREF(\"AC\",3," + std::to_string(ien) + ")=\"\"\n";
    }
    return out;
}

// Reads the position of the vertical scroll bar. A value of 0 means the list shows its top; the
// paging tests compare it before and after a press on the paging row.
int ScrollOf(zor::ListView &list) {
    return list.Tree()->verticalScrollBar()->value();
}

// The view is opened with a mode and a Modify state left over from earlier, so the test shows that
// the view resets both. It also records the two requests in the order they are sent.
TEST_F(ReferralTest, TheViewListsThePatientsReferralsAfterTheSiteParameters) {
    InChart([&](frmChart &c) {
        auto &s = c.Specials();
        // Leftovers of another view and of an earlier referral.
        gnReferralMode = 4;
        s.cmdModify.SetEnabled(true);
        Robot::Get().Click(c.cmdReferredCare);
        // The site parameters are asked for before the list. The list request carries patient 1, a
        // page size of 30, an empty key piece and an empty last piece.
        EXPECT_EQ(Requests(),
                  (std::vector<std::string>{"ZOR GETRCSITEPARAM^1", "ZOR GETREFERRALS^1^30^^"}));
        EXPECT_EQ(s.CurrentView(), frmChart::SpecialsTab::View::Referral);
        EXPECT_EQ(gnReferralMode, 0);
        EXPECT_TRUE(gbRefUseCategories);
        EXPECT_EQ(gnRefServiceCategoryRule, 2);
        // The view's own button is off while its view is showing.
        EXPECT_FALSE(c.cmdReferredCare.Enabled());
        EXPECT_TRUE(c.frSpecials.Visible());
        EXPECT_EQ(c.frSpecials.Caption(), " Referrals ");
        EXPECT_EQ(c.Lblsheet[6].Caption(), "Sivra");
        EXPECT_EQ(c.cmdPrintSpec.Caption(), "&Print Referral Letter");
        // The print button is as wide as its caption without the ampersand, plus four X's, in the
        // form's font.
        EXPECT_EQ(c.cmdPrintSpec.Width(), c.TextWidth("Print Referral LetterXXXX"));
        EXPECT_EQ(c.lvSpecials.FontName(), "MS Sans Serif");
        for (zor::CommandButton *b : {&s.cmdAdd, &s.cmdModify, &s.cmdDisplay, &c.cmdPrintSpec})
            EXPECT_TRUE(b->Visible());
        // One row of buttons, centred in the frame.
        const int gap = c.TextWidth("XX");
        EXPECT_EQ(s.cmdModify.Left(), s.cmdAdd.Left() + s.cmdAdd.Width() + gap);
        EXPECT_EQ(c.cmdPrintSpec.Left(), s.cmdDisplay.Left() + s.cmdDisplay.Width() + gap);
        // The row of buttons, from Add's left edge to the print button's right edge, is centred on
        // the frame's middle. The tolerance of 1 allows for integer halving on both sides: a frame
        // 501 wide whose left edge is at 100 has its middle at 350.
        const int middle = c.frSpecials.Left() + c.frSpecials.Width() / 2;
        EXPECT_LE(std::abs((s.cmdAdd.Left() + c.cmdPrintSpec.Left() + c.cmdPrintSpec.Width()) / 2 -
                           middle),
                  1);

        auto &cols = c.lvSpecials.ColumnHeaders();
        ASSERT_EQ(cols.Count(), 5);
        const char *titles[] = {"Referral #", "Purpose", "Referring Provider", "Initiated Date",
                                "IEN"};
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(cols(i).Text(), titles[i - 1]);
        // Column widths follow the font: 14 digit widths for the number and 30 X widths for the
        // purpose.
        EXPECT_EQ(cols(1).Width(), 14 * c.TextWidth("9"));
        EXPECT_EQ(cols(2).Width(), 30 * c.TextWidth("X"));
        // Referral 11 comes from the fixture folder, and 12 and 13 come from
        // kReferralsUnlikeFiling. Empty fields read <NONE>. Referral 12's date 3250610 reads
        // 06/10/25, and 13 has no date, so it reads <NONE>. Referral 12's type X does not keep it
        // off the list.
        EXPECT_EQ(Rows(c.lvSpecials),
                  (std::vector<std::string>{
                      "2025-0011|KNEE REPLACEMENT CONSULT|CLINICIAN,CASEY|11/05/25|11",
                      "2025-0012|<NONE>|<NONE>|06/10/25|12", "2024-0013|<NONE>|<NONE>|<NONE>|13"}));
        // Until a row is pressed, Add is the only button that can be used.
        EXPECT_TRUE(s.cmdAdd.Enabled());
        for (zor::CommandButton *b : {&s.cmdModify, &s.cmdDisplay, &c.cmdPrintSpec})
            EXPECT_FALSE(b->Enabled());
        // Three referrals fit on one page, so no paging key is kept.
        EXPECT_TRUE(s.sReferralMoreKey.empty());
    });
}

TEST_F(ReferralTest, APatientWithoutReferralsAndAUserWithoutTheProgramsKey) {
    // The test pairs both conditions, so it shows only that, together, they leave the single
    // placeholder row and no visible buttons.
    StartReferrals(kNurse);
    gsPatientIEN = "2";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdReferredCare);
        EXPECT_EQ(Rows(c.lvSpecials), (std::vector<std::string>{"No Referrals"}));
        auto &s = c.Specials();
        for (zor::CommandButton *b : {&s.cmdAdd, &s.cmdModify, &s.cmdDisplay, &c.cmdPrintSpec})
            EXPECT_FALSE(b->Visible());
    });
}

TEST_F(ReferralTest, TheServerRefusesAUserWithoutTheReferralKey) {
    StartReferrals(kNoReferrals);
    InChart([&](frmChart &c) {
        // Both expected boxes are queued before the calls that raise them. The site parameters and
        // the list are each refused with a message naming the missing key.
        Robot::Get().ExpectMsgBox("ZORSPRC");
        Robot::Get().ExpectMsgBox("ZORSPRC");
        c.GetSiteParameters();
        c.LoadRefs();
        // A refused list leaves no rows at all, not even the placeholder.
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 0);
        gsReferralIEN = "11";
        Robot::Get().ExpectMsgBox("ZORSPRC");
        // A refused record fetch shows its own box and then returns false.
        EXPECT_FALSE(c.GetReferralData());
    });
}

// Thirty a page from the stand-in; the paging row fetches the next page
// with the key it carried and scrolls it into view.
TEST_F(ReferralTest, PagesOfThirtyWithTheMoreRow) {
    // Patient 3 gets 32 referrals, two more than a page holds.
    StartReferrals(kClinician, ManyReferrals(32));
    gsPatientIEN = "3";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdReferredCare);
        zor::ListView &list = c.lvSpecials;
        // Thirty referrals, then the paging row.
        ASSERT_EQ(list.ListItems().Count(), 31);
        EXPECT_EQ(list.ListItems()(1).Text(), "R-101");
        // The paging row fills every other column with four dots.
        EXPECT_EQ(Rows(list).back(), "..MORE|....|....|....|....");
        const std::string key = c.Specials().sReferralMoreKey;
        // The key is the 30th referral's date and IEN, as traced in ManyReferrals: 3251127 and
        // 130.
        EXPECT_EQ(key, "3251127,130");
        list.ListItems()(1).EnsureVisible();
        // The list starts at its top, so the later scroll check proves that the press moved it.
        ASSERT_EQ(ScrollOf(list), 0);
        PressRow(list, 31);
        // The next-page request carries the key in the fourth piece and ends with an empty piece,
        // as the first request did.
        EXPECT_EQ(Requests().back(), "ZOR GETREFERRALS^3^30^" + key + "^");
        // The paging row is replaced by the last two referrals, 131 and 132. No new paging row
        // follows, so the key is cleared.
        ASSERT_EQ(list.ListItems().Count(), 32);
        EXPECT_EQ(list.ListItems()(31).Text(), "R-131");
        EXPECT_EQ(list.ListItems()(32).Text(), "R-132");
        EXPECT_TRUE(c.Specials().sReferralMoreKey.empty());
        EXPECT_GT(ScrollOf(list), 0);
        // The press landed on the paging row, which is no referral, so Modify and the letter
        // button stay off.
        EXPECT_FALSE(c.Specials().cmdModify.Enabled());
        EXPECT_FALSE(c.cmdPrintSpec.Enabled());
    });
}

// What the next-page replies do to the paging row and its key.
TEST_F(ReferralTest, NextPageRepliesKeepOrRemoveThePagingRow) {
    struct Case {
        const char *name;
        std::string reply; // without the end byte
        const char *message;
        std::vector<std::string> rows; // after the press
        std::string key;
    };
    // The first reply counts three records: two referrals and the paging record, whose second
    // piece K7 is the key. The second referral's empty pieces give <NONE> cells.
    const std::string first =
        "3" + RS + "21^A-1^FIRST^DOC,A^C^3251101" + RS + "22^A-2^^^^" + RS + "..MORE^K7" + RS;
    const std::vector<std::string> firstRows = {
        "A-1|FIRST|DOC,A|11/01/25|21", "A-2|<NONE>|<NONE>|<NONE>|22", "..MORE|....|....|....|...."};
    // Worked cases: "0" removes the paging row and adds nothing. An empty reply keeps the row and
    // K7 and shows a box, and so does an error, whose text is the record after "-1". 4E15 is
    // refused whole. A count of 5 with one record and a new paging record reads what is there and
    // takes K8.
    const Case cases[] = {
        {"count 0 removes the row", "0" + RS, nullptr, {firstRows[0], firstRows[1]}, ""},
        {"empty reply keeps it", "", "No Referral Data Returned!", firstRows, "K7"},
        {"error keeps it", "-1" + RS + "Referral list is locked" + RS, "Referral list is locked",
         firstRows, "K7"},
        {"a further page",
         "2" + RS + "23^A-3^THIRD^^^3250101" + RS + "..MORE^K8" + RS,
         nullptr,
         {firstRows[0], firstRows[1], "A-3|THIRD|<NONE>|01/01/25|23", "..MORE|....|....|....|...."},
         "K8"},
        {"a count no page holds keeps it", "4E15" + RS + "23^A-3^THIRD^^^3250101" + RS,
         "Invalid Data Returned!: 4E15", firstRows, "K7"},
        {"a count past the page's records: those it carries",
         "5" + RS + "23^A-3^THIRD^^^3250101" + RS + "..MORE^K8" + RS,
         nullptr,
         {firstRows[0], firstRows[1], "A-3|THIRD|<NONE>|01/01/25|23", "..MORE|....|....|....|...."},
         "K8"},
    };
    // Each case checks one second reply against the same first page.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts a fresh environment, so neither the procedure registered below nor the
        // globals of the previous case carry over.
        StartReferrals(kClinician);
        std::vector<std::string> sent;
        // The procedure answers the first call with the first page and every later call with the
        // case's reply. It keeps each request text so the next-page request can be checked.
        env->Server().registerProcedure("ZOR GETREFERRALS",
                                        [&](varnix::Session &, const varnix::Request &r) {
                                            sent.push_back(r.text);
                                            return sent.size() == 1 ? first : k.reply;
                                        });
        InChart([&](frmChart &c) {
            Robot::Get().Click(c.cmdReferredCare);
            ASSERT_EQ(Rows(c.lvSpecials), firstRows);
            EXPECT_EQ(c.Specials().sReferralMoreKey, "K7");
            // The box is expected before the press that raises it.
            if (k.message) Robot::Get().ExpectMsgBox(k.message);
            PressRow(c.lvSpecials, 3);
            ASSERT_EQ(sent.size(), 2u);
            // The next-page request is for patient 1, 30 a page, with key K7.
            EXPECT_EQ(sent[1], "ZOR GETREFERRALS^1^30^K7^");
            EXPECT_EQ(Rows(c.lvSpecials), k.rows);
            EXPECT_EQ(c.Specials().sReferralMoreKey, k.key);
            // Every case expects the list to still be at its top after the press.
            EXPECT_EQ(ScrollOf(c.lvSpecials), 0);
        });
    }
}

// What the list shows of each reply: failures list nothing and say why; a
// reply counting more referrals than it carries lists those it carries and
// nothing blank for the rest, at once (a row per counted record took
// seconds for a count of 32767).
TEST_F(ReferralTest, ListRepliesAndTheirRows) {
    // Records are read by piece: 1 is the IEN, 2 the number, 3 the purpose, 4 the provider and 6
    // the date. So "21^A-1^X^^^3251101" gives the row "A-1|X|<NONE>|11/01/25|21".
    const std::string one = "21^A-1^X^^^3251101", two = "22^A-2^Y^^^3251101";
    const std::string oneRow = "A-1|X|<NONE>|11/01/25|21", twoRow = "A-2|Y|<NONE>|11/01/25|22";
    struct Case {
        const char *name;
        std::string reply;
        const char *message; // nullptr: none
        std::vector<std::string> rows;
    };
    // A count of 32767, the largest accepted, with two records lists just those two. Counts of
    // 32768 and beyond are refused, with their text in the box. A count of 3 whose last record
    // lacks its separator still reads that record. A bare count of 1 lists nothing. A count of 1
    // followed by two records reads only the first.
    const Case cases[] = {
        {"empty", "", "No Referral Data Returned!", {}},
        {"error", "-1" + RS + "No such patient" + RS, "No such patient", {}},
        // Counts no page holds: refused, not read as that many empty rows
        // (nor converted past a long).
        {"past a long", "99999999999" + RS + one + RS, "Invalid Data Returned!: 9999", {}},
        {"1E30", "1E30" + RS + one + RS, "Invalid Data Returned!: 1E30", {}},
        {"past the cap", "32768" + RS, "Invalid Data Returned!: 32768", {}},
        {"two of the most a count holds",
         "32767" + RS + one + RS + two + RS,
         nullptr,
         {oneRow, twoRow}},
        {"the last without its separator", "3" + RS + one + RS + two, nullptr, {oneRow, twoRow}},
        {"an empty record carried is a row",
         "3" + RS + one + RS + RS,
         nullptr,
         {oneRow, "|<NONE>|<NONE>|<NONE>"}},
        {"none carried", "1", nullptr, {}},
        {"fewer counted than carried", "1" + RS + one + RS + two + RS, nullptr, {oneRow}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        StartReferrals(kClinician);
        // Only the list procedure is replaced; it answers every call with the case's reply.
        env->Server().registerProcedure(
            "ZOR GETREFERRALS",
            [&](varnix::Session &, const varnix::Request &) { return k.reply; });
        InChart([&](frmChart &c) {
            if (k.message) Robot::Get().ExpectMsgBox(k.message);
            // The time the click takes is bounded by a two-second limit passed through
            // zor::pace::Paced. A count of 32767 must not become one row per counted record.
            QElapsedTimer took;
            took.start();
            Robot::Get().Click(c.cmdReferredCare);
            EXPECT_LT(took.elapsed(), zor::pace::Paced(2000));
            EXPECT_EQ(Rows(c.lvSpecials), k.rows);
            // The frame shows whatever the reply was.
            EXPECT_TRUE(c.frSpecials.Visible());
        });
    }
}

// The site parameter record sets the two globals from its pieces 8 and 9. Piece 8 equal to 1 turns
// categories on, and piece 9 is the rule number, with empty read as 0. A failed reply shows a box
// and leaves both globals unchanged.
TEST_F(ReferralTest, SiteParameters) {
    struct Case {
        const char *name;
        std::string reply;
        const char *message;
        bool categories;
        int rule;
    };
    // Earlier values: true and 7.
    const Case cases[] = {
        {"piece 8 is 1, piece 9 is 2", "1" + RS + "^^^^^^^1^2" + RS, nullptr, true, 2},
        {"piece 8 not 1, piece 9 empty", "1" + RS + "^^^^^^^Y^" + RS, nullptr, false, 0},
        {"piece 9 is 1", "1" + RS + "^^^^^^^0^1" + RS, nullptr, false, 1},
        {"empty reply", "", "No Site Parameter Data Returned!", true, 7},
        {"count 0", "0" + RS, "No Site Parameter Data Returned!", true, 7},
        {"error", "-1" + RS + "Division not set up" + RS, "Division not set up", true, 7},
    };
    // Each case starts a fresh environment and registers its own site parameter reply.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        StartReferrals(kClinician);
        env->Server().registerProcedure(
            "ZOR GETRCSITEPARAM",
            [&](varnix::Session &, const varnix::Request &) { return k.reply; });
        InChart([&](frmChart &c) {
            // The values set before the click are the earlier values that a failed reply must
            // leave untouched.
            gbRefUseCategories = true;
            gnRefServiceCategoryRule = 7;
            if (k.message) Robot::Get().ExpectMsgBox(k.message);
            Robot::Get().Click(c.cmdReferredCare);
            EXPECT_EQ(gbRefUseCategories, k.categories);
            EXPECT_EQ(gnRefServiceCategoryRule, k.rule);
            // The list loads either way.
            EXPECT_EQ(c.lvSpecials.ListItems().Count(), 3);
        });
    }
}

// The stand-in's referral 11 in each mode.
TEST_F(ReferralTest, TheRecordByMode) {
    // Display modes put fifteen dashes in place of an empty value, as the estimated length of stay
    // shows.
    const std::string dashes(15, '-');
    struct Case {
        int mode;
        std::string initiated, created, beginDOS, estLOS, drg, dateModified;
        bool comments;
    };
    // Modes 0 and 3 give dates as MM/DD/YY and leave empty values empty. Modes 2 and 4 spell dates
    // out, as in "NOV 05, 2025", and fill empty values with dashes. Only mode 3 leaves the
    // comments as they were.
    const Case cases[] = {
        {0, "11/05/25", "11/04/25", "12/02/25", "", "KNEE PROCEDURES", "11/06/25", true},
        {2, "NOV 05, 2025", "NOV 04, 2025", "DEC 02, 2025", dashes, "KNEE PROCEDURES",
         "NOV 06, 2025", true},
        {3, "11/05/25", "11/04/25", "12/02/25", "", "KNEE PROCEDURES", "11/06/25", false},
        {4, "NOV 05, 2025", "NOV 04, 2025", "DEC 02, 2025", dashes, "KNEE PROCEDURES",
         "NOV 06, 2025", true},
    };
    // All four modes run in one chart, each fetch overwriting the globals set by the one before.
    InChart([&](frmChart &c) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.mode);
            gnReferralMode = static_cast<int16_t>(k.mode);
            // The comments are seeded with "EARLIER", so mode 3, which reads none, shows them
            // kept.
            gaRefComments = {"", "EARLIER"};
            gsReferralIEN = "11";
            ASSERT_TRUE(c.GetReferralData());
            // The record request ends with a piece holding a single space.
            EXPECT_EQ(Requests().back(), "ZOR GETREFERRALDATA^11^ ");
            EXPECT_EQ(gsRefDateInitiated, k.initiated);
            EXPECT_EQ(gsRefDateCreated, k.created);
            EXPECT_EQ(gsRefBeginDOS, k.beginDOS);
            EXPECT_EQ(gsRefEstLOS, k.estLOS);
            EXPECT_EQ(gsRefDateModified, k.dateModified);
            EXPECT_EQ(gsRefDRG, k.drg);
            EXPECT_EQ(gsChosenProvider, "CLINICIAN,CASEY");
            EXPECT_EQ(gsChosenProviderIEN, "2");
            EXPECT_EQ(gsRefType, "DUNMO");
            EXPECT_EQ(gsRefFromFacilityIEN, "1");
            EXPECT_EQ(gsRefVendor, "VALLEY ORTHOPEDICS");
            EXPECT_EQ(gsRefVendorIEN, "1");
            EXPECT_EQ(gsRefToFacility, "LAKEVIEW HOSPITAL");
            EXPECT_EQ(gsRefPrimaryPayor, "QORVEL");
            EXPECT_EQ(gsRefICDCategory, "MUSCULOSKELETAL");
            EXPECT_EQ(gsRefCPTCategory, "SURGERY");
            EXPECT_EQ(gsRefPatientType, "OUTPATIENT");
            EXPECT_EQ(gsRefToClinic, "PODIATRY");
            EXPECT_EQ(gsRefCreatedBy, "PROGRAMMER,PAT");
            EXPECT_EQ(gsPriority, "3");
            EXPECT_EQ(gsRefSendMedInfo, "YES");
            EXPECT_EQ(gsRefVisits, "2");
            EXPECT_EQ(gsRefLOS, "8");
            EXPECT_EQ(gsRefPurpose, "KNEE REPLACEMENT CONSULT");
            EXPECT_EQ(gsRefSchedulerNotes, "CALL PATIENT FIRST");
            EXPECT_EQ(gsRefScheduleWithin, "14");
            EXPECT_EQ(gsRefNumber, "2025-0011");
            EXPECT_EQ(gsRefStatus, "CLOSED-FINAL RESOLUTION UNKNOWN");

            EXPECT_TRUE(gbRefHasServiceCategories);
            // Like every array here, the categories start with an empty element 0, so the first
            // entry is at index 1.
            EXPECT_EQ(gaRefServiceCategories,
                      (std::vector<std::string>{"", "ORTHOPEDICS", "IMAGING"}));
            EXPECT_EQ(gaRefServiceCategoryIENs, (std::vector<std::string>{"", "1", "2"}));
            EXPECT_TRUE(gbRefHasDiagnoses);
            EXPECT_EQ(gaRefDxCode, (std::vector<std::string>{"", "M17.11", "M25.561"}));
            EXPECT_EQ(gaRefDxText[1], "PRIMARY OSTEOARTHRITIS, RIGHT KNEE");
            EXPECT_EQ(gaRefDxNarrative[2], "KNEE GIVES WAY");
            EXPECT_EQ(gaRefDxStatus, (std::vector<std::string>{"", "FINAL", "PROVISIONAL"}));
            EXPECT_TRUE(gbRefHasProcedures);
            EXPECT_EQ(gaRefPxCode, (std::vector<std::string>{"", "27447"}));
            EXPECT_EQ(gaRefPxText[1], "TOTAL KNEE ARTHROPLASTY");
            EXPECT_EQ(gaRefPxStatus[1], "PROVISIONAL");

            // Three lines give four entries, the date first; an empty
            // comment adds nothing; none are read for the form.
            EXPECT_EQ(gbRefHasComments, k.comments);
            if (k.comments)
                EXPECT_EQ(gaRefComments,
                          (std::vector<std::string>{"", "NOV 04, 2025", "PAIN FOR TWO YEARS",
                                                    "FAILED INJECTIONS", "XRAY: BONE ON BONE",
                                                    "NOV 06, 2025", "CLEARED BY CARDIOLOGY"}));
            else
                EXPECT_EQ(gaRefComments, (std::vector<std::string>{"", "EARLIER"}));
        }
        // Referral 12 after 11: no sections, so the flags fall and the
        // arrays keep 11's entries; the empty values in both forms.
        for (int mode : {4, 3}) {
            gnReferralMode = static_cast<int16_t>(mode);
            gsReferralIEN = "12";
            ASSERT_TRUE(c.GetReferralData());
            // Mode 4 fills empty values with dashes and mode 3 leaves them empty. In both modes
            // the status still reads ACTIVE.
            const std::string fill = mode == 4 ? dashes : "";
            EXPECT_EQ(gsRefType, fill);
            EXPECT_EQ(gsRefCreatedBy, fill);
            EXPECT_EQ(gsRefPurpose, fill);
            EXPECT_EQ(gsRefDateCreated, fill);
            EXPECT_EQ(gsRefPrimaryPayor, fill);
            EXPECT_EQ(gsRefStatus, "ACTIVE");
            EXPECT_EQ(gsRefVendorIEN, "");
            EXPECT_FALSE(gbRefHasDiagnoses);
            EXPECT_FALSE(gbRefHasServiceCategories);
            EXPECT_FALSE(gbRefHasProcedures);
            EXPECT_FALSE(gbRefHasComments);
            // The diagnosis codes are still 11's, because a record without sections does not clear
            // them.
            EXPECT_EQ(gaRefDxCode, (std::vector<std::string>{"", "M17.11", "M25.561"}));
        }
    });
}

// The code tables, "DXS" status, sections and failures from made-up replies.
TEST_F(ReferralTest, CodesSectionsAndFailuresOfTheRecord) {
    // The reply is captured by reference, so each step sets it before the call that reads it.
    std::string reply;
    env->Server().registerProcedure(
        "ZOR GETREFERRALDATA", [&](varnix::Session &, const varnix::Request &) { return reply; });
    // Builds the main record: "DATA", then pieces 2 to 41, each after a backquote and empty unless
    // given. For example, {{5, "X"}} gives "DATA````X" followed by 36 more backquotes, so X is
    // piece 5.
    auto data = [](const std::map<int, std::string> &pieces) {
        std::string out = "DATA";
        for (int i = 2; i <= 41; ++i) {
            auto it = pieces.find(i);
            out += "`" + (it == pieces.end() ? std::string() : it->second);
        }
        return out;
    };
    auto counted = [](const std::vector<std::string> &records) {
        return varnix::CountedReply(records);
    };
    InChart([&](frmChart &c) {
        gsReferralIEN = "5";
        gnReferralMode = 3;
        // Each code names the piece it goes in, the global it should set and the text expected
        // there in mode 3.
        struct Code {
            int piece;
            std::string code;
            std::string *var;
            std::string text;
        };
        // Unknown codes, such as X for the type or 9 for the payor, give an empty text in this
        // mode, and so do empty codes.
        const Code codes[] = {
            {5, "C", &gsRefType, "DUNMO"},
            {5, "I", &gsRefType, "QORVEL (ANOTHER FACILITY)"},
            {5, "O", &gsRefType, "OTHER"},
            {5, "N", &gsRefType, "IN-HOUSE"},
            {5, "X", &gsRefType, ""},
            {14, "2", &gsRefPrimaryPayor, "MEDICARE"},
            {14, "8", &gsRefPrimaryPayor, "WORKMAN'S COMPENSATION"},
            {14, "9", &gsRefPrimaryPayor, ""},
            {19, "I", &gsRefPatientType, "INPATIENT"},
            {19, "O", &gsRefPatientType, "OUTPATIENT"},
            {26, "0", &gsRefSendMedInfo, "NO"},
            {26, "1", &gsRefSendMedInfo, "YES"},
            {26, "", &gsRefSendMedInfo, ""},
            {40, "A", &gsRefStatus, "ACTIVE"},
            {40, "C1", &gsRefStatus, "CLOSED-COMPLETED"},
            {40, "C2", &gsRefStatus, "CLOSED-FINAL RESOLUTION UNKNOWN"},
            {40, "X", &gsRefStatus, "CLOSED-NOT COMPLETED"},
            {40, "", &gsRefStatus, ""},
        };
        for (const Code &k : codes) {
            SCOPED_TRACE(std::to_string(k.piece) + " " + k.code);
            // Each reply holds the main record with only this one piece set.
            reply = counted({data({{k.piece, k.code}})});
            ASSERT_TRUE(c.GetReferralData());
            EXPECT_EQ(*k.var, k.text);
        }
        // A count past the records: the record carried is read.
        reply = "32767" + RS + data({{40, "A"}}) + RS;
        // The status is cleared first, so ACTIVE can only come from the record just read.
        gsRefStatus.clear();
        ASSERT_TRUE(c.GetReferralData());
        EXPECT_EQ(gsRefStatus, "ACTIVE");
        // The filler for an unknown code in display mode; piece 7 up to a caret.
        gnReferralMode = 4;
        // Mode 4 puts dashes in place of the unknown type, and piece 7 "NORTHSIDE^101" keeps only
        // NORTHSIDE.
        reply = counted({data({{5, "X"}, {7, "NORTHSIDE^101"}})});
        gaRefComments = {""};
        ASSERT_TRUE(c.GetReferralData());
        EXPECT_EQ(gsRefType, std::string(15, '-'));
        EXPECT_EQ(gsRefFromFacility, "NORTHSIDE");

        // Sections: rows before their count or beyond it are dropped; an
        // empty count changes nothing; other tags and empty records pass.
        gnReferralMode = 3;
        // Traced: "DXS`9`EARLY`" comes before any count and is dropped. DXC`2 allows two rows. DXS
        // 1 with F reads FINAL, and DXS 2 with an empty status reads PROVISIONAL. The empty record
        // and ZZZ pass. DXS 3 is beyond the count and is dropped. PXC` is an empty count, so PXS`7
        // stands under no count and no procedures are set. SVCC`1 followed by SVCD`4 keeps CARDIO.
        reply = counted({data({}), "DXS`9`EARLY`", "DXC`2", "DXS`1`A01`ONE`N1`F", "", "ZZZ`x",
                         "DXS`2`A02`TWO``", "DXS`3`A03`THREE``F", "PXC`", "PXS`7`P7`", "SVCC`1",
                         "SVCD`4`CARDIO"});
        ASSERT_TRUE(c.GetReferralData());
        EXPECT_TRUE(gbRefHasDiagnoses);
        EXPECT_EQ(gaRefDxIEN, (std::vector<std::string>{"", "1", "2"}));
        EXPECT_EQ(gaRefDxStatus, (std::vector<std::string>{"", "FINAL", "PROVISIONAL"}));
        EXPECT_EQ(gaRefDxNarrative[1], "N1");
        EXPECT_FALSE(gbRefHasProcedures);
        EXPECT_TRUE(gbRefHasServiceCategories);
        EXPECT_EQ(gaRefServiceCategories, (std::vector<std::string>{"", "CARDIO"}));

        // Failures leave the current referral as it was, and say so.
        gsRefNumber = "KEPT";
        struct Failure {
            std::string reply;
            const char *message;
        };
        // A reply that carries sections but no DATA record fails the same way a count of 0 does.
        const Failure failures[] = {
            {"", "No Data Returned! (Referral Data)"},
            {"0" + RS, "No Referral Data Is Available From The Server!"},
            {"-1" + RS + "Referral is locked" + RS, "Referral is locked"},
            {counted({"DXC`1", "DXS`1`A`B`C`F"}), "No Referral Data Is Available From The Server!"},
            // Counted but never sent.
            {"32767" + RS + "DXC`1" + RS, "No Referral Data Is Available From The Server!"},
        };
        for (const Failure &f : failures) {
            SCOPED_TRACE(f.message);
            reply = f.reply;
            Robot::Get().ExpectMsgBox(f.message);
            EXPECT_FALSE(c.GetReferralData());
            // Each failure returns false, shows its box and keeps KEPT.
            EXPECT_EQ(gsRefNumber, "KEPT");
        }
    });
}

TEST_F(ReferralTest, AddEditAndDisplay) {
    // The openers record the globals each opening sees, in the order of the openings.
    std::vector<std::string> opened;
    ChartOpeners().Sivra = [&] {
        opened.push_back("Sivra " + std::to_string(gnReferralMode) + " " + gsReferralIEN + " " +
                         gsRefNumber);
    };
    ChartOpeners().DispRef = [&] {
        opened.push_back("DispRef " + std::to_string(gnReferralMode) + " " +
                         std::to_string(gnRefDisplayMode) + " " + gsLetterReferralIEN + " " +
                         gsRefDateInitiated);
    };
    InChart([&](frmChart &c) {
        auto &s = c.Specials();
        Robot::Get().Click(c.cmdReferredCare);
        // The number of requests once the view is open, used to prove that the presses below send
        // none.
        const size_t loads = Requests().size();
        // Counts only first-page list requests, so it goes up by one each time the list is read
        // again.
        auto listLoads = [&] {
            int n = 0;
            for (const std::string &r : Requests())
                n += r == "ZOR GETREFERRALS^1^30^^";
            return n;
        };
        ASSERT_EQ(listLoads(), 1);

        // No row highlighted yet (a press in another list notwithstanding):
        // nothing.
        ASSERT_EQ(c.lvSpecials.SelectedItem(), nullptr);
        // A hit row of -1, 1 or 9, with both buttons forced on, still opens nothing while no row
        // of this list is selected.
        for (int hit : {-1, 1, 9}) {
            c.nHitRow = hit;
            s.cmdModify.SetEnabled(true);
            s.cmdDisplay.SetEnabled(true);
            Robot::Get().Click(s.cmdModify);
            Robot::Get().Click(s.cmdDisplay);
        }
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(Requests().size(), loads);

        // Add opens the form in mode 2 with no IEN and no number, giving "Sivra 2  ", and the list
        // is read again.
        Robot::Get().Click(s.cmdAdd);
        EXPECT_EQ(gnReferralMode, 2);
        EXPECT_EQ(listLoads(), 2);

        PressRow(c.lvSpecials, 1);
        EXPECT_TRUE(s.cmdModify.Enabled());
        // Modify on row 1 opens mode 3 for referral 11 with its number. It sets the letter IEN as
        // well and reloads the list.
        Robot::Get().Click(s.cmdModify);
        EXPECT_EQ(gsReferralIEN, "11");
        EXPECT_EQ(gsLetterReferralIEN, "11");
        EXPECT_EQ(listLoads(), 3);
        // The referral edited stays chosen in the list read again.
        ASSERT_NE(c.lvSpecials.SelectedItem(), nullptr);
        EXPECT_EQ(c.lvSpecials.SelectedItem()->SubItem(4), "11");
        EXPECT_TRUE(s.cmdModify.Enabled());

        PressRow(c.lvSpecials, 2);
        // Display on row 2 opens mode 4. The letter IEN becomes 12, and the date initiated is
        // spelled out as "JUN 10, 2025".
        Robot::Get().Click(s.cmdDisplay);
        EXPECT_EQ(listLoads(), 4);
        EXPECT_EQ(opened, (std::vector<std::string>{"Sivra 2  ", "Sivra 3 11 2025-0011",
                                                    "DispRef 4 11 12 JUN 10, 2025"}));

        // A failed fetch opens nothing, and the list is loaded again.
        opened.clear();
        // An empty record reply makes the fetch fail.
        env->Server().registerProcedure(
            "ZOR GETREFERRALDATA",
            [](varnix::Session &, const varnix::Request &) { return std::string(); });
        PressRow(c.lvSpecials, 1);
        Robot::Get().ExpectMsgBox("No Data Returned! (Referral Data)");
        Robot::Get().Click(s.cmdModify);
        EXPECT_TRUE(opened.empty());
        // The list is read again even though nothing opened.
        EXPECT_EQ(listLoads(), 5);

        // A double-click on the paging row fetches the page and edits nothing.
        env->Server().registerProcedure(
            "ZOR GETREFERRALS", [](varnix::Session &, const varnix::Request &r) {
                if (r.piece(4).empty()) return "2" + RS + "11^2025-0011^^^^" + RS + "..MORE^K" + RS;
                return "1" + RS + "12^2025-0012^^^^" + RS;
            });
        env->Server().registerProcedure("ZOR GETREFERRALDATA",
                                        [](varnix::Session &, const varnix::Request &) {
                                            // The record reply is just a DATA record whose second
                                            // piece is a date.
                                            return "1" + RS + "DATA`3251105" + RS;
                                        });
        c.LoadRefs();
        // Its first press fetches the page; the second edits no row.
        Robot::Get().DblClickAt(c.lvSpecials, 200, float(c.lvSpecials.RowTop(2) + c.lvSpecials.RowHeight() / 2));
        EXPECT_EQ(Rows(c.lvSpecials).back(), "2025-0012|<NONE>|<NONE>|<NONE>|12");
        EXPECT_TRUE(opened.empty());
        // ... while a double-click on a referral row edits it.
        PressRow(c.lvSpecials, 2);
        Robot::Get().DblClick(c.lvSpecials);
        // The number is empty because the record reply carries none.
        EXPECT_EQ(opened, (std::vector<std::string>{"Sivra 3 12 "}));
        opened.clear();

        // "No Referrals" is no row to edit.
        env->Server().registerProcedure(
            "ZOR GETREFERRALS",
            [](varnix::Session &, const varnix::Request &) { return "0" + RS; });
        // A count of 0 gives the single "No Referrals" row.
        c.LoadRefs();
        PressRow(c.lvSpecials, 1);
        Robot::Get().DblClick(c.lvSpecials);
        EXPECT_TRUE(opened.empty());
    });
}

// Edit, Display and the letter take the highlighted row, wherever a sort or
// a keyboard move has taken it since the row was pressed.
TEST_F(ReferralTest, EveryActionTakesTheHighlightedRow) {
    ConnectChartPrinting();
    std::vector<std::string> opened;
    ChartOpeners().Sivra = [&] { opened.push_back("Sivra " + gsReferralIEN + " " + gsRefNumber); };
    ChartOpeners().DispRef = [&] {
        opened.push_back("DispRef " + gsReferralIEN + " " + gsRefNumber);
    };
    ChartOpeners().SivraLetter = [&] {
        opened.push_back("Letter " + gsLetterReferralIEN + " " + gsRefNumber);
        gbDialogOK = kFalse;
    };
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        auto &s = c.Specials();
        r.Click(c.cmdReferredCare);
        // Row 1 is 2025-0011 (KNEE REPLACEMENT CONSULT); by purpose it goes
        // last, after the two without one, and stays highlighted.
        PressRow(c.lvSpecials, 1);
        r.ClickColumn(c.lvSpecials, 2);
        ASSERT_EQ(c.lvSpecials.ListItems()(3).SubItem(4), "11");
        ASSERT_TRUE(c.lvSpecials.ListItems()(3).Selected());
        // Modify takes referral 11 from row 3, not the referral that now sits in row 1.
        r.Click(s.cmdModify);
        // The list is loaded again in its own order, 11 first: a keyboard
        // move down highlights 2025-0012.
        PressRow(c.lvSpecials, 1);
        // The reload restores the server's order, 11, 12, 13, so one step down from row 1 is 12.
        r.PressKey(c.lvSpecials, zor::vbKeyDown);
        r.Click(s.cmdDisplay);
        PressRow(c.lvSpecials, 1);
        // End moves to the last row, 13, and its letter is what the print button asks for once the
        // dialog is answered.
        r.PressKey(c.lvSpecials, zor::vbKeyEnd);
        r.AnswerPrintDialog(true);
        r.Click(c.cmdPrintSpec);
        // Enter on the highlighted row edits it.
        PressRow(c.lvSpecials, 1);
        r.PressKey(c.lvSpecials, zor::vbKeyDown);
        r.PressKey(c.lvSpecials, zor::vbKeyReturn);
    });
    // One opening per action, in order, each naming the referral of the row highlighted at that
    // moment.
    EXPECT_EQ(opened, (std::vector<std::string>{"Sivra 11 2025-0011", "DispRef 12 2025-0012",
                                                "Letter 13 2024-0013", "Sivra 12 2025-0012"}));
}

// Print Referral Letter without a referral in the highlighted row says why
// nothing prints, before any printer is asked for.
TEST_F(ReferralTest, NoLetterWithoutAReferral) {
    ConnectChartPrinting();
    // Patient 2 has no referrals, so the list shows only the placeholder.
    gsPatientIEN = "2";
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.Click(c.cmdReferredCare);
        ASSERT_EQ(Rows(c.lvSpecials), (std::vector<std::string>{"No Referrals"}));
        PressRow(c.lvSpecials, 1);
        // Pressing the placeholder turns the print button on, so the click reaches the check.
        ASSERT_TRUE(c.cmdPrintSpec.Enabled());
        r.ExpectMsgBox("There Are No Referrals To Print On This Patient!");
        r.Click(c.cmdPrintSpec);
        // The message comes before any print dialog is shown.
        EXPECT_EQ(r.PrintDialogsShown(), 0);
    });
    // The first recorded message box is the one above, and its caption is "Information".
    EXPECT_EQ(Robot::Get().MessageBoxes().at(0).Caption, "Information");
}

// The stand-in takes the three requests only in the form the program sends.
TEST_F(ReferralTest, TheServerTakesTheRequestsInTheirFormOnly) {
    // Each request is sent straight to the server connection; a refusal is a reply that starts
    // with "-1".
    struct Case {
        const char *request;
        bool taken;
    };
    // The site request takes one piece with nothing after it. The list request takes exactly five
    // pieces, with the key either empty or a date and IEN joined by a comma, so K is refused. The
    // record request takes an IEN and then a single space as its last piece.
    const Case cases[] = {
        {"ZOR GETRCSITEPARAM^1", true},     {"ZOR GETRCSITEPARAM^1^", false},
        {"ZOR GETREFERRALS^1^30^^", true},  {"ZOR GETREFERRALS^1^30^3251105,11^", true},
        {"ZOR GETREFERRALS^1^30^", false},  {"ZOR GETREFERRALS^1^30^K^", false},
        {"ZOR GETREFERRALDATA^11^ ", true}, {"ZOR GETREFERRALDATA^11^", false},
        {"ZOR GETREFERRALDATA^11", false},  {"ZOR GETREFERRALDATA^11^ ^", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.request);
        std::string reply;
        ASSERT_TRUE(goServer.Get());
        goServer->Execute(k.request, reply);
        // rfind with position 0 tests whether the reply starts with "-1".
        EXPECT_EQ(reply.rfind("-1", 0) != 0, k.taken) << reply;
    }
}

// The comments file opener on a record set of its own.
TEST_F(ReferralTest, OpeningTheCommentsFile) {
    InChart([&](frmChart &) {
        std::shared_ptr<vantor::IMFile> file = NewRecordSet();
        ASSERT_TRUE(file);
        // get_RecordCount writes into its argument; the lambda returns the count after each
        // opening.
        auto count = [&] {
            int32_t n = 0;
            file->get_RecordCount(n);
            return n;
        };
        // Any nonzero open state counts as open.
        auto isOpen = [&] {
            int16_t open = 0;
            file->get_IsFileOpen(open);
            return open != 0;
        };
        struct Case {
            const char *name;
            std::string referral, entry, after;
            int records;
        };
        // The entry is both input and output. An empty referral, or one without comments, gives
        // "+1", a new entry. Referral 11 with no entry opens all three of its comments and reports
        // 1. "+1" stays as it is and opens nothing. "3" opens that one record.
        const Case cases[] = {
            {"a referral not yet filed", "", "", "+1", 0},
            {"all comments of a referral", "11", "", "1", 3},
            {"a referral without comments", "12", "", "+1", 0},
            {"a new comment", "11", "+1", "+1", 0},
            {"one comment", "11", "3", "3", 1},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            gsReferralIEN = k.referral;
            std::string entry = k.entry;
            // The same record set each time: the earlier opening is closed.
            ASSERT_TRUE(OpenReferralComments(*file, entry, false));
            EXPECT_TRUE(isOpen());
            EXPECT_EQ(entry, k.after);
            EXPECT_EQ(count(), k.records);
        }
        gsReferralIEN = "11";
        // Opening all of 11's comments again puts the record set on the first comment, whose
        // fields are read below.
        std::string entry;
        ASSERT_TRUE(OpenReferralComments(*file, entry, false));
        EXPECT_EQ(FieldValue(*file, "COMMENT TYPE"), "M");
        EXPECT_EQ(FieldValue(*file, "REFERRAL DATE"), "3251105"); // the referral's .01
        // The comment's text comes back as its lines joined by CRLF: the same three lines the
        // record fetch split into separate entries.
        EXPECT_EQ(FieldValue(*file, "COMMENTS", "1"),
                  "PAIN FOR TWO YEARS\r\nFAILED INJECTIONS\r\nXRAY: BONE ON BONE");

        // A refused opening: quiet leaves the message in gsLastError only.
        env->Server().registerProcedure(
            "WEX GETDE",
            [](varnix::Session &, const varnix::Request &) { return varnix::ErrorReply("no"); });
        env->Server().registerProcedure(
            "WEX GENLIST",
            [](varnix::Session &, const varnix::Request &) { return varnix::ErrorReply("no"); });
        gsLastError.clear();
        entry.clear();
        // With quiet set to true, no box is shown.
        EXPECT_FALSE(OpenReferralComments(*file, entry, true));
        EXPECT_EQ(gsLastError, "SIVRA COMMENTS is not open!");
        // With quiet set to false, the same message is shown in a box.
        Robot::Get().ExpectMsgBox("SIVRA COMMENTS is not open!");
        entry.clear();
        EXPECT_FALSE(OpenReferralComments(*file, entry, false));
        int16_t closed = 0;
        // The record set is closed at the end.
        file->CloseFile(closed);
    });
}

} // namespace chart_referral_test_cases
