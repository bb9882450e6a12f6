// The referral letters end to end: the chart's Print on the Specials tab
// (print dialog, letter-type dialog, the letter request to the stand-in with
// the referral fixture) and the standard letter read from the recorded
// pages and from a real PDF file.
#include "chart_print_env.h"
#include "referral_form_env.h"

#include "zorvane/common/reads.h"
#include "zorvane/common/reports.h"
#include "zorvane/referral/frmDispRef.h"
#include "zorvane/referral/frmListDX.h"
#include "zorvane/referral/frmSivraLetter.h"
#include "zorvane/referral/referralletters.h"

#include <QTemporaryDir>

#include <chrono>
#include <iostream>
#include <map>
#include <tuple>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_letter_test_cases {

using namespace zorvane;
using namespace referral_form_env;
namespace printer = zor::printer;

// A letter record with these pieces (1 to 47), the others empty.
std::string Record(const std::map<int, std::string> &pieces) {
    std::string out;
    // Pieces are numbered from 1 to 47 and joined by a backquote, so the result holds 46
    // backquotes whatever the map holds. For example, Record({{2, "X"}}) gives "`X" followed by 45
    // more backquotes. Record({}) gives the 46 backquotes alone. Keys outside 1 to 47 are never
    // looked up, so they are dropped.
    for (int n = 1; n <= 47; ++n) {
        auto it = pieces.find(n);
        // The separator goes before each piece but the first. A missing key adds nothing after it,
        // which keeps every later piece at its number.
        out += (n > 1 ? "`" : "") + (it == pieces.end() ? std::string() : it->second);
    }
    return out;
}

std::string Counted(const std::vector<std::string> &records, const std::string &count = "") {
    // The reply is a count and the \x1e separator, then each record followed by the same
    // separator. Counted({a, b}) is "2\x1e" + a + "\x1e" + b + "\x1e". A non-empty `count`
    // replaces the real number of records, so a test can send a count that disagrees with what
    // follows.
    std::string out = (count.empty() ? std::to_string(records.size()) : count) + "\x1e";
    for (const std::string &r : records)
        out += r + "\x1e";
    return out;
}

// Each test runs on the referral form fixture with chart printing connected and recording started.
// The patient name is set to the one the letters print, and the printer's finished documents are
// cleared. LastDocument and FinishedDocuments therefore see only what that test prints.
class LetterTest : public ReferralForm, public chart_print_env::RecordedReports {
protected:
    void SetUp() override {
        ReferralForm::SetUp();
        ConnectChartPrinting();
        StartRecording();
        gsPatientName = "REFERRAL,RUTH";
        // Without this, a document left by an earlier test could satisfy a later test's
        // LastDocument check.
        printer::ClearFinishedDocuments();
    }
    void TearDown() override {
        // Recording is stopped before the base fixture tears down, the reverse of the order SetUp
        // started them.
        StopRecording();
        ReferralForm::TearDown();
    }

    void ServeLetter(const std::string &reply) {
        env->Server().registerProcedure(
            "ZOR GETREFLETTER", [reply](varnix::Session &, const varnix::Request &) { return reply; });
    }
    std::vector<std::string> LetterRequests() {
        // Keeps, from the server's recorded "referrals" requests, those that begin with the
        // procedure name; rfind at position 0 is a prefix test. The order is the order the server
        // recorded them.
        std::vector<std::string> out;
        for (const std::string &r : env->Server().recorded("referrals"))
            if (r.rfind("ZOR GETREFLETTER", 0) == 0) out.push_back(r);
        return out;
    }

    // The chart's Print on the referral of list row `row`, the letter of
    // `type` chosen (0: Cancel in the letter dialog).
    void PrintFromChart(int row, int type) {
        // The handlers for the letter dialog and the print dialog are set up before cmdPrintSpec
        // is clicked. Both dialogs are modal, and that click is what opens them.
        InChart([&](frmChart &c) {
            Robot::Get().Click(c.cmdReferredCare);
            auto &list = c.lvSpecials;
            list.ListItems()(row).EnsureVisible();
            // The click lands at x 200, halfway down the row, which selects that row.
            // EnsureVisible first scrolls it into view, so RowTop refers to a shown row.
            Robot::Get().ClickAt(list, 200, float(list.RowTop(row) + list.RowHeight() / 2));
            Robot::Get().OnModal("frmSivraLetter", [&](zor::Form &f) {
                auto &d = dynamic_cast<frmSivraLetter &>(f);
                // Type 0 leaves the dialog by Cancel without choosing any row. The tests then
                // expect no letter request to be sent.
                if (type == 0) {
                    Robot::Get().Click(d.cmdCancel);
                    return;
                }
                // Type 1 picks the state form; any other type picks the standard letter, which the
                // tests pass as 2.
                Robot::Get().ChooseRow(d.lvLetters, type == 1 ? "SMAP REFERRAL FORM"
                                                              : "STANDARD QORVEL REFERRAL LETTER");
                Robot::Get().Click(d.cmdOK);
            });
            Robot::Get().AnswerPrintDialog(true);
            Robot::Get().Click(c.cmdPrintSpec);
        });
    }

    // The texts of one line of a page, by x: "x:text".
    std::vector<std::string> LineTexts(const printer::Page &page, int line) const {
        // Keeps only the runs whose y equals line times h made whole, and drops runs that are all
        // blanks. Sorting the (x, text) pairs orders the runs from left to right. For example, a
        // run at x 1 reading "Patient Name:  " becomes "1:Patient Name:  ".
        std::vector<std::pair<double, std::string>> runs;
        for (const printer::TextRun &run : page.texts)
            if (run.y == report::ToWhole(line * h) && run.text.find_first_not_of(' ') != std::string::npos)
                runs.push_back({run.x, run.text});
        std::sort(runs.begin(), runs.end());
        std::vector<std::string> out;
        for (const auto &[x, text] : runs)
            out.push_back(std::to_string(int(x)) + ":" + text);
        return out;
    }
    // The first line (from 4) of a page whose texts include `text`.
    int LineOf(const printer::Page &page, const std::string &text) const {
        // The line is y divided by h, rounded to the nearest whole, so a run at 5 * h gives 5.
        // When no run matches, the result is -1, which no real line can equal.
        const printer::TextRun *run = Printed(page, text);
        return run ? int(std::lround(run->y / h)) : -1;
    }
};

// The list rows of two fixture referrals. The request test shows that row 2 sends referral 21 and
// row 1 sends referral 22.
const int kRow21 = 2, kRow22 = 1;

// ---- the dialog ---------------------------------------------------------------------

TEST_F(LetterTest, TheDialogOffersBothLettersAndKeepsTheirTypes) {
    // gbDialogOK is cleared before each opening, so a true value afterwards can only come from
    // that dialog's OK. The modal handler is set before ShowSivraLetter because the call does not
    // return until the dialog closes.
    auto open = [&](const std::function<void(frmSivraLetter &)> &steps) {
        gbDialogOK = kFalse;
        Robot::Get().OnModal("frmSivraLetter", [&](zor::Form &f) {
            steps(dynamic_cast<frmSivraLetter &>(f));
        });
        ShowSivraLetter();
    };
    // A non-zero value here lets the check inside the dialog show that opening it resets the type
    // to 0.
    gnRefLetterType = 7;
    open([&](frmSivraLetter &d) {
        EXPECT_EQ(d.Caption(), "Print Referral Letter - Choose Type");
        EXPECT_EQ(gnRefLetterType, 0);
        auto &rows = d.lvLetters.ListItems();
        ASSERT_EQ(rows.Count(), 2);
        EXPECT_EQ(rows(1).Text(), "SMAP REFERRAL FORM");
        EXPECT_EQ(d.lvLetters.ColumnHeaders()(1).Text(), "Letter Type");
        // The standard letter is selected on opening even though it is the second row.
        ASSERT_TRUE(d.lvLetters.SelectedItem());
        EXPECT_EQ(d.lvLetters.SelectedItem()->Text(), "STANDARD QORVEL REFERRAL LETTER");
        // A header click reverses the rows; the standard letter stays type 2.
        Robot::Get().ClickColumn(d.lvLetters, 1);
        // After the header click, the standard letter is row 1. The type read after OK is still 2,
        // so the type follows the chosen text and not its row position.
        EXPECT_EQ(rows(1).Text(), "STANDARD QORVEL REFERRAL LETTER");
        Robot::Get().ChooseRow(d.lvLetters, "STANDARD QORVEL REFERRAL LETTER");
        Robot::Get().Click(d.cmdOK);
    });
    EXPECT_TRUE(gbDialogOK);
    EXPECT_EQ(gnRefLetterType, 2);

    open([&](frmSivraLetter &d) {
        // A click below the rows lets the chosen one go.
        const int last = d.lvLetters.ListItems().Count();
        // The click falls two rows below the last row, on empty list space. This leaves no row
        // selected, so OK shows the message and keeps the dialog open until a row is chosen.
        Robot::Get().ClickAt(d.lvLetters, 200, float(d.lvLetters.RowTop(last) + 2 * d.lvLetters.RowHeight()));
        ASSERT_EQ(d.lvLetters.SelectedItem(), nullptr);
        Robot::Get().ExpectMsgBox("No Letter Type Was Selected!");
        Robot::Get().Click(d.cmdOK);
        EXPECT_TRUE(d.IsLoaded());
        Robot::Get().ChooseRow(d.lvLetters, "SMAP REFERRAL FORM");
        Robot::Get().Click(d.cmdOK);
    });
    EXPECT_TRUE(gbDialogOK);
    EXPECT_EQ(gnRefLetterType, 1);

    // Cancel leaves gbDialogOK false and the type at 0, however the previous opening ended.
    open([&](frmSivraLetter &d) { Robot::Get().Click(d.cmdCancel); });
    EXPECT_FALSE(gbDialogOK);
    EXPECT_EQ(gnRefLetterType, 0);
}

