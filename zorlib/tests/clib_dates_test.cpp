// Server dates and date expressions of CLib, with the clock set.
#include "zorlib/tests/clib_fixture.h"

#include "platform/runtime/runtime.h"

namespace {

using zorlib::kFalse;
using zorlib::kTrue;

// Fixes the runtime's clock so every relative expression has one answer. gtest runs SetUp before
// each test, so a test that moves the clock affects only itself.
class CLibDates : public CLibTest {
protected:
    void SetUp() override {
        CLibTest::SetUp();
        // Saturday 31 January 2026, 10:15:20.
        rt::SetFixedNow(*rt::MakeDateTime(2026, 1, 31, 10, 15, 20));
    }
    // Checks that the status is 0 and returns whatever DT wrote, so a bad status is reported
    // without stopping the table.
    std::string Dt(const std::string &text, const std::string &pattern) {
        std::string out;
        EXPECT_EQ(lib->DT(text, pattern, out), 0);
        return out;
    }
};

// "T-31" from Jan 31 gives Dec 31, 2025, stored as 325 then 1231. "NOW" at 10:15:20 gives time
// "101520", stripped to "10152". "10:30" is read as a time on Dec 30, 1899, which gives year 199.
TEST_F(CLibDates, VADT) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"01/02/2005", "3050102"},
        {"01/02/2005 14:30", "3050102.143"},
        {"1/2/05 10:00 AM", "3050102.1"},
        {"01/02/2005 00:00:01", "3050102.000001"},
        {"1/2/05 9:05 PM", "3050102.2105"},
        {"Jan 2, 2005", "3050102"},
        {"010205", "3050102"},
        {"2jan05", "3050102"},
        {"T", "3260131"},
        {"TODAY", "3260131"},
        {"t", "3260131"},
        {"T+1", "3260201"},
        {"T-31", "3251231"},
        {"TODAY+1M", "3260228"},
        {"T+1@10:00", "3260201"},
        {"T@10:00", "3260131.1"},
        {"T@NOON", "3260131.12"},
        {"NOW", "3260131.10152"},
        {"N+30", "3260131.10452"},
        {"N-1D", "3260130.10152"},
        {"2005", "3050000"},
        {"1700", "0000000"},
        {"1699", ""},
        {"abcd", ""},
        {"NOON", ""},
        {"MID", ""},
        {"1030", ""},
        {"10:30", "1991230.103"},
        {"1/2/1700", "0000102"},
        {"7/4/1776", "0760704"},
        {"1/2/1699", ""},
        {"12/31/2699", "9991231"},
        {"1/1/2700", "10000101"},
        {"", ""},
        {"T+2H", ""},
        {"T+99999999", ""},
        {"13/45/05", ""},
    };
    for (const auto &c : cases) {
        // Preset so that a member that writes nothing fails the rows that expect "".
        std::string out = "unset";
        // ASSERT ends the test at the first non-zero status; the row's input names the failure.
        ASSERT_EQ(lib->VADT(c.in, out), 0) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

// "3050229" is refused because 2005 has no Feb 29, while "3040229" passes. "3050102.24" fails
// because hours stop at 23, and "3050102.0015" shows 00:15 as 12:15 AM.
TEST_F(CLibDates, ConvertDTAndPatterns) {
    const struct {
        const char *in, *pattern, *out;
    } cases[] = {
        {"3050102", "mm/dd/yy", "01/02/05"},
        {"3050102.143", "mm/dd/yy@hh:nn", "01/02/05@14:30"},
        {"3050102.1", "", "01/02/05@10:00"},
        {"3050102", "", "01/02/05@00:00"},
        {"3050000", "mm/dd/yy", "2005"},
        {"3050000", "mmm d, yyyy", "2005"},
        {"3050100", "mm/dd/yy", "01/2005"},
        {"3051200", "mmm d, yyyy", "12/2005"},
        {"3051300", "mm/dd/yy", "INVALID DATE STRING SENT"},
        {"3050230", "mm/dd/yy", "INVALID DATE STRING SENT"},
        {"3050229", "mm/dd/yy", "INVALID DATE STRING SENT"},
        {"3040229", "mm/dd/yyyy", "02/29/2004"},
        {"3050102.25", "mm/dd/yy", "INVALID TIME STRING SENT: 3050102.25"},
        {"3050102.2360", "mm/dd/yy", "INVALID TIME STRING SENT: 3050102.2360"},
        {"3050102.24", "", "INVALID TIME STRING SENT: 3050102.24"},
        {"", "mm/dd/yy", "INVALID DATE STRING SENT"},
        {"305", "mm/dd/yy", "INVALID DATE STRING SENT"},
        {"abc0102", "mm/dd/yy", "INVALID DATE STRING SENT"},
        {"3050102.143059", "mmm d, yyyy@hh:nn", "Jan 2, 2005@14:30"},
        {"3050102.0905", "mm/dd/yy@hh:mm", "01/02/05@09:05"},
        {"3050102.143", "mm/dd/yy@hh:nn ", "01/02/05@14:30 "},
        {"3050102.143", "mm/dd/yy @ hh:nn", "01/02/05 @ 14:30"},
        {"3050102.143", "mm/dd/yyyy", "01/02/2005"},
        {"3050102.143", "mmm dd, yyyy", "Jan 02, 2005"},
        {"3050102.143", "mmm d, yyyy@hh:mm", "Jan 2, 2005@14:30"},
        {"3050102.143", "mmm ,d yyyy@hh:nn", "Jan ,2 2005@14:30"},
        {"3050102.143", "mmm d, yyyy@h:nn AMPM", "Jan 2, 2005@2:30 PM"},
        {"3050102.0015", "mmm d, yyyy@h:nn AMPM", "Jan 2, 2005@12:15 AM"},
        {"3050102.143", "mmm d, yyyy hh:nn", "Jan 2, 2005 14:30"},
        {"3050102.143", "hh:nn", "14:30"},
        {"3050102.143", "mmddyyyyhhnnss", "01022005143000"},
        {"3050102.143", "mmddyyyy000000", "01022005000000"},
        {"3050102.1.5", "hh:nn", "10:00"},
        {"0990704", "mm/dd/yyyy", "07/04/1799"},
        {"10000101", "mm/dd/yyyy", "01/01/2700"},
    };
    for (const auto &c : cases) {
        std::string out;
        // Every row returns status 0, even the error texts; the error is carried in the text, not
        // in the status.
        ASSERT_EQ(lib->ConvertDT(c.in, c.pattern, out), 0) << c.in;
        EXPECT_EQ(out, c.out) << c.in << " / " << c.pattern;
    }
}

// Any numeric text loses its trailing zeros, not just time digits: "1e10" -> "1e1". "0905" keeps
// its leading zero, and "12A0" is not numeric.
TEST_F(CLibDates, StripTrailZ) {
    const struct {
        const char *in, *out;
    } cases[] = {{"143000", "143"}, {"100000", "1"}, {"000000", ""}, {"12A0", ""},
                 {"", ""},          {"1.50", "1.5"}, {"0905", "0905"}, {"1e10", "1e1"}};
    // The status must be 0 for every row, non-numeric input included.
    for (const auto &c : cases) {
        std::string out = "unset";
        ASSERT_EQ(lib->StripTrailZ(c.in, out), 0);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

// Time shorthand ignores the pattern ("1130am" with "hh:nn" gives "11:30 AM"). "123456" splits
// into "12 34 56", which is no date, so it comes back as typed.
TEST_F(CLibDates, DTOrdinaryCompactAndTimeShorthand) {
    const struct {
        const char *in, *pattern, *out;
    } cases[] = {
        {"1/2/05", "mm/dd/yyyy", "01/02/2005"},
        {"1/2/05", "", "1/2/05"},
        {"", "mm/dd/yy", ""},
        {"Jan 2, 2005 14:30", "mm/dd/yy@hh:nn", "01/02/05@14:30"},
        {"010205", "mm/dd/yyyy", "01/02/2005"},
        {"2JAN05", "mm/dd/yy", "01/02/05"},
        {"JAN205", "mm/dd/yy", "01/02/05"},
        {"01JAN05", "mm/dd/yy", "01/01/05"},
        {"JAN0105", "mm/dd/yy", "01/01/05"},
        {"010205", "", "01/02/05"},
        {"2jan05", "", "01/02/05"},
        {"10:30", "mm/dd/yyyy", "12/30/1899"},
        {"1030", "mm/dd/yyyy", "10:30"},
        {"930", "", "09:30"},
        {"5", "", "00:05"},
        {"930PM", "", "9:30 PM"},
        {"1130am", "hh:nn", "11:30 AM"},
        {"123456", "mm/dd/yy", "123456"},
        {"13/45/05", "mm/dd/yy", "13/45/05"},
        {"1/2/05@10:00", "mm/dd/yy", "1/2/05@10:00"},
    };
    for (const auto &c : cases) EXPECT_EQ(Dt(c.in, c.pattern), c.out) << c.in << " / " << c.pattern;
}

// "T+3" with "hh:nn" keeps the clock's 10:15 because T offsets move from now. "T+1@10:00" with an
// empty pattern shows only the date, and "T+" and "T-" move one day.
TEST_F(CLibDates, DTRelativeForms) {
    const struct {
        const char *in, *pattern, *out;
    } cases[] = {
        {"T", "mm/dd/yyyy", "01/31/2026"},
        {"T", "", "Jan 31, 2026"},
        {"today", "mm/dd/yy", "01/31/26"},
        {"N", "", "Jan 31, 2026 10:15"},
        {"NOW", "hh:nn:ss", "10:15:20"},
        {"NOON", "", "Jan 31, 2026 12:00"},
        {"MID", "mm/dd/yy hh:nn", "01/31/26 00:00"},
        {"t+3", "mm/dd/yy", "02/03/26"},
        {" T+3 ", "mm/dd/yy", "02/03/26"},
        {"T-1W", "mm/dd/yy", "01/24/26"},
        {"T+1M", "mm/dd/yy", "02/28/26"},
        {"T-2M", "mm/dd/yy", "11/30/25"},
        {"TODAY+2W", "mm/dd/yy", "02/14/26"},
        {"T+10D", "mm/dd/yy", "02/10/26"},
        {"T+", "mm/dd/yy", "02/01/26"},
        {"T-", "mm/dd/yy", "01/30/26"},
        {"TODAY-", "mm/dd/yy", "01/30/26"},
        {"T+3", "mm/dd/yy hh:nn", "02/03/26 10:15"},
        {"T+1T+5", "mm/dd/yy", "02/01/26"},
        {"T+1@NOON", "mm/dd/yy hh:nn", "02/01/26 12:00"},
        {"T-2@0930", "mm/dd/yy hh:nn", "01/29/26 09:30"},
        {"T+1W@0930", "mm/dd/yy hh:nn", "02/07/26 09:30"},
        {"T+1M@930PM", "mm/dd/yy hh:nn", "02/28/26 21:30"},
        {"T-1@MID", "mm/dd/yy hh:nn", "01/30/26 00:00"},
        {"T+1@10:00", "", "Feb 1, 2026"},
        {"T@MID", "", "Jan 31, 2026 00:00"},
        {"T@10:00", "hh:nn", "10:00"},
        {"TODAY@930AM", "hh:nn", "09:30"},
        {"N+30", "hh:nn", "10:45"},
        {"N+30", "", "Jan 31, 2026 10:45"},
        {"NOW-2H", "hh:nn", "08:15"},
        {"N+2M", "mm/dd/yy", "03/31/26"},
        {"N-1W", "mm/dd/yy", "01/24/26"},
        {"N+1D", "mm/dd/yy hh:nn", "02/01/26 10:15"},
        // Not evaluated: the text comes back as typed.
        {"N+", "mm/dd/yy", "N+"},
        {"N+1@10:00", "mm/dd/yy", "N+1@10:00"},
        {"T+3X@10:00", "mm/dd/yy", "T+3X@10:00"},
        {"TOMORROW", "mm/dd/yy", "TOMORROW"},
        {"T+1.5", "mm/dd/yy", "T+1.5"},
        {"T+2H", "mm/dd/yy", "T+2H"},
        {"T@", "mm/dd/yy", "T@"},
        {"T@25:00", "mm/dd/yy", "T@25:00"},
        {"T+1@", "mm/dd/yy", "T+1@"},
        {"N@10:00", "mm/dd/yy", "N@10:00"},
        {"T-99999999", "mm/dd/yy", "T-99999999"},
        {"T-46053", "mm/dd/yyyy", "12/30/1899"},
        {"T-46054", "mm/dd/yy", "T-46054"},
    };
    for (const auto &c : cases) EXPECT_EQ(Dt(c.in, c.pattern), c.out) << c.in << " / " << c.pattern;
}

// DateOK refuses "T+" and "TODAY-" although DT evaluates them. It refuses "1030" and "12345"
// because neither is a runtime date nor a six- or seven-character compact form.
TEST_F(CLibDates, DateOKAndTimeOK) {
    const char *dateYes[] = {"t",         " NOW ",     "T+3",     "T-10D",  "TODAY+2W", "N-30",
                             "NOW+2H",    "T@NOON",    "TODAY@930AM", "T+1@10:00", "T-2W@MID", "010205",
                             "1/2/05",    "Jan 2, 2005", "2JAN05", "T+1M@930", "10:30",    "TODAY"};
    const char *dateNo[] = {"T+",   "N@10:00", "NOW@10:00", "T+2H",  "N+XH", "T+1@25:00", "TOMORROW",
                            "NOON", "",        "T+1.5",     "T+@10:00", "T+X@10:00", "N+1@10:00", "13/45/05",
                            "MID",  "1030",    "T@",        "TODAY-", "12345"};
    for (const char *s : dateYes) {
        // Preset to the opposite answer so that a member that writes nothing fails.
        zorlib::VBool b = 0;
        ASSERT_EQ(lib->DateOK(s, b), 0);
        EXPECT_EQ(b, kTrue) << '"' << s << '"';
    }
    for (const char *s : dateNo) {
        zorlib::VBool b = -1;
        ASSERT_EQ(lib->DateOK(s, b), 0);
        EXPECT_EQ(b, kFalse) << '"' << s << '"';
    }
    // "15" is a time (00:15) but "5PM" is not, since a suffix needs three or four digits; "0:30AM"
    // fails because hours with a suffix run 1-12.
    const char *timeYes[] = {"10:30", "0930", "930", "5", "9:30PM", "12:00AM", " noon ", "MID", "23:59", "1:05 pm", "15"};
    const char *timeNo[] = {"24:00", "10:3", "13:00PM", "5PM", "10:30:15", ":30", "", "10:", "0:30AM", "12345", "ab"};
    for (const char *s : timeYes) {
        zorlib::VBool b = 0;
        ASSERT_EQ(lib->TimeOK(s, b), 0);
        EXPECT_EQ(b, kTrue) << '"' << s << '"';
    }
    for (const char *s : timeNo) {
        zorlib::VBool b = -1;
        ASSERT_EQ(lib->TimeOK(s, b), 0);
        EXPECT_EQ(b, kFalse) << '"' << s << '"';
    }
}

// Month steps clip to the month's last day, checked here with the clock moved inside the test.
TEST_F(CLibDates, MonthEndClippingAcrossYears) {
    rt::SetFixedNow(*rt::MakeDateTime(2024, 1, 31, 8, 0, 0));
    // From Jan 31, 2024, +1M lands on Feb 29 because 2024 is a leap year, and +13M lands on Feb
    // 28, 2025.
    EXPECT_EQ(Dt("T+1M", "mm/dd/yyyy"), "02/29/2024");
    EXPECT_EQ(Dt("T+13M", "mm/dd/yyyy"), "02/28/2025");
    // From Mar 31, 2026, going back one month gives Feb 28. N+1M keeps 08:00, while VADT's T form
    // drops the time and gives "3260228".
    rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 31, 8, 0, 0));
    EXPECT_EQ(Dt("T-1M", "mm/dd/yyyy"), "02/28/2026");
    EXPECT_EQ(Dt("N+1M", "mm/dd/yyyy hh:nn"), "04/30/2026 08:00");
    std::string out;
    ASSERT_EQ(lib->VADT("T-1M", out), 0);
    EXPECT_EQ(out, "3260228");
}

}  // namespace