// ---- the request and its replies ----------------------------------------------------

TEST_F(LetterTest, TheRequestNamesThePartyReferredTo) {
    // The two prints send their requests in order. The cancelled print that follows is counted
    // against `sent` to show that it sends nothing.
    PrintFromChart(kRow21, 2);
    PrintFromChart(kRow22, 2);
    const size_t sent = LetterRequests().size();
    PrintFromChart(kRow21, 0); // Cancel sends nothing
    EXPECT_EQ(LetterRequests().size(), sent);
    // The request is the procedure name, then patient, referral, a kind letter and the party's
    // number, joined by "^". Referral 21 has a vendor and sends "V^2". Referral 22 has neither a
    // vendor nor a facility, so both fields are empty.
    EXPECT_EQ(LetterRequests(),
              (std::vector<std::string>{"ZOR GETREFLETTER^1^21^V^2", "ZOR GETREFLETTER^1^22^^"}));
    // A facility when there is no vendor.
    gsPatientIEN = "1";
    // The globals are set directly and ReferralLetterRequest is called alone. With the vendor
    // cleared, the facility's number follows "I".
    gsLetterReferralIEN = "30";
    gsRefVendorIEN.clear();
    gsRefToFacilityIEN = "4";
    EXPECT_EQ(ReferralLetterRequest(), "ZOR GETREFLETTER^1^30^I^4");
    // The stand-in refuses a referral of another patient.
    gsPatientIEN = "2";
    gsLetterReferralIEN = "21";
    gsRefVendorIEN = "2";
    Robot::Get().ExpectMsgBox("is not on file for this patient");
    PrintReferralLetter();
    EXPECT_TRUE(printer::FinishedDocuments().size() == 2);
}

TEST_F(LetterTest, RepliesWithoutALetterPrintNothing) {
    struct Case {
        std::string reply, message;
    };
    // The cases cover an empty reply, a count of zero, a refusal whose message is shown as sent,
    // and one record announced as 40000. Each case expects a message box and no document.
    const std::vector<Case> cases = {
        {"", "No Data Returned! (RefLetter)"},
        {"0\x1e", "No Data Returned! (RefLetter)"},
        {"-1\x1eThe referral is locked.\x1e", "The referral is locked."},
        {Counted({Record({{18, "X"}})}, "40000"), "No Data Returned! (RefLetter)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Each case serves its own reply before printing, replacing the previous case's handler.
        ServeLetter(c.reply);
        Robot::Get().ExpectMsgBox(c.message);
        PrintFromChart(kRow21, 2);
        EXPECT_TRUE(printer::FinishedDocuments().empty());
        // Every case must also leave the printer idle after the message.
        EXPECT_FALSE(printer::Printer().Printing());
    }
    // A count of 2 prints from record 2 alone.
    ServeLetter(Counted({Record({{18, "FIRST"}}), Record({{18, "SECOND"}})}));
    PrintFromChart(kRow21, 2);
    ASSERT_EQ(printer::FinishedDocuments().size(), 1u);
    EXPECT_TRUE(Printed(printer::LastDocument()->pages[0], "FIRST"));
    EXPECT_FALSE(Printed(printer::LastDocument()->pages[0], "SECOND"));
}

// ---- the standard letter --------------------------------------------------------------

TEST_F(LetterTest, TheStandardLetterFromTheStandInsRecord) {
    PrintFromChart(kRow21, 2);
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    ASSERT_EQ(doc->pages.size(), 1u);
    const printer::Page &page = doc->pages[0];
    const double sw = doc->scaleWidth;
    // The heading: date and time on top, the title on line 2, asterisks on 3.
    EXPECT_EQ(LineTexts(page, 0).size(), 0u);
    const printer::TextRun *date = Printed(page, "03/09/26"), *time = Printed(page, "07:45");
    ASSERT_TRUE(date && time);
    EXPECT_EQ(date->x, 1);
    EXPECT_EQ(time->x, report::ToWhole(sw - time->width));
    // The title carries the referral's date from the record, not the print date seen above.
    const std::string title = "Referral For Contract Professional Services 01/25/2024";
    const printer::TextRun *t = Printed(page, title);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->y, 2 * h);
    EXPECT_EQ(t->x, report::CentreRoundFirst(sw, t->width));
    // The rule has one asterisk for each whole w in the whole scale width; the size_t conversion
    // drops any part of an asterisk.
    const std::string stars(size_t(report::ToWhole(sw) / report::ToWhole(w)), '*');
    const printer::TextRun *rule = Printed(page, stars);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->y, 3 * h);

    // The columns of the body, each made whole. Patient values start at 15w, the second column at
    // 50w with its values 12w further on, referral values at 24w+1, dates at 60w, purpose at
    // 29w+1, and history lines are indented 5w.
    const int patient = int(report::ToWhole(15 * w)), second = int(report::ToWhole(50 * w)),
              secondValue = int(report::ToWhole(second + 12 * w)),
              referral = int(report::ToWhole(24 * w + 1)), dates = int(report::ToWhole(60 * w)),
              purpose = int(report::ToWhole(29 * w + 1)), indent = int(report::ToWhole(5 * w));
    auto at = [](int x, const std::string &text) { return std::to_string(x) + ":" + text; };
    // A label that ends at `column` starts its length in w to the left, truncated to an int. "SSN:
    // " has 6 characters, so it starts 6w before the patient column.
    auto rightAt = [&](int column, const std::string &label) {
        return at(int(column - label.size() * w), label);
    };
    const std::map<int, std::vector<std::string>> expected = {
        {5, {at(1, "Patient Name:  "), at(patient, "REFERRAL,RUTH"), at(second, "ID Number:  "),
             at(secondValue, "H1234")}},
        {6, {rightAt(patient, "SSN:  "), rightAt(secondValue, "Sex:  "), at(secondValue, "F")}},
        {7, {rightAt(patient, "Address:  "), at(patient, "5 ELM ST"), rightAt(secondValue, "DOB:  "),
             at(secondValue, "03/12/1960")}},
        {8, {at(patient, "RIVERTON, AZ  85920")}},
        {9, {at(patient, "928-555-0199")}},
        {11, {at(1, "Referral Number:        "), at(referral, "2024-0021")}},
        {12, {rightAt(referral, "Referred To:        "), at(referral, "MESA CARDIOLOGY ASSOCIATES")}},
        {13, {at(referral, "(MESA HEART CENTER)")}},
        {14, {at(referral, "100 HEART WAY")}},
        {15, {at(referral, "SUITE 4")}},
        {16, {at(referral, "MESA, AZ   85201")}},
        {17, {at(referral, "480-555-0100")}},
        {19, {at(1, "INPATIENT Services"), rightAt(dates, "Appointment Date:  "),
              at(dates, "01/30/2024")}},
        {20, {at(1, "Inpatient Length Of Stay: 3"), rightAt(dates, "Expected Ending Date:  "),
              at(dates, "02/02/2024")}},
        {22, {at(1, "Purpose/Services Requested:  "), at(purpose, "HIP REPLACEMENT")}},
        {24, {at(1, "Pertinent Diagnostic/HX Data:")}},
        {25, {at(indent, "PAIN AT NIGHT")}},
        {26, {at(indent, "WALKS WITH A CANE")}},
        {27, {at(indent, "XRAY: SEVERE ARTHRITIS")}},
    };
    for (const auto &[line, texts] : expected) {
        SCOPED_TRACE(line);
        std::vector<std::string> want = texts;
        // The wanted texts are sorted by their leading number. std::stoi stops at the colon, so
        // the list matches LineTexts' left-to-right order whatever order it is written in.
        std::sort(want.begin(), want.end(), [](const std::string &a, const std::string &b) {
            return std::stoi(a) < std::stoi(b);
        });
        EXPECT_EQ(LineTexts(page, line), want);
    }
    // Rules on lines 10 and 21; after the history the questions, the
    // coverage at the referral date (Medicare and the private insurer: the
    // Medicaid coverage had ended) and the funded conditions.
    ASSERT_GE(page.lines.size(), 3u);
    // Page lines are taken in the order they were drawn: the two fixed rules first, then the one
    // after the history.
    EXPECT_EQ(page.lines[0].y1, report::ToWhole(10 * h));
    EXPECT_EQ(page.lines[1].y1, report::ToWhole(21 * h));
    // Everything after the history is placed relative to its last line, so these checks hold for
    // any history length.
    const int history = LineOf(page, "XRAY: SEVERE ARTHRITIS");
    EXPECT_EQ(LineOf(page, "Additional Medical Information:  YES"), history + 2);
    EXPECT_EQ(page.lines[2].y1, report::ToWhole((history + 3) * h));
    EXPECT_EQ(LineOf(page, "If you have any questions concerning this referral, please contact:"),
              history + 4);
    EXPECT_EQ(LineTexts(page, history + 5),
              std::vector<std::string>{at(indent, "NORTHSIDE CLINIC   (Contact: JONES,PAT)")});
    EXPECT_EQ(LineTexts(page, history + 6), std::vector<std::string>{at(indent, "12 MAIN ST")});
    EXPECT_EQ(LineTexts(page, history + 7),
              std::vector<std::string>{at(indent, "RIVERTON, AZ  85920     (Phone: 928-555-0111)")});
    EXPECT_EQ(LineOf(page, "Referring Provider:  CLINICIAN,CASEY"), history + 9);
    EXPECT_EQ(LineOf(page, "Our records as of 3/9/26 indicate that the patient has the following"),
              history + 11);
    EXPECT_EQ(LineOf(page, "third party coverage:"), history + 12);
    EXPECT_EQ(LineOf(page, "PATIENT HAS MEDICARE"), history + 13);
    EXPECT_EQ(LineOf(page, "PATIENT HAS PRIVATE INSURER:    ACME HEALTH"), history + 14);
    // Find returning nothing means no run on the page contains that text.
    EXPECT_TRUE(page.Find("MEDICAID").empty());
    // The last text run recorded on the page lies on or below history + 16.
    EXPECT_EQ(int(std::lround(page.texts.back().y / h)) >= history + 16, true);
    EXPECT_EQ(LineOf(page, "TO THE CONTRACT PROVIDER: Dunmo funds are authorized as specified above, "
                           "subject to the conditions below:"),
              history + 17);
}

// Conditional lines of the body, each a case of a record served as given.
TEST_F(LetterTest, ConditionalLinesOfTheBody) {
    // Each case serves one record. Every `present` text must appear in the page text and every
    // `absent` text must not.
    struct Case {
        const char *name;
        std::map<int, std::string> pieces;
        std::vector<std::string> present, absent;
    };
    // The expectations make the patient-type and Medicare tests case-sensitive. "Outpatient" is
    // not read as out-patient, and "Yes" in piece 35 does not count as Medicare.
    const std::vector<Case> cases = {
        {"no party: no referred-to block or service lines",
         {{18, "R-1"}, {20, "STREET"}, {27, "OUTPATIENT"}, {28, "01/01/2026"}},
         {"Referral Number:        "},
         {"Referred To:        ", "STREET", "OUTPATIENT Services", "Appointment Date:  "}},
        {"out-patient visits",
         {{19, "VENDOR"}, {27, "OUTPATIENT"}, {30, "4"}, {31, "9"}},
         {"# Of Outpatient Visits: 4", "OUTPATIENT Services"},
         {"Inpatient Length Of Stay: 9"}},
        {"another case of the patient type",
         {{19, "VENDOR"}, {27, "Outpatient"}, {30, "4"}, {31, "9"}},
         {"Inpatient Length Of Stay: 9"},
         {"# Of Outpatient Visits: 4"}},
        {"empty patient type", {{19, "VENDOR"}}, {" Services"}, {}},
        {"city without state", {{7, "CITY"}, {19, "VENDOR"}, {22, "PCITY"}, {38, "STREET"}, {39, "CCITY"}, {45, "555"}},
         {"STREET"},
         {"CITY, ", "PCITY, ", "CCITY, ", "(Phone: 555)"}},
        {"no contact street", {{39, "CCITY"}, {40, "AZ"}, {45, "555"}}, {}, {"CCITY, AZ"}},
        {"Medicare only in capitals", {{35, "Yes"}},
         {"Our records indicate that the patient has no third party coverage."},
         {"PATIENT HAS MEDICARE", "third party coverage:"}},
        {"the plan name from piece 36, not the party's second name",
         {{19, "VENDOR"}, {26, "SECOND NAME"}, {36, "STATE PLAN A"}},
         {"(SECOND NAME)", "PATIENT HAS MEDICAID-PLAN NAME:  STATE PLAN A"},
         {"PATIENT HAS MEDICAID-PLAN NAME:  SECOND NAME", "no third party coverage"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        printer::ClearFinishedDocuments();
        // Each case clears the finished documents and serves its record, so page 0 of the last
        // document belongs to that case.
        ServeLetter(Counted({Record(c.pieces)}));
        PrintFromChart(kRow21, 2);
        ASSERT_TRUE(printer::LastDocument());
        const std::string text = printer::LastDocument()->pages[0].Text();
        for (const std::string &p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p;
        for (const std::string &a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << a;
    }
    // The "~" lines: empty, doubled and trailing each use a line.
    ServeLetter(Counted({Record({{34, "ONE~~TWO~"}})}));
    PrintFromChart(kRow21, 2);
    const printer::Page &page = printer::LastDocument()->pages[0];
    const int header = LineOf(page, "Pertinent Diagnostic/HX Data:");
    EXPECT_EQ(LineOf(page, "ONE"), header + 1);
    EXPECT_EQ(LineOf(page, "TWO"), header + 3);
    EXPECT_EQ(LineOf(page, "Additional Medical Information:  "), header + 6);
    // An empty history still takes one line. With the blank after it, Additional Medical
    // Information lands on header + 3.
    ServeLetter(Counted({Record({})}));
    PrintFromChart(kRow21, 2);
    const printer::Page &empty = printer::LastDocument()->pages[0];
    EXPECT_EQ(LineOf(empty, "Additional Medical Information:  "),
              LineOf(empty, "Pertinent Diagnostic/HX Data:") + 3);
}

TEST_F(LetterTest, TheConditionsByFundingStatus) {
    struct Case {
        std::string status;
        size_t lines;
        std::string first;
    };
    // Only the exact texts "DUNMO & DIRECT" and "PENDING VERIFICATION" choose the long blocks.
    // Mixed case, a doubled space or an empty status all get the five-line block.
    const std::vector<Case> cases = {
        {"DUNMO & DIRECT", 11, "TO THE CONTRACT PROVIDER: Dunmo funds are authorized"},
        {"PENDING VERIFICATION", 9, "TO THE CONTRACT PROVIDER: Dunmo funds are not authorized"},
        {"Dunmo & Direct", 5, "TO THE CONTRACT PROVIDER:"},
        {"PENDING  VERIFICATION", 5, "TO THE CONTRACT PROVIDER:"},
        {"", 5, "TO THE CONTRACT PROVIDER:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        ServeLetter(Counted({Record({{43, c.status}})}));
        PrintFromChart(kRow21, 2);
        const printer::Document &doc = *printer::LastDocument();
        // The last page is used because the conditions block closes the letter.
        const printer::Page &page = doc.pages.back();
        const std::vector<const printer::TextRun *> starts = page.Find("TO THE CONTRACT PROVIDER:");
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0]->text.rfind(c.first, 0), 0u);
        // Every line of the block from there to the end of the page, a
        // long one wrapped over several lines.
        const int from = int(std::lround(starts[0]->y / h));
        int last = from;
        for (const printer::TextRun &run : page.texts)
            last = std::max(last, int(std::lround(run.y / h)));
        size_t blocks = 0;
        // Only the 11-line block is searched for the request paragraph's start, and it must appear
        // exactly once. For the other cases the list is empty and `blocks` stays 0.
        for (const auto &text : c.lines == 11 ? std::vector<std::string>{"* This referral is a request"}
                                              : std::vector<std::string>{})
            blocks += page.Find(text).size();
        EXPECT_GE(size_t(last - from + 1), c.lines);
        if (c.lines == 11) {
            EXPECT_EQ(blocks, 1u);
        }
        // The five-line default still ends with the consultation report request.
        if (c.lines == 5) {
            EXPECT_TRUE(Printed(page, "TO THE CONTRACT PROVIDER:"));
            EXPECT_FALSE(page.Find("Please submit a consultation report").empty());
        }
    }
}

TEST_F(LetterTest, ALongHistoryBreaksThePageOnlyFromTheHistoryOn) {
    std::string history;
    // There are 120 history lines joined by "~", enough to run past page 1 for any page height the
    // tests meet.
    for (int i = 1; i <= 120; ++i)
        history += (i > 1 ? "~" : "") + ("HISTORY LINE " + std::to_string(i));
    ServeLetter(Counted({Record({{17, "02/02/2026"}, {19, "VENDOR"}, {34, history}, {43, "DUNMO & DIRECT"}})}));
    PrintFromChart(kRow21, 2);
    const printer::Document &doc = *printer::LastDocument();
    ASSERT_TRUE(doc.printed);
    ASSERT_GE(doc.pages.size(), 2u);
    // The last body line of a page is the scale height divided by h, less 3, rounded half to even.
    // "** Continued **" goes on the line after it.
    const int lpp = int(rt::RoundHalfEven(doc.scaleHeight / h - 3));
    const printer::Page &one = doc.pages[0], &two = doc.pages[1];
    const printer::TextRun *continued = Printed(one, "** Continued **");
    ASSERT_TRUE(continued);
    EXPECT_EQ(continued->y, report::ToWhole((lpp + 1) * h));
    EXPECT_EQ(continued->x, report::CentreRoundFirst(doc.scaleWidth, continued->width));
    // The last history line of page 1 stands on the last line.
    const int header = LineOf(one, "Pertinent Diagnostic/HX Data:");
    const std::string lastOnOne = "HISTORY LINE " + std::to_string(lpp - header);
    EXPECT_EQ(LineOf(one, lastOnOne), lpp);
    EXPECT_EQ(LineOf(two, "HISTORY LINE " + std::to_string(lpp - header + 1)), 4);
    EXPECT_TRUE(Printed(two, "Page - 2"));
    EXPECT_TRUE(Printed(two, "Referral For Contract Professional Services 02/02/2026"));
    // Page 2 repeats the title with piece 17's date but not the print date.
    EXPECT_FALSE(Printed(two, "03/09/26"));
}

// The page number of a long letter with the patient beside it, and a last
// conditions line that ends on the page's last line: the letter ends there,
// never with a page holding only its heading.
TEST_F(LetterTest, PageTwelveAndNoLastPageWithOnlyTheHeading) {
    auto historyOf = [](int n) {
        std::string out;
        for (int i = 1; i <= n; ++i)
            out += (i > 1 ? "~" : "") + ("HISTORY LINE " + std::to_string(i));
        return out;
    };
    auto print = [&](int n) -> const printer::Document & {
        // Only pieces 17 and 34 are served, so the letter's length depends only on the number of
        // history lines.
        ServeLetter(Counted({Record({{17, "02/02/2026"}, {34, historyOf(n)}})}));
        PrintFromChart(kRow21, 2);
        return *printer::LastDocument();
    };
    auto texts = [](const printer::Page &page) {
        std::vector<std::string> out;
        for (const printer::TextRun &run : page.texts)
            if (run.text.find_first_not_of(' ') != std::string::npos) out.push_back(run.text);
        return out;
    };
    const std::string title = "Referral For Contract Professional Services 02/02/2026";

    // A one-line history measures the lowest used line, `last`. The checks below then add exactly
    // enough history to reach the page's last line.
    const printer::Document &one = print(1);
    ASSERT_EQ(one.pages.size(), 1u);
    const int lpp = int(rt::RoundHalfEven(one.scaleHeight / h - 3));
    int last = 0;
    for (const printer::TextRun &run : one.pages[0].texts)
        last = std::max(last, int(std::lround(run.y / h)));
    ASSERT_LT(last, lpp);

    // Enough history for the last line of the conditions to stand on the
    // last line of page 1.
    const printer::Document &full = print(1 + lpp - last);
    ASSERT_EQ(full.pages.size(), 1u);
    int lastOnOne = 0;
    for (const printer::TextRun &run : full.pages[0].texts)
        lastOnOne = std::max(lastOnOne, int(std::lround(run.y / h)));
    EXPECT_EQ(lastOnOne, lpp);
    EXPECT_FALSE(Printed(full.pages[0], "** Continued **"));
    // One line more: it goes on a second page, under the heading.
    const printer::Document &over = print(2 + lpp - last);
    ASSERT_EQ(over.pages.size(), 2u);
    const std::string stars(size_t(report::ToWhole(over.scaleWidth) / report::ToWhole(w)), '*');
    const std::vector<std::string> two = texts(over.pages[1]);
    ASSERT_GE(two.size(), 6u);
    // The first five non-blank texts of page 2 are the page number, patient name, chart number,
    // title and asterisk rule, in that order.
    EXPECT_EQ(std::vector<std::string>(two.begin(), two.begin() + 5),
              (std::vector<std::string>{"Page - 2", "REFERRAL,RUTH", "10234", title, stars}));

    // Twelve pages and more: the number in two places, centred on top.
    const printer::Document &longer = print(12 * lpp);
    ASSERT_GE(longer.pages.size(), 12u);
    // Pages 9 and 12 check a one-digit and a two-digit page number.
    for (size_t n : {size_t(9), size_t(12)}) {
        SCOPED_TRACE(n);
        const printer::Page &page = longer.pages[n - 1];
        const printer::TextRun *number = Printed(page, "Page - " + std::to_string(n));
        ASSERT_TRUE(number);
        EXPECT_EQ(number->y, 1);
        EXPECT_EQ(number->x, report::CentreRoundFirst(longer.scaleWidth, number->width));
        // The patient it belongs to, at the left and right of that line.
        const printer::TextRun *name = Printed(page, "REFERRAL,RUTH"),
                               *chart = Printed(page, "10234");
        ASSERT_TRUE(name && chart);
        EXPECT_EQ(name->y, 1);
        EXPECT_EQ(name->x, 1);
        EXPECT_EQ(chart->y, 1);
        EXPECT_EQ(chart->x, report::ToWhole(longer.scaleWidth - chart->width));
        EXPECT_EQ(LineOf(page, title), 2);
        EXPECT_TRUE(page.Find("03/09/26").empty());
    }
    // Every history line printed once, in order, across the pages.
    int expected = 1;
    for (const printer::Page &page : longer.pages)
        for (const printer::TextRun &run : page.texts)
            if (run.text.rfind("HISTORY LINE ", 0) == 0) {
                EXPECT_EQ(run.text, "HISTORY LINE " + std::to_string(expected++));
            }
    EXPECT_EQ(expected, 12 * lpp + 1);
}

// A 2,000-line history recorded and then rendered to a PDF file (a
// benchmark, run by name: --gtest_also_run_disabled_tests
// --gtest_filter='*BenchmarkLongHistory*').
TEST_F(LetterTest, DISABLED_BenchmarkLongHistory) {
    std::string history;
    // There are 2,000 history lines, each long enough that the letter runs past twenty pages.
    for (int i = 1; i <= 2000; ++i)
        history += (i > 1 ? "~" : "") + ("FOLLOW-UP NOTE " + std::to_string(i) + ": KNEE PAIN, SWELLING LESS");
    ServeLetter(Counted({Record({{17, "02/02/2026"}, {19, "VENDOR"}, {34, history}, {43, "DUNMO & DIRECT"}})}));
    auto start = std::chrono::steady_clock::now();
    PrintFromChart(kRow21, 2);
    // This time covers only recording, since the render hook set up for recording is still in
    // place.
    const double recorded =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const size_t pages = printer::LastDocument()->pages.size();
    EXPECT_GT(pages, 20u);

    // From here the print goes to the file at `path`, which PdfText reads back below.
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/long.pdf";
    start = std::chrono::steady_clock::now();
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdReferredCare);
        auto &list = c.lvSpecials;
        Robot::Get().ClickAt(list, 200, float(list.RowTop(kRow21) + list.RowHeight() / 2));
        Robot::Get().OnModal("frmSivraLetter", [&](zor::Form &f) {
            // OK is clicked without choosing a row, so the standard letter, selected on opening,
            // is the one printed.
            Robot::Get().Click(dynamic_cast<frmSivraLetter &>(f).cmdOK);
        });
        Robot::Get().AnswerPrintDialogToPdf(path);
        Robot::Get().Click(c.cmdPrintSpec);
    });
    const double rendered =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
    EXPECT_TRUE(InOrder(PdfText(path), {"FOLLOW-UP NOTE 1:", "FOLLOW-UP NOTE 2000:"}));
    std::cout << "2,000 history lines, " << pages << " pages: recorded in " << recorded
              << " ms; recorded and written to PDF in " << rendered << " ms\n";
}

TEST_F(LetterTest, AFailingPrinterIsReportedAndTheChartGoesOn) {
    // The hook fails every render and fills in the error, which the chart must show in a message
    // box.
    printer::SetRenderHook([](const printer::Document &, std::string *error) {
        *error = "The printer is not available.";
        return false;
    });
    Robot::Get().ExpectMsgBox("The printer is not available.");
    PrintFromChart(kRow21, 2);
    EXPECT_FALSE(printer::Printer().Printing());
    // After the failure the printer is not left printing and the mouse pointer is back to default,
    // so the chart can go on.
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    // A hook that succeeds lets the next print finish as printed.
    printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
    PrintFromChart(kRow21, 2);
    EXPECT_TRUE(printer::LastDocument()->printed);
    // A position beyond the printer's numbers is refused, not wrapped.
    EXPECT_THROW(LetterWhole(40000), LetterError);
    // Halves round to even: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(LetterWhole(2.5), 2);
    EXPECT_EQ(LetterWhole(3.5), 4);
}

// The referral form's letter says "Complete!" only after a letter printed
// whole: one whose record was refused, one the printer failed and one that
// could not be read for want of the server say why, and never that the
// printing is complete. (The form's letter button is hidden: its routine is
// run as the button would run it, after the letter-type dialog.)
TEST_F(LetterTest, TheFormsLetterIsCompleteOnlyWhenItPrinted) {
    varnix::Server &server = env->Server();
    const varnix::Procedure letter = server.procedure("ZOR GETREFLETTER");
    const std::string complete = "Referral Letter Printing Complete!";
    struct Case {
        const char *what;
        std::function<void()> breakIt, mend;
        std::string said;
    };
    // Each case breaks one thing with breakIt before printing and mends it with mend afterwards,
    // so the next case starts from a working setup.
    const std::vector<Case> cases = {
        {"printed", [] {}, [] {}, complete},
        {"refused", [&] { ServeLetter("-1\x1eThe referral is locked.\x1e"); },
         [&] { server.registerProcedure("ZOR GETREFLETTER", letter); }, "The referral is locked."},
        {"the printer failed",
         [] {
             printer::SetRenderHook([](const printer::Document &, std::string *error) {
                 *error = "The printer is not available.";
                 return false;
             });
         },
         [] {
             printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
         },
         "The referral letter could not be printed: The printer is not available."},
        // Last: the server stays away for the rest of the action.
        {"the server away", [&] { server.goAway(); }, [&] { ASSERT_TRUE(server.comeBack()); },
         "The server could not be reached. Not read:\r\n  the referral letter\r\n\r\nNot "
         "printed:\r\n"
         "  the referral letter\r\n\r\nPrint again once the server is back."},
    };
    auto &r = Robot::Get();
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        // Every message box is answered with its default, so the loop never stops on a question.
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            c.breakIt();
            // These two globals are what the letter-type dialog would have set before the form's
            // routine runs.
            gsLetterReferralIEN = gsReferralIEN;
            gnRefLetterType = 2;
            r.AnswerPrintDialog(true);
            // Only the message boxes shown after this point belong to this case.
            const size_t seen = r.MessageBoxes().size();
            f.PrintLetterWithDialog();
            std::vector<std::string> said;
            for (size_t i = seen; i < r.MessageBoxes().size(); ++i)
                said.push_back(r.MessageBoxes()[i].Text);
            ASSERT_FALSE(said.empty());
            // The last message must say why, and "Complete!" must appear exactly once for the
            // printed case and never for the others.
            EXPECT_NE(said.back().find(c.said), std::string::npos) << said.back();
            const auto completes =
                std::count_if(said.begin(), said.end(), [&](const std::string &text) {
                    return text.find(complete) != std::string::npos;
                });
            EXPECT_EQ(completes, c.said == complete ? 1 : 0);
            EXPECT_FALSE(printer::Printer().Printing());
            c.mend();
        }
    });
    // The chart's list, read again after the form, was not read either.
    r.OnAnyMsgBox(nullptr);
}

TEST_F(LetterTest, ATwoPageLetterPrintsToAPdfFile) {
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/letter.pdf";
    std::string history;
    // 90 history lines make the letter run onto a second page, which the PDF text must show in
    // order.
    for (int i = 1; i <= 90; ++i)
        history += (i > 1 ? "~" : "") + ("HISTORY LINE " + std::to_string(i));
    // Pieces 2, 17, 18, 19, 32, 34 and 43 fill the ID, the title date, the referral number, the
    // party, the purpose, the history and the funding status.
    ServeLetter(Counted({Record({{2, "H1234"}, {17, "01/25/2024"}, {18, "2024-0021"},
                                 {19, "MESA CARDIOLOGY"}, {32, "HIP REPLACEMENT"}, {34, history},
                                 {43, "PENDING VERIFICATION"}})}));
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdReferredCare);
        auto &list = c.lvSpecials;
        Robot::Get().ClickAt(list, 200, float(list.RowTop(kRow21) + list.RowHeight() / 2));
        Robot::Get().OnModal("frmSivraLetter", [&](zor::Form &f) {
            Robot::Get().Click(dynamic_cast<frmSivraLetter &>(f).cmdOK);
        });
        Robot::Get().AnswerPrintDialogToPdf(path);
        Robot::Get().Click(c.cmdPrintSpec);
    });
    ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
    EXPECT_TRUE(InOrder(PdfText(path),
                        {"Referral For Contract Professional Services 01/25/2024",
                         "Patient Name:", "REFERRAL,RUTH", "ID Number:", "H1234",
                         "Referral Number:", "2024-0021", "Referred To:", "MESA CARDIOLOGY",
                         "Purpose/Services Requested:", "HIP REPLACEMENT", "HISTORY LINE 1",
                         "** Continued **", "Page - 2", "HISTORY LINE 90",
                         "TO THE CONTRACT PROVIDER: Dunmo funds are not authorized"}));
}

// Narratives typed in the diagnosis and procedure dialogs are filed as
// provider narratives and come back as their text: in the display and on
// both letters, read from the PDF files.
TEST_F(LetterTest, NarrativesTypedInTheDialogsShowAndPrintAsTheirText) {
    ConnectReferralForm();
    auto &r = Robot::Get();
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        // Each pair of a button and a dialog search adds one coded item with a typed narrative.
        for (const auto &[button, search, narrative] :
             {std::tuple{&f.cmdDx, "K80", "stones in the duct"},
              std::tuple{&f.cmdPx, "29", "scope first"}}) {
            // Structured bindings cannot be captured by a lambda before C++20, so `search` and
            // `narrative` are copied in by name.
            r.OnModal("frmListDX", [&, search = search, narrative = narrative](zor::Form &form) {
                auto &d = dynamic_cast<frmListDX &>(form);
                r.Type(d.txtDx, search);
                // The narrative input box is answered before cmdDisplay is clicked, which is what
                // asks for it.
                r.ExpectInputBox("Enter Narrative:", narrative);
                r.Click(d.cmdDisplay);
                r.Click(d.cmdOK);
            });
            r.Click(*button);
        }
        r.Click(f.cmdSave);
        // Saving closes the form.
        EXPECT_FALSE(f.IsLoaded());
    });
    std::vector<std::string> rows;
    InChart([&](frmChart &c) {
        r.Click(c.cmdReferredCare);
        auto &list = c.lvSpecials;
        r.ClickAt(list, 200, float(list.RowTop(kRow21) + list.RowHeight() / 2));
        // The display dialog's rows are read as "text|first subitem" and then closed. The
        // narratives come back in capitals.
        r.OnModal("frmDispRef", [&](zor::Form &form) {
            auto &win = dynamic_cast<frmDispRef &>(form);
            for (int i = 1; i <= win.lvReferralRec.ListItems().Count(); ++i)
                rows.push_back(win.lvReferralRec.ListItems()(i).Text() + "|" +
                               win.lvReferralRec.ListItems()(i).SubItem(1));
            r.Click(win.cmdExit);
        });
        r.Click(c.Specials().cmdDisplay);
    });
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Diagnosis Narrative|STONES IN THE DUCT"),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Procedure Narrative|SCOPE FIRST"), rows.end());

    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    for (const auto &[letter, name] : {std::pair{"STANDARD QORVEL REFERRAL LETTER", "standard"},
                                       std::pair{"SMAP REFERRAL FORM", "state"}}) {
        SCOPED_TRACE(name);
        const std::string path = dir.path().toStdString() + "/" + name + ".pdf";
        // `letter` is copied into the lambda because a structured binding cannot be captured
        // directly before C++20.
        InChart([&, letter = letter](frmChart &c) {
            r.Click(c.cmdReferredCare);
            auto &list = c.lvSpecials;
            r.ClickAt(list, 200, float(list.RowTop(kRow21) + list.RowHeight() / 2));
            r.OnModal("frmSivraLetter", [&](zor::Form &f) {
                auto &d = dynamic_cast<frmSivraLetter &>(f);
                r.ChooseRow(d.lvLetters, letter);
                r.Click(d.cmdOK);
            });
            r.AnswerPrintDialogToPdf(path);
            r.Click(c.cmdPrintSpec);
        });
        ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
        const std::string text = PdfText(path);
        // Both letters print the diagnosis code and text followed by the typed narrative in
        // capitals.
        EXPECT_NE(text.find("K80.20 GALLSTONES - STONES IN THE DUCT"), std::string::npos) << text;
    }
}

// ---- the state Medicaid referral form ---------------------------------------------------

class StateFormTest : public LetterTest {
protected:
    // The form of a served record, type 1 chosen; its one page.
    const printer::Page &FormOf(const std::map<int, std::string> &pieces) {
        // The record is printed as the state form (type 1), and page 0 is returned for the caller
        // to inspect.
        ServeLetter(Counted({Record(pieces)}));
        PrintFromChart(kRow21, 1);
        const printer::Document *doc = printer::LastDocument();
        EXPECT_TRUE(doc && doc->printed);
        EXPECT_EQ(doc->pages.size(), 1u);
        return doc->pages[0];
    }
    // Line(n) is where a line's values stand. Captions stand 5 units lower, at Below(n).
    double Line(int n) const { return report::ToWhole(n * h); }
    double Below(int n) const { return Line(n) + 5; }
    std::vector<double> RuleYs(const printer::Page &page) const {
        // The y1 of each drawn line, in drawing order.
        std::vector<double> ys;
        for (const printer::LineItem &l : page.lines)
            ys.push_back(l.y1);
        return ys;
    }
};

TEST_F(StateFormTest, AnEmptyRecordPrintsTheWholeForm) {
    const printer::Page &page = FormOf({});
    const double sw = printer::LastDocument()->scaleWidth;
    // Each caption or value of an empty record must stand exactly at its line or just below it.
    for (const auto &[text, y] : std::vector<std::pair<std::string, double>>{
             {"REFERRAL DATE", Below(2)},
             {"STATE MEDICAL ASSISTANCE PROGRAM", Below(2)},
             {"MEDICAL RECORD NO", Below(2)},
             {"REFERRAL FORM", Line(3)},
             {"REFERRED TO:", Below(5)},
             {"APPOINTMENT TIME", Below(5)},
             {"TELEPHONE: ", Line(7)},
             {"Member Information:", Below(9)},
             {"REFERRAL,RUTH", Line(10)},
             {"PRIMARY CARE PHYSICIAN", Below(12)},
             {"CONTRACTED PROV NO.", Line(13)},
             {"To be completed by referring provider:", Below(16)},
             {"PURPOSE OF REFERRAL:     ", Line(18)},
             {"REQUESTED SERVICES: RADIOLOGY", Line(22)},
             {"Referring Provider Signature", Line(32)},
             {"Treatment And Recommendations", Line(35)},
             {"Performing Provider Signature", Line(65)},
         }) {
        const printer::TextRun *run = Printed(page, text);
        ASSERT_TRUE(run) << text;
        EXPECT_EQ(run->y, y) << text;
    }
    EXPECT_FALSE(Printed(page, "ADDRESS") && Printed(page, "ADDRESS")->y == Line(7));
    // The empty complaint takes line 20 (services on 22); the rules.
    EXPECT_EQ(RuleYs(page), (std::vector<double>{Line(2), Line(5), Line(9), Line(12), Line(16),
                                                 Line(24), Line(34), Line(38), Line(41), Line(46)}));
    // The chart number centred under its caption; the form number ending 15
    // cells from the right edge.
    const printer::TextRun *caption = Printed(page, "MEDICAL RECORD NO"), *chart = Printed(page, "10234");
    ASSERT_TRUE(caption && chart);
    // The caption ends 8w from the right edge. The chart number is centred in the caption's width,
    // with the offset truncated.
    EXPECT_EQ(caption->x, report::ToWhole(sw - caption->width - 8 * w));
    EXPECT_EQ(chart->x, caption->x + std::trunc(report::ToWhole(caption->width - chart->width) / 2));
    // "NO. SMAP-108" has 12 characters and 15 blanks follow it, 27 in all. Starting at the width
    // less 27w, the run ends at the right edge and its visible text ends 15 cells before it.
    const printer::TextRun *number = Printed(page, "NO. SMAP-108" + std::string(15, ' '));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->x, report::ToWhole(sw - 27 * w));
    EXPECT_EQ(number->y, Line(65));
    // Nothing runs off the paper: the declaration too wide for it wraps.
    for (const printer::TextRun &run : page.texts)
        EXPECT_LE(run.x + run.width, sw + 0.5) << run.text; // the form number is made whole
    // The two signature lines are 50 underscores, 10 blanks and 10 underscores.
    EXPECT_EQ(page.Find(std::string(50, '_') + std::string(10, ' ') + std::string(10, '_')).size(), 2u);
}

// The worked example: a complaint of one line, D3 on two lines, D7 on
// eight and D8 on two; D5, wider than the paper, wraps into two lines and
// moves what follows it down one line.
TEST_F(StateFormTest, TheLinesBelowThePurpose) {
    const printer::Page &page = FormOf({{34, "KNEE PAIN"}});
    // Only runs at the left margin or the 3w indent are counted, so captions elsewhere on a line
    // do not match.
    auto lineOf = [&](const std::string &start) {
        std::vector<int> out;
        for (const printer::TextRun &run : page.texts)
            if (run.x == 1 || run.x == report::ToWhole(3 * w))
                if (run.text.rfind(start, 0) == 0) out.push_back(int(std::lround((run.y) / h)));
        return out;
    };
    EXPECT_EQ(lineOf("KNEE PAIN"), std::vector<int>{20});
    EXPECT_EQ(lineOf("REQUESTED SERVICES"), std::vector<int>{22});
    auto yOf = [&](const std::string &start) {
        for (const printer::TextRun &run : page.texts)
            if (run.text.rfind(start, 0) == 0) return run.y;
        return -1.0;
    };
    EXPECT_EQ(yOf("I certify that this referral"), Below(24));
    EXPECT_EQ(yOf("_____ I am the SMAP Primary Care (\"Gatekeeper\")Physician"), Line(26));
    EXPECT_EQ(lineOf("_____ I have obtained approval"), std::vector<int>{28});
    EXPECT_EQ(lineOf("Referring Provider Signature"), std::vector<int>{32});
    EXPECT_EQ(Printed(page, "Diagnosis")->y, Below(41));
    EXPECT_EQ(yOf("Was an additional SMAP referral Made? _____ YES  _____ NO"), Below(46));
    EXPECT_EQ(yOf("If yes, was Primary Care Provider approval received?"), Line(47));
    EXPECT_EQ(yOf("I swear under penalties of law, including perjury, false swearing or unsworn "
                  "falcification, that:"),
              Line(50));
    EXPECT_EQ(lineOf("1) The information"), std::vector<int>{52});
    EXPECT_EQ(lineOf("I understand that written"), std::vector<int>{60});
    // Every line from 52 to 61 holds one part of D7 or D8.
    for (int n = 52; n <= 61; ++n) {
        size_t at = 0;
        for (const printer::TextRun &run : page.texts)
            at += run.y == Line(n) && run.x == 1;
        EXPECT_EQ(at, 1u) << n;
    }
    EXPECT_EQ(lineOf("Performing Provider Signature"), std::vector<int>{65});
}

// The same example line by line from the complaint to the form number:
// an empty line after each of D1 to D3 that fits, none after one that
// wraps (D3) and none after D7 and D8. "" continues the text above.
TEST_F(StateFormTest, EveryLineFromTheComplaintToTheFormNumber) {
    const printer::Page &page = FormOf({{34, "KNEE PAIN"}});
    const std::vector<std::pair<int, std::string>> expected = {
        {20, "KNEE PAIN"},
        {22, "REQUESTED SERVICES: RADIOLOGY"},
        {24, "I certify that this referral"},
        {26, "_____ I am the SMAP Primary Care"},
        {28, "_____ I have obtained approval"},
        {29, ""},
        {31, std::string(50, '_')},
        {32, "Referring Provider Signature"},
        {34, "TO BE COMPLETED BY PERFORMING PROVIDER"},
        {35, "Treatment And Recommendations"},
        {41, "Diagnosis"},
        {46, "Was an additional SMAP referral Made?"},
        {47, "If yes, was Primary Care Provider approval"},
        {48, ""},
        {50, "I swear under penalties of law"},
        {52, "1) The information"},
        {53, ""},
        {54, ""},
        {55, ""},
        {56, ""},
        {57, ""},
        {58, ""},
        {59, ""},
        {60, "I understand that written"},
        {61, ""},
        {64, std::string(50, '_')},
        {65, "NO. SMAP-108"},
        {65, "Performing Provider Signature"},
    };
    std::vector<std::pair<int, std::string>> printed;
    for (const printer::TextRun &run : page.texts)
        if (run.y >= Line(20) && run.text.find_first_not_of(' ') != std::string::npos)
            printed.push_back({int(std::lround(run.y / h)), run.text});
    std::sort(printed.begin(), printed.end());
    // The counts must agree exactly, so any extra or missing line fails here.
    ASSERT_EQ(printed.size(), expected.size());
    std::vector<std::pair<int, std::string>> want = expected;
    std::sort(want.begin(), want.end());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(printed[i].second);
        EXPECT_EQ(printed[i].first, want[i].first);
        EXPECT_EQ(printed[i].second.rfind(want[i].second, 0), 0u);
    }
    // The rules of that part.
    std::vector<double> rules;
    for (double y : RuleYs(page))
        if (y >= Line(20)) rules.push_back(y);
    EXPECT_EQ(rules, (std::vector<double>{Line(24), Line(34), Line(38), Line(41), Line(46)}));
}

// A complaint too long for the paper goes on on a second page with
// everything below it; page 1 keeps its layout, page 2 names the patient on
// its top line and goes on two lines below it.
TEST_F(StateFormTest, AComplaintPastTheBottomGoesOnOnASecondPage) {
    std::string complaint;
    // 1200 words joined by blanks are far too long for one page of the form.
    for (int i = 1; i <= 1200; ++i)
        complaint += (i > 1 ? " " : "") + ("PAIN" + std::to_string(i));
    ServeLetter(Counted({Record({{34, complaint}})}));
    PrintFromChart(kRow21, 1);
    const printer::Document &doc = *printer::LastDocument();
    ASSERT_TRUE(doc.printed);
    ASSERT_EQ(doc.pages.size(), 2u);
    const printer::Page &one = doc.pages[0], &two = doc.pages[1];
    EXPECT_EQ(Printed(one, "REFERRAL FORM")->y, Line(3));
    EXPECT_EQ(Printed(one, "PURPOSE OF REFERRAL:     ")->y, Line(18));
    // No run on either page may reach below the paper's height.
    for (const printer::Page *page : {&one, &two})
        for (const printer::TextRun &run : page->texts)
            EXPECT_LE(run.y + h, doc.scaleHeight) << run.text;
    // The words in order over both pages; page 2 starts on its top line.
    std::string back;
    double top = 1e9, lastComplaint = 0;
    // The complaint's words, taken in page and run order, must rebuild the complaint exactly. On
    // page 2 they start at Line(2).
    for (const printer::Page *page : {&one, &two})
        for (const printer::TextRun &run : page->texts)
            if (run.text.rfind("PAIN", 0) == 0) {
                back += (back.empty() ? "" : " ") + run.text;
                if (page == &two) {
                    top = std::min(top, run.y);
                    lastComplaint = std::max(lastComplaint, run.y);
                }
            }
    EXPECT_EQ(back, complaint);
    EXPECT_EQ(top, Line(2));
    const printer::TextRun *who =
        Printed(two, "REFERRAL FORM (continued)   REFERRAL,RUTH   MEDICAL RECORD NO 10234");
    ASSERT_TRUE(who);
    // Page 2's top line names the form, the patient and the chart number.
    EXPECT_EQ(who->y, 0);
    const printer::TextRun *services = Printed(two, "REQUESTED SERVICES: RADIOLOGY");
    ASSERT_TRUE(services);
    // Services stand two lines below the last complaint line on page 2.
    EXPECT_EQ(services->y, report::ToWhole(lastComplaint + 2 * h));
    EXPECT_TRUE(Printed(two, "Performing Provider Signature"));
    EXPECT_TRUE(Printed(two, "NO. SMAP-108" + std::string(15, ' ')));
    EXPECT_FALSE(Printed(two, "REFERRAL FORM"));
}

// Whatever the length of the complaint, every page after the first names
// the patient and holds more than that, nothing passes the bottom of the
// paper, and a heading or a signature line stays with the line below it.
TEST_F(StateFormTest, PageBreaksKeepHeadingsWithWhatFollows) {
    // Each pair must land on the same page, so a page break never separates a heading or signature
    // line from the line below it.
    const std::pair<std::string, std::string> together[] = {
        {std::string(50, '_'), "Referring Provider Signature"},
        {"TO BE COMPLETED BY PERFORMING PROVIDER", "Treatment And Recommendations"},
        {"Diagnosis", "Was an additional SMAP referral Made?"},
    };
    // Thirteen lengths, from 260 to 760 words in steps of 40, move the page break across the
    // form's parts below the complaint.
    for (int words = 260; words <= 760; words += 40) {
        SCOPED_TRACE(words);
        std::string complaint;
        for (int i = 1; i <= words; ++i)
            complaint += (i > 1 ? " " : "") + ("PAIN" + std::to_string(1000 + i));
        ServeLetter(Counted({Record({{34, complaint}})}));
        PrintFromChart(kRow21, 1);
        const printer::Document &doc = *printer::LastDocument();
        ASSERT_TRUE(doc.printed);
        auto pageOf = [&](const std::string &start) {
            // The index of the first page with a run starting with `start`, or -1 when there is
            // none.
            for (size_t p = 0; p < doc.pages.size(); ++p)
                for (const printer::TextRun &run : doc.pages[p].texts)
                    if (run.text.rfind(start, 0) == 0) return int(p);
            return -1;
        };
        for (size_t p = 0; p < doc.pages.size(); ++p) {
            for (const printer::TextRun &run : doc.pages[p].texts)
                EXPECT_LE(run.y + h, doc.scaleHeight) << run.text;
            if (p == 0) continue;
            // Every later page starts with the continued header and must hold more than that
            // header.
            EXPECT_EQ(doc.pages[p].texts.front().text.rfind("REFERRAL FORM (continued)", 0), 0u);
            EXPECT_GT(doc.pages[p].texts.size(), 1u) << "page " << p + 1;
        }
        for (const auto &[heading, next] : together)
            EXPECT_EQ(pageOf(heading), pageOf(next)) << heading;
    }
}

TEST_F(StateFormTest, AFailingPrinterIsReportedAndNoJobLeft) {
    printer::SetRenderHook([](const printer::Document &, std::string *error) {
        *error = "The printer is out of paper.";
        return false;
    });
    Robot::Get().ExpectMsgBox("The printer is out of paper.");
    PrintFromChart(kRow21, 1);
    EXPECT_FALSE(printer::Printer().Printing());
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    // The failed form is still kept, unprinted, with its page laid out.
    ASSERT_TRUE(printer::LastDocument());
    EXPECT_FALSE(printer::LastDocument()->printed);
    EXPECT_TRUE(Printed(printer::LastDocument()->pages[0], "REFERRAL FORM"));
    // The next form prints.
    printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
    PrintFromChart(kRow21, 1);
    EXPECT_TRUE(printer::LastDocument()->printed);
}

TEST_F(StateFormTest, CellPositions) {
    // Piece 16 is served so its value, C-1, has a run to measure.
    const printer::Page &page = FormOf({{16, "C-1"}});
    for (const auto &[text, cellsAt] : std::vector<std::pair<std::string, int>>{
             {"PROVIDER ID NO.", 16},  {"PROVIDER NAME/FACILITY", 33}, {"APPOINTMENT DATE", 76},
             {"APPOINTMENT TIME", 95}, {"Member ID NO.", 24},          {"Member Name", 42},
             {"BirthDate", 78},        {"LOC.", 12},                   {"NAME", 19},
             {"ADDRESS", 43},          {"TELEPHONE", 73},              {"CONTRACTED PROV NO.", 86},
             {"C-1", 90}}) {
        const printer::TextRun *run = Printed(page, text);
        ASSERT_TRUE(run) << text;
        // Each start is the one before it plus its caption and gap, made
        // whole: the cell it falls in.
        EXPECT_EQ(std::lround(run->x / w), cellsAt) << text;
    }
}

TEST_F(StateFormTest, AddressAndNameRules) {
    struct Case {
        const char *name;
        std::map<int, std::string> pieces;
        std::string address;           // on line 7 under the provider's name; "" none
        std::string telephone, name19; // line 7 and line 6
    };
    const std::vector<Case> cases = {
        {"no street", {{22, "MESA"}, {23, "AZ"}, {24, "85201"}, {25, "555-1"}, {19, "V"}}, "",
         "TELEPHONE: 555-1", "V"},
        {"street and postal code without a city", {{20, "1 A ST"}, {23, "AZ"}, {24, "85201"}, {19, "V"}, {26, "SECOND"}},
         "1 A ST", "TELEPHONE: ", "V - SECOND"},
        {"street and postal code without a state", {{20, "1 A ST"}, {22, "MESA"}, {24, "85201"}}, "1 A ST",
         "TELEPHONE: ", ""},
        {"the whole address", {{20, "1 A ST"}, {22, "MESA"}, {23, "AZ"}, {24, "85201"}, {19, "V"}},
         "1 A ST MESA, AZ 85201", "TELEPHONE: ", "V"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const printer::Page &page = FormOf(c.pieces);
        const double nameX = Printed(page, "PROVIDER NAME/FACILITY")->x,
                     dateX = Printed(page, "APPOINTMENT DATE")->x;
        std::string address, telephone, name;
        bool caption = false;
        for (const printer::TextRun &run : page.texts) {
            if (run.y == Line(7) && run.x == nameX) address = run.text;
            if (run.y == Line(7) && run.x == dateX) telephone = run.text;
            if (run.y == Line(7) && run.text == "ADDRESS") caption = true;
            if (run.y == Line(6) && run.x == nameX) name = run.text;
        }
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(caption, !c.address.empty());
        EXPECT_EQ(telephone, c.telephone);
        EXPECT_EQ(name, c.name19);
    }
}

TEST_F(StateFormTest, TheChiefComplaint) {
    // "~" runs: one or two give one blank, three give two.
    const printer::Page &joined = FormOf({{34, "A~B~~C~~~D"}});
    // One or two "~" give one blank and three give two, so "A~B~~C~~~D" prints "A B C  D".
    EXPECT_TRUE(Printed(joined, "A B C  D"));
    // A "^" stays a character on one line and in a wrapped text.
    EXPECT_TRUE(Printed(FormOf({{34, "PAIN^SWELLING"}}), "PAIN^SWELLING"));
    std::string longText;
    // 40 words, each holding a "^", are enough to wrap. The wrapped lines must rebuild the text
    // and fit the page from the 3w indent.
    for (int i = 1; i <= 40; ++i)
        longText += (i > 1 ? " " : "") + std::string("WORD^") + std::to_string(i);
    const printer::Page &wrapped = FormOf({{34, longText}});
    std::vector<std::string> lines;
    int last = 0;
    const double sw = printer::LastDocument()->scaleWidth;
    for (const printer::TextRun &run : wrapped.texts)
        if (run.x == report::ToWhole(3 * w) && run.y >= Line(20) && run.text.rfind("WORD", 0) == 0) {
            lines.push_back(run.text);
            last = std::max(last, int(std::lround(run.y / h)));
            // Every line fits the page from its indent.
            EXPECT_LE(run.x + run.width, sw);
        }
    ASSERT_GE(lines.size(), 2u);
    std::string back;
    for (const std::string &l : lines)
        back += (back.empty() ? "" : " ") + l;
    EXPECT_EQ(back, longText);
    // Everything below moves down by the added lines.
    EXPECT_EQ(Printed(wrapped, "REQUESTED SERVICES: RADIOLOGY")->y, Line(last + 2));
}

TEST_F(StateFormTest, AFilledFormPrintsToAPdfFile) {
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/form.pdf";
    // Row kRow21 with the state form chosen is printed to the file at `path`, and the fixture's
    // values are read back from it in order.
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdReferredCare);
        auto &list = c.lvSpecials;
        Robot::Get().ClickAt(list, 200, float(list.RowTop(kRow21) + list.RowHeight() / 2));
        Robot::Get().OnModal("frmSivraLetter", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmSivraLetter &>(f);
            Robot::Get().ChooseRow(d.lvLetters, "SMAP REFERRAL FORM");
            Robot::Get().Click(d.cmdOK);
        });
        Robot::Get().AnswerPrintDialogToPdf(path);
        Robot::Get().Click(c.cmdPrintSpec);
    });
    ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
    EXPECT_TRUE(InOrder(PdfText(path),
                        {"STATE MEDICAL ASSISTANCE PROGRAM", "REFERRAL FORM", "MESA CARDIOLOGY ASSOCIATES - MESA HEART CENTER",
                         "MCD-55", "REFERRAL,RUTH", "03/12/1960", "PCP-7", "ARCHER,NAOMI MD",
                         "PURPOSE OF REFERRAL:", "HIP REPLACEMENT", "PAIN AT NIGHT WALKS WITH A CANE",
                         "I certify that this referral", "I swear under penalties of law",
                         "NO. SMAP-108"}));
}

} // namespace referral_letter_test_cases
