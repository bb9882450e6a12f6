#include "zorvane/referral/referralletters.h"

#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/reports.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/referral/currentreferral.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace zorvane {

namespace {

// Every layout call in the file goes to this one printer object.
zor::printer::PrinterObject &P() {
    return zor::printer::Printer();
}

// Stays empty when goServer.Get() yields nothing, so the contact line then starts with the contact
// or with nothing.
std::string Facility() {
    std::string facility;
    if (auto server = goServer.Get()) server->get_Facility(facility);
    return facility;
}

// Positions reach the report layer unchanged; callers round them first with LetterWhole where
// needed.
void PrintAt(double x, double y, const std::string &text) {
    report::PrintAt(x, y, text);
}

// The letters' document: letter paper, a blank that opens it, the font.
void StartLetterDocument() {
    P().SetPaperSize(zor::printer::kPaperLetter);
    P().Print(" ");
    report::SetFont("Courier New", 8);
}

// Centred: the free width brought to a whole number, then halved.
double Centred(const std::string &text) {
    // The trunc comes after the rounding, so an odd free width loses its half: a page 1000 wide
    // and text 335 wide leave 665, which gives 332.
    return std::trunc(double(LetterWhole(P().ScaleWidth() - P().TextWidth(text))) / 2);
}

// A row of asterisks as wide as the page.
std::string Asterisks() {
    // Both widths are rounded before dividing, so the row fits the rounded width: with 1000 and a
    // 7-wide star the row has 142 asterisks. A star that measures 0 gives an empty row rather than
    // a division by zero.
    const int16_t width = LetterWhole(P().ScaleWidth());
    const int16_t star = LetterWhole(P().TextWidth("*"));
    return std::string(star > 0 ? size_t(width / star) : 0, '*');
}

// The three wordings of the conditions block.
const std::vector<std::string> &BlockA() {
    // Entries of a single blank print as empty lines between the conditions; BlockC refers to
    // entries 2 and 10 by index, so the order of this list matters.
    static const std::vector<std::string> lines = {
        "TO THE CONTRACT PROVIDER: Dunmo funds are authorized as specified above, subject to the "
        "conditions below:",
        " ",
        "* The provider shall submit a consultation report or discharge summary to the Qorvel "
        "prior to reimbursement by Qorvel Dunmo or the Qorvel's Fiscal Intermediary.",
        " ",
        "* This patient must apply for any alternative resources  for which he/she is entitled.  "
        "Failure to do so by the patient will result in denial of payment by Qorvel and the "
        "patient would then be responsible for the entire bill.  ",
        " ",
        "* This referral does not authorize transfer of this patient to any other provider or the "
        "provision of services not requested without prior approval. Provision of unauthorized "
        "services may result in denial of payment without recourse to patient.",
        " ",
        "* This referral is valid for 30 days from the date of issue for the above specified "
        "services, unless otherwise specified.",
        " ",
        "* This referral is a request for health services, not a guarantee of payment.",
    };
    return lines;
}

const std::vector<std::string> &BlockB() {
    // The block printed for any funding status other than the two named in PrintLetterConditions,
    // including an empty piece 43.
    static const std::vector<std::string> lines = {
        "TO THE CONTRACT PROVIDER:",
        " ",
        "Dunmo funds are NOT AUTHORIZED. The patient (and any alternative resources to which "
        "he/she is entitled) is responsible for this bill and has been so informed.",
        " ",
        "Please submit a consultation report or discharge summary to the referring Qorvel "
        "provider as soon as possible.",
    };
    return lines;
}

const std::vector<std::string> &BlockC() {
    // Built on first use from BlockA's entries 2 and 10, so editing those two conditions changes
    // this wording too.
    static const std::vector<std::string> lines = {
        "TO THE CONTRACT PROVIDER: Dunmo funds are not authorized because we do not yet have "
        "adequate information to make that determination. The patient (and any alternative "
        "resources to which he/she is entitled) is responsible for this bill and has been so "
        "informed. If Dunmo funding is subsequently authorized, the conditions below will apply.",
        " ",
        BlockA()[2],
        " ",
        "* This patient must apply for any alternative resources for which he/she is entitled.  "
        "Failure to do so by the patient will result in denial of payment by Qorvel and then the "
        "patient would be responsible for the entire bill.",
        " ",
        "* This referral is valid for 30 days from the date of issue unless otherwise specified.",
        " ",
        BlockA()[10],
    };
    return lines;
}

// The line counter of a letter and its page break: past the last line,
// "** Continued **" on the counter's line, a new page under the heading,
// and the counter at line 4. The break waits for a line to print on the new
// page, so that a letter never ends with a page holding its heading alone.
class LetterLines {
public:
    // Holds references to the caller's line counter and title, so both must outlive the object;
    // every Add and every page break writes straight into the caller's counter.
    LetterLines(int16_t &line, int16_t linesPerPage, const std::string &title)
        : line_(line), linesPerPage_(linesPerPage), title_(title) {}

    // The sum is formed in int, so a counter near 32767 is caught before the narrowing rather than
    // wrapping negative.
    void Add(int n) {
        const int next = line_ + n;
        if (next > std::numeric_limits<int16_t>::max())
            throw LetterError("the letter has more lines than the printer can count.");
        line_ = int16_t(next);
    }
    void Check() {
        // Only the first line past the page is recorded; further Adds while a break waits leave
        // breakAt_ alone and are carried onto the next page by Y.
        if (breakAt_ == 0 && line_ > linesPerPage_) breakAt_ = line_;
    }
    // Where the next text goes: on the next page when a break waits.
    double Y() {
        // The break happens here rather than in Check, so a letter whose last line fills the page
        // never starts an empty page carrying only the heading.
        if (breakAt_ != 0) {
            PrintAt(Centred("** Continued **"), LetterWhole(LineHeight() * breakAt_),
                    "** Continued **");
            P().NewPage();
            PrintLetterHeading(title_);
            line_ = int16_t(4 + line_ - breakAt_);
            breakAt_ = 0;
        }
        return LetterWhole(LineHeight() * line_);
    }
    // Measured on "X" at each call, so it follows whatever font is current on the printer.
    static double LineHeight() { return P().TextHeight("X"); }

private:
    // A reference to the caller's counter rather than a copy, so PrintLetterConditions can
    // continue where the letter stopped.
    int16_t &line_;
    int16_t linesPerPage_;
    const std::string &title_;
    int breakAt_ = 0; // the line the waiting break was found on
};

} // namespace

int16_t LetterWhole(double value) {
    // Halves go to the even whole number: 2.5 gives 2 and 3.5 gives 4.
    const double whole = rt::RoundHalfEven(value);
    // The test is negated rather than split into two comparisons, so a NaN fails it and also
    // throws.
    if (!(whole >= std::numeric_limits<int16_t>::min() && whole <= std::numeric_limits<int16_t>::max()))
        throw LetterError("a position on the page does not fit the printer's numbers.");
    return int16_t(whole);
}

std::string LetterPiece(const std::string &record, int n) {
    return GetPiece(record, "`", n);
}

std::string ReferralLetterRequest() {
    std::string kind, party;
    // A vendor wins over a facility when both are set; with neither set the request ends in two
    // empty pieces, as "^^".
    if (!gsRefVendorIEN.empty()) {
        kind = "V";
        party = gsRefVendorIEN;
    } else if (!gsRefToFacilityIEN.empty()) {
        kind = "I";
        party = gsRefToFacilityIEN;
    }
    return "ZOR GETREFLETTER^" + gsPatientIEN + "^" + gsLetterReferralIEN + "^" + kind + "^" + party;
}

bool PrintReferralLetter() {
    ReadsOfAction reads("the referral letter");
    const std::optional<std::string> read = ReadServer(ReferralLetterRequest());
    // A missing reply from a server that was reached is not reported here; it falls through as an
    // empty reply and gets the "No Data Returned" message below.
    if (!read && ServerNotReached()) {
        Unread("the referral letter");
        return false;
    }
    const std::string reply = read.value_or("");
    // The raw reply is kept in the global whether or not it holds a letter.
    gsServerReply = reply;
    bool inRange = true;
    // inRange is cleared by ReplyCount when the count cannot be read into 16 bits; that case is
    // treated the same as an empty reply.
    const int16_t count = ReplyCount(reply, &inRange);
    if (reply.empty() || count == 0 || !inRange) {
        ErrMsg("No Data Returned! (RefLetter)");
        return false;
    }
    // A count of -1 marks a server refusal whose text is in record 2; it is shown as the error.
    if (count == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return false;
    }
    const std::string record = ReplyRecord(reply, 2);
    std::string failure;
    {
        // The job lives only inside this block, so each early return or exception leaving it
        // discards the document.
        report::ReportJob job("The referral letter");
        // Only LetterError is caught; any other exception still leaves the block and takes the job
        // with it.
        try {
            if (gnRefLetterType == 1)
                PrintStateReferralForm(record);
            else
                PrintStandardReferralLetter(record);
        } catch (const LetterError &e) {
            failure = e.what();
        }
        // Because of the short-circuit, Finish is not called when the printer is no longer
        // printing, and the letter then counts as not printed.
        if (failure.empty()) return P().Printing() && job.Finish();
        // Leaving the scope throws the unfinished document away.
    }
    // Reached only after a LetterError, with the job already gone.
    ErrMsg("The referral letter could not be printed: " + failure);
    return false;
}

void PrintLetterHeading(const std::string &title) {
    // The blank and the font are set again on each page, so a heading after NewPage prints in the
    // same font as the first.
    P().Print(" ");
    report::SetFont("Courier New", 8);
    P().SetCurrentY(1);
    const double h = P().TextHeight("X");
    // Page 1 carries the date on the left and the time flush right. Each further page carries the
    // page text centred, with the patient's name and chart number at the two edges.
    if (P().Page() == 1) {
        const rt::DateTime now = rt::Now();
        PrintAt(1, 1, rt::Format(now, "mm/dd/yy"));
        const std::string time = rt::Format(now, "hh:nn");
        PrintAt(LetterWhole(P().ScaleWidth() - P().TextWidth(time)), 1, time);
    } else {
        // A further page names the patient it belongs to.
        const std::string page = report::PageText(P().Page());
        PrintAt(Centred(page), 1, page);
        PrintAt(1, 1, gsPatientName);
        PrintAt(LetterWhole(P().ScaleWidth() - P().TextWidth(gsPatientChartNo)), 1,
                gsPatientChartNo);
    }
    PrintAt(Centred(title), 2 * h, title);
    const std::string rule = Asterisks();
    PrintAt(Centred(rule), 3 * h, rule);
}

void PrintLetterConditions(const std::string &record, int16_t &line, int16_t linesPerPage,
                           const std::string &title) {
    LetterLines lines(line, linesPerPage, title);
    // The conditions begin one line below the caller's last line. A break found here waits for the
    // first Y in the loop.
    lines.Add(1);
    lines.Check();
    const std::string status = LetterPiece(record, 43);
    // An exact match of piece 43 picks the wording: "PENDING VERIFICATION" gives BlockC, "DUNMO &
    // DIRECT" gives BlockA, anything else BlockB.
    const std::vector<std::string> &block = status == "PENDING VERIFICATION" ? BlockC()
                                            : status == "DUNMO & DIRECT"     ? BlockA()
                                                                             : BlockB();
    for (const std::string &text : block) {
        // Y is taken before the width test, so a waiting break moves the whole entry, wrapped or
        // not, to the next page.
        double y = lines.Y();
        if (P().ScaleWidth() >= LetterWhole(P().TextWidth(text))) {
            PrintAt(1, y, text);
            lines.Add(1);
            lines.Check();
            continue;
        }
        // WrapToPrinterWidth returns the entry's lines joined by "^"; each piece takes its own
        // line.
        const std::string wrapped = WrapToPrinterWidth(text);
        const int parts = GetNumOfPieces(wrapped, "^");
        for (int i = 1; i <= parts; ++i) {
            PrintAt(1, y, GetPiece(wrapped, "^", i));
            lines.Add(1);
            lines.Check();
            // Y is fetched after every piece, so a long entry can break between its own lines.
            y = lines.Y();
        }
    }
}

void PrintStandardReferralLetter(const std::string &record) {
    auto piece = [&](int n) { return LetterPiece(record, n); };
    StartLetterDocument();
    // Starts below the three heading lines printed by PrintLetterHeading.
    int16_t line = 4;
    const double h = P().TextHeight("X"), w = P().TextWidth("X");
    const int16_t linesPerPage = LetterWhole(P().ScaleHeight() / h - 3);
    const std::string title = "Referral For Contract Professional Services " + piece(17);
    PrintLetterHeading(title);
    // Shares `line` and `title` with the conditions block at the end, which continues from the
    // same counter.
    LetterLines lines(line, linesPerPage, title);

    const double left = 1;
    // The columns are measured from their labels in the current font, so the values start exactly
    // where the labels end.
    const double indent = LetterWhole(5 * w);
    const double patientCol = LetterWhole(P().TextWidth("Patient Name:  "));
    const double secondLabel = LetterWhole(50 * w);
    const double secondValue = LetterWhole(secondLabel + P().TextWidth("ID Number:  "));
    const double referralCol = LetterWhole(P().TextWidth("Referral Number:        ") + 1);
    const double datesCol = LetterWhole(P().TextWidth("Expected End Date:  ") + 40 * w);
    const double purposeCol = LetterWhole(P().TextWidth("Purpose/Services Requested:  ") + 1);

    // Every print asks lines.Y(), so a waiting break is carried out before the text lands. Until
    // the first Check further down, no break is ever found.
    auto at = [&](double x, const std::string &text) { PrintAt(x, lines.Y(), text); };
    // A label ending where its column begins.
    auto rightAt = [&](double column, const std::string &label) {
        PrintAt(column - P().TextWidth(label), lines.Y(), label);
    };
    // Y is asked twice, but the first call clears any waiting break, so both ends of the line
    // share one height.
    auto rule = [&] { P().Line(1, lines.Y(), P().ScaleWidth(), lines.Y()); };
    auto centred = [&](const std::string &text) { PrintAt(Centred(text), lines.Y(), text); };

    // The patient.
    centred("Patient Identification, Address, Phone");
    lines.Add(1);
    // Several prints without an Add between them share one line: here two labels and two values.
    at(left, "Patient Name:  ");
    at(secondLabel, "ID Number:  ");
    at(patientCol, gsPatientName);
    at(secondValue, piece(2));
    lines.Add(1);
    rightAt(patientCol, "SSN:  ");
    at(patientCol, piece(5));
    rightAt(secondValue, "Sex:  ");
    at(secondValue, piece(3));
    lines.Add(1);
    rightAt(patientCol, "Address:  ");
    at(patientCol, piece(6));
    rightAt(secondValue, "DOB:  ");
    at(secondValue, piece(4));
    lines.Add(1);
    // Pieces 7 and 8 print only together, joined by a comma, with piece 9 after two blanks when
    // present. Otherwise the counted line stays blank.
    if (!piece(7).empty() && !piece(8).empty())
        at(patientCol, piece(7) + ", " + piece(8) + (piece(9).empty() ? "" : "  " + piece(9)));
    if (!piece(10).empty()) {
        lines.Add(1);
        at(patientCol, piece(10));
    }
    lines.Add(1);
    rule();

    // The referral and the party referred to.
    lines.Add(1);
    at(left, "Referral Number:        ");
    at(referralCol, piece(18));
    lines.Add(1);
    if (!piece(19).empty()) {
        rightAt(referralCol, "Referred To:        ");
        at(referralCol, piece(19));
        // Piece 26 is shown in parentheses, and each empty piece is skipped without using a line.
        for (int n : {26, 20, 21}) {
            if (piece(n).empty()) continue;
            lines.Add(1);
            at(referralCol, n == 26 ? "(" + piece(26) + ")" : piece(n));
        }
        if (!piece(22).empty() && !piece(23).empty()) {
            lines.Add(1);
            at(referralCol,
               piece(22) + ", " + piece(23) + (piece(24).empty() ? "" : "   " + piece(24)));
        }
        if (!piece(25).empty()) {
            lines.Add(1);
            at(referralCol, piece(25));
        }
        // Two lines are added, which leaves one blank line above the services.
        lines.Add(2);
        at(left, piece(27) + " Services");
        rightAt(datesCol, "Appointment Date:  ");
        at(datesCol, piece(28));
        lines.Add(1);
        // Only the exact text "OUTPATIENT" in piece 27 shows the visit count (piece 30); any other
        // value shows the length of stay (piece 31).
        if (piece(27) == "OUTPATIENT")
            at(left, "# Of Outpatient Visits: " + piece(30));
        else
            at(left, "Inpatient Length Of Stay: " + piece(31));
        rightAt(datesCol, "Expected Ending Date:  ");
        at(datesCol, piece(29));
    }
    lines.Add(1);
    rule();

    // Purpose and history: from here on a page may break.
    lines.Add(1);
    at(left, "Purpose/Services Requested:  ");
    at(purposeCol, piece(32));
    lines.Add(2);
    at(left, "Pertinent Diagnostic/HX Data:");
    lines.Add(1);
    const std::string history = piece(34);
    // Piece 34 is one text whose lines are joined by "~"; each part prints indented on a line of
    // its own.
    const int historyLines = GetNumOfPieces(history, "~");
    for (int i = 1; i <= historyLines; ++i) {
        // Check comes before each print, so a history line that would fall past the page is the
        // one that opens the next page.
        lines.Check();
        at(indent, GetPiece(history, "~", i));
        lines.Add(1);
    }
    lines.Add(1);
    lines.Check();
    at(left, "Additional Medical Information:  " + piece(33));
    lines.Add(1);
    rule();

    // Whom to ask.
    lines.Add(1);
    lines.Check();
    at(left, "If you have any questions concerning this referral, please contact:");
    lines.Add(1);
    lines.Check();
    // The contact in piece 44 is appended only when present.
    at(indent, Facility() + (piece(44).empty() ? "" : "   (Contact: " + piece(44) + ")"));
    lines.Add(1);
    lines.Check();
    if (!piece(38).empty()) {
        at(indent, piece(38));
        lines.Add(1);
        lines.Check();
        // The city line needs both pieces 39 and 40. Pieces 41 and 45 are added only when present.
        if (!piece(39).empty() && !piece(40).empty())
            at(indent, piece(39) + ", " + piece(40) +
                           (piece(41).empty() ? "" : "  " + piece(41)) +
                           (piece(45).empty() ? "" : "     (Phone: " + piece(45) + ")"));
    }
    lines.Add(2);
    lines.Check();
    at(left, "Referring Provider:  " + piece(42));

    // Coverage. The state program's plan name travels in piece 36: piece 26
    // is the party's second name.
    lines.Add(2);
    lines.Check();
    // Medicare counts only when piece 35 is exactly "YES".
    const bool medicare = piece(35) == "YES";
    const std::string plan = piece(36), insurer = piece(37);
    // Any one of the three coverages gives the two-line lead-in followed by one indented line per
    // coverage; with none, a single sentence replaces them.
    if (medicare || !plan.empty() || !insurer.empty()) {
        at(left, "Our records as of " + rt::Format(rt::Now(), "m/d/yy") +
                     " indicate that the patient has the following");
        lines.Add(1);
        lines.Check();
        at(left, "third party coverage:");
        if (medicare) {
            lines.Add(1);
            lines.Check();
            at(indent, "PATIENT HAS MEDICARE");
        }
        if (!plan.empty()) {
            lines.Add(1);
            lines.Check();
            at(indent, "PATIENT HAS MEDICAID-PLAN NAME:  " + plan);
        }
        if (!insurer.empty()) {
            lines.Add(1);
            lines.Check();
            at(indent, "PATIENT HAS PRIVATE INSURER:    " + insurer);
        }
    } else {
        at(left, "Our records indicate that the patient has no third party coverage.");
    }
    lines.Add(2);
    lines.Check();
    centred(Asterisks());
    // The conditions take the shared counter and continue from the line the asterisks were printed
    // on.
    PrintLetterConditions(record, line, linesPerPage, title);
}

namespace {

// The declarations of the state form, worded as the agency prints them.
const std::string kQuote = "\"";
// Returned by value on each call; the form indexes the eight entries from 0 to 7, so their order
// fixes where each is printed.
std::vector<std::string> StateDeclarations() {
    return {
        "I certify that this referral is being made under the applicable SMAP policies and "
        "procedures, and that (check one)",
        "_____ I am the SMAP Primary Care (" + kQuote + "Gatekeeper" + kQuote +
            ")Physician responsible for this SMAP member's health care.",
        "_____ I have obtained approval of this referral from the SMAP Primary Care (" + kQuote +
            "Gatekeeper" + kQuote +
            ") physician responsible for this SMAP member's health care, and I have made and will "
            "retain a record of this approval.",
        "Was an additional SMAP referral Made? _____ YES  _____ NO",
        "If yes, was Primary Care Provider approval received? _____ YES _____ NO by _____ Phone  "
        "_____ Other Appt. Date/Time __________",
        "I swear under penalties of law, including perjury, false swearing or unsworn "
        "falcification, that:",
        "1) The information I have provided on this form is true, accurate, and complete: 2) The "
        "services provided pursuant to this referral have been provided, in accordance with all "
        "applicable Federal or State laws, including those laws prohibiting discrimination based "
        "on race,color, national origin, handicap, age, sex or religion: 3) Records relating to "
        "services provided pursuant to this referral have been made and will be retained in "
        "accordance with SMAP policy and procedures for record content and retention, and I will "
        "allow access to those records to representatives of appropriate State and Federal "
        "agencies as required by the SMAP policies and procedures; and that, 4) I have read and I "
        "understand SMAP policies and procedures for referrals and those policies and procedures "
        "have been followed in providing services pursuant to this referral.",
        "I understand that written documentation of all evaluation made and treatments rendered "
        "pursuant to this referral must be sent to the SMAP Primary Care Physician (" +
            kQuote + "Gatekeeper" + kQuote +
            ") responsible for this member's health care under SMAP.",
    };
}

// Lines of `text` no wider than `width` in the printer's font: broken after
// the last blank that fits (dropped), a word wider than a line cut. Unlike
// the "^"-joined wrap, a "^" of the text stays a character.
std::vector<std::string> WrapLines(const std::string &text, double width) {
    std::vector<std::string> lines;
    // One column is the rounded width of "X". `most` is how many of those fit the width, at least
    // 1, and bounds a cut through a word with no blank.
    const double x = std::round(P().TextWidth("X"));
    const size_t most = x > 0 ? size_t(std::max(1.0, std::floor(std::round(width) / x))) : 1;
    size_t start = 0, blank = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') blank = i;
        // Each step measures from the line's start through the current character; only the first
        // character that overflows triggers a break.
        if (P().TextWidth(text.substr(start, i - start + 1)) <= width) continue;
        size_t next;
        // The blank is recorded before the width test, so an overflowing blank is itself the break
        // point. For example, at ten X-widths, "alpha beta gamma" gives "alpha beta" and "gamma".
        if (blank != std::string::npos) {
            lines.push_back(text.substr(start, blank - start));
            next = blank + 1;
        } else {
            // With no blank, the line takes the characters that fitted, capped at `most`, and at
            // least one, so the loop always moves forward.
            const size_t take = std::max<size_t>(1, std::min(most, i - start));
            lines.push_back(text.substr(start, take));
            next = start + take;
        }
        start = next;
        blank = std::string::npos;
        // Rewinds so that the loop's increment resumes at the new line's first character.
        i = start - 1;
        if (start >= text.size()) break;
    }
    // The text left after the last break becomes the final line; an empty text still yields one
    // empty line.
    if (start < text.size() || lines.empty()) lines.push_back(text.substr(std::min(start, text.size())));
    return lines;
}

// One pass that makes each pair of blanks one blank (three leave two).
std::string HalveBlankPairs(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // A blank that is followed by another blank absorbs it: "a  b" gives "a b" and four blanks
        // give two.
        if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
    }
    return out;
}

// The state form's lines: line n at n x H on page 1. Anything that would
// pass the bottom of the paper goes on a further page, which names the
// patient on its top line and goes on two lines below it. Lines kept
// together start a page together.
class FormLines {
public:
    // The line height is fixed from "X" at construction, so the font must already be set.
    FormLines() : h_(P().TextHeight("X")) {}
    // Line numbers are absolute for the whole form, and the page offset turns them into positions
    // on the current page.
    double Y(int line) {
        if (line > std::numeric_limits<int16_t>::max())
            throw LetterError("the form has more lines than the printer can count.");
        if (!Fits(line)) NewPage(line);
        return LetterWhole((line - offset_) * h_);
    }
    // Lines `first` to `last` on one page: when the last would not fit, the
    // page breaks before the first.
    void KeepTogether(int first, int last) {
        // When the first line does not fit either, no break is made here; Y will break at the
        // first line anyway.
        if (!Fits(last) && Fits(first)) NewPage(first);
    }

private:
    // Tests the bottom edge of the line, not its top, hence the +1.
    bool Fits(int line) const { return (line - offset_ + 1) * h_ <= P().ScaleHeight(); }
    void NewPage(int line) {
        P().NewPage();
        const std::string who = "REFERRAL FORM (continued)   " + gsPatientName +
                                "   MEDICAL RECORD NO " + gsPatientChartNo;
        // The continuation text is printed at y 0, which leaves row 1 free above the first moved
        // line.
        PrintAt(1, 0, who);
        offset_ = line - 2;
    }
    double h_;
    int offset_ = 0;
};

} // namespace

void PrintStateReferralForm(const std::string &record) {
    auto piece = [&](int n) { return LetterPiece(record, n); };
    StartLetterDocument();
    FormLines lines;
    const double w = P().TextWidth("X"), sw = P().ScaleWidth();
    // cells counts X-widths from the left edge. after places a column past a caption plus a gap in
    // X-widths, so each column is chained to the one before it.
    auto cells = [&](double n) { return LetterWhole(n * w); };
    auto after = [&](double x, const std::string &caption, double gap) {
        return LetterWhole(x + P().TextWidth(caption) + gap * w);
    };
    auto rule = [&](int line) {
        const double y = lines.Y(line);
        P().Line(1, y, sw, y);
    };
    // Captions sit five units below their rule's line so they do not touch it.
    auto below = [&](int line) { return lines.Y(line) + 5; };
    auto at = [&](double x, double y, const std::string &text) { PrintAt(x, y, text); };

    // The heading and the party referred to.
    rule(2);
    at(cells(3), below(2), "REFERRAL DATE");
    at(Centred("STATE MEDICAL ASSISTANCE PROGRAM"), below(2), "STATE MEDICAL ASSISTANCE PROGRAM");
    const std::string recordNo = "MEDICAL RECORD NO";
    // The caption ends eight X-widths short of the right edge.
    const double recordX = LetterWhole(sw - P().TextWidth(recordNo) - 8 * w);
    at(recordX, below(2), recordNo);
    at(cells(5), lines.Y(3), piece(17));
    at(Centred("REFERRAL FORM"), lines.Y(3), "REFERRAL FORM");
    // Centred under its caption; a wider number starts left of it.
    at(recordX + std::trunc(double(LetterWhole(P().TextWidth(recordNo) -
                                               P().TextWidth(gsPatientChartNo))) /
                            2),
       lines.Y(3), gsPatientChartNo);
    rule(5);
    const double referredX = cells(3);
    const double idX = after(referredX, "REFERRED TO:", 1);
    const double nameX = after(idX, "PROVIDER ID NO.", 2);
    // The 21-cell gap leaves room for the provider's name under its short caption.
    const double dateX = after(nameX, "PROVIDER NAME/FACILITY", 21);
    const double timeX = after(dateX, "APPOINTMENT DATE", 3);
    at(referredX, below(5), "REFERRED TO:");
    at(idX, below(5), "PROVIDER ID NO.");
    at(nameX, below(5), "PROVIDER NAME/FACILITY");
    at(dateX, below(5), "APPOINTMENT DATE");
    at(timeX, below(5), "APPOINTMENT TIME");
    at(idX, lines.Y(6), piece(47));
    // Piece 26 is appended after " - " only when present.
    at(nameX, lines.Y(6), piece(26).empty() ? piece(19) : piece(19) + " - " + piece(26));
    if (!piece(28).empty()) at(dateX, lines.Y(6), piece(28));
    // The address line appears only with piece 20. City and state are added only when both pieces
    // 22 and 23 are set, and piece 24 only after them.
    if (!piece(20).empty()) {
        at(idX, lines.Y(7), "ADDRESS");
        std::string address = piece(20);
        if (!piece(22).empty() && !piece(23).empty()) {
            address += " " + piece(22) + ", " + piece(23);
            if (!piece(24).empty()) address += " " + piece(24);
        }
        at(nameX, lines.Y(7), address);
    }
    // The telephone caption prints even when piece 25 is empty.
    at(dateX, lines.Y(7), "TELEPHONE: " + piece(25));

    // The member and the primary care physician.
    rule(9);
    at(cells(3), below(9), "Member Information:");
    const double memberIdX = LetterWhole(P().TextWidth("Member Information:") + 5 * w);
    const double memberNameX = after(memberIdX, "Member ID NO.", 5);
    const double birthX = after(memberNameX, "Member Name", 25);
    at(memberIdX, below(9), "Member ID NO.");
    at(memberNameX, below(9), "Member Name");
    at(birthX, below(9), "BirthDate");
    at(memberIdX, lines.Y(10), piece(46));
    at(memberNameX, lines.Y(10), gsPatientName);
    at(birthX, lines.Y(10), piece(4));
    rule(12);
    at(3 * w, below(12), "PRIMARY CARE PHYSICIAN");
    const std::vector<std::string> captions = {"ID NO.", "LOC.", "NAME", "ADDRESS", "TELEPHONE",
                                               "CONTRACTED PROV NO."};
    // gaps[0] is never read, because the first column starts at three cells.
    const double gaps[] = {0, 3, 3, 20, 23, 4};
    std::vector<double> xs;
    for (size_t i = 0; i < captions.size(); ++i) {
        // Each column begins after the previous caption plus its gap, so widening a caption moves
        // every column to its right.
        xs.push_back(i == 0 ? cells(3) : after(xs.back(), captions[i - 1], gaps[i]));
        at(xs.back(), lines.Y(13), captions[i]);
    }
    // Pieces 11 to 15 go under the first five captions in order.
    for (int i = 0; i < 5; ++i)
        at(xs[size_t(i)], lines.Y(14), piece(11 + i));
    // Piece 16 is indented four cells under the last caption.
    at(xs[5] + 4 * w, lines.Y(14), piece(16));

    // The referring provider's part.
    rule(16);
    const std::string toComplete = "To be completed by referring provider:";
    at(cells(3), below(16), toComplete);
    at(after(cells(3), toComplete, 5), below(16),
       "Chief Complaint, Diagnosis and Other Relevant Information");
    at(cells(3), lines.Y(18), "PURPOSE OF REFERRAL:     " + piece(32));
    int line = 20;
    // The chief complaint: its "~" joins become blanks, pairs of blanks one.
    std::string complaint = piece(34);
    // The "~" joins of piece 34 become blanks, so the complaint reads as one paragraph rather than
    // one line per part.
    for (char &c : complaint)
        if (c == '~') c = ' ';
    complaint = HalveBlankPairs(complaint);
    // The width test counts the indent, so what passes also fits the page.
    const double room = sw - 3 * w;
    // Only a complaint wider than the room is wrapped, and WrapLines keeps any "^" in it as text.
    const std::vector<std::string> complaintLines =
        P().TextWidth(complaint) <= room ? std::vector<std::string>{complaint}
                                         : WrapLines(complaint, room);
    for (const std::string &text : complaintLines)
        at(cells(3), lines.Y(line++), text);
    // One blank line separates the complaint from the services. The rule comes two lines below the
    // services: two complaint lines at 20 and 21 put the services at 23 and the rule at 25.
    at(cells(3), lines.Y(line + 1), "REQUESTED SERVICES: " + gsRefCPTCategory);
    line += 3;
    rule(line);

    const std::vector<std::string> d = StateDeclarations();
    // Splits the "^"-joined wrap into its lines for printing one by one.
    auto wrapped = [&](const std::string &text) {
        const std::string joined = WrapToPrinterWidth(text);
        std::vector<std::string> parts;
        for (int i = 1; i <= GetNumOfPieces(joined, "^"); ++i)
            parts.push_back(GetPiece(joined, "^", i));
        return parts;
    };
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        const std::string &text = d[size_t(i)];
        if (P().TextWidth(text) <= sw) {
            // The first declaration shares its line with the rule above it and so sits just under
            // it through below().
            at(1, first ? below(line) : lines.Y(line), text);
            // A declaration that fits on one line is followed by a blank line; a wrapped one is
            // not.
            line += 2;
        } else {
            for (const std::string &part : wrapped(text)) {
                at(1, first ? below(line) : lines.Y(line), part);
                first = false;
                ++line;
            }
        }
        first = false;
    }
    // The signature row: a long underline, ten blanks and a short underline.
    const std::string signature = std::string(50, '_') + std::string(10, ' ') + std::string(10, '_');
    // Keeps the underline and its caption on one page.
    lines.KeepTogether(line + 1, line + 2);
    at(cells(3), lines.Y(line + 1), signature);
    at(cells(3), lines.Y(line + 2), "Referring Provider Signature");
    // Leaves a blank line after the caption before the next part.
    line += 4;

    // The performing provider's part: each heading stays with what follows.
    const int p = line;
    // The heading rule, its caption and the closing rule at p + 4 stay on one page, as do the
    // Diagnosis rules at p + 7 and p + 12.
    lines.KeepTogether(p, p + 4);
    rule(p);
    at(cells(3), below(p),
       "TO BE COMPLETED BY PERFORMING PROVIDER (Attach additional information if required.)");
    at(cells(3), lines.Y(p + 1), "Treatment And Recommendations");
    rule(p + 4);
    lines.KeepTogether(p + 7, p + 12);
    rule(p + 7);
    at(cells(3), below(p + 7), "Diagnosis");
    rule(p + 12);
    // The additional-referral question sits just under the Diagnosis box's closing rule.
    at(1, below(p + 12), d[3]);
    // A declaration wider than the paper is wrapped, the lines below it
    // moving down.
    line = p + 13;
    for (int i = 4; i < 6; ++i) {
        const std::vector<std::string> parts = P().TextWidth(d[size_t(i)]) <= sw
                                                   ? std::vector<std::string>{d[size_t(i)]}
                                                   : wrapped(d[size_t(i)]);
        // Each of declarations 4 and 5 starts a new page as a whole when its last line would not
        // fit; a blank line follows each.
        lines.KeepTogether(line, line + int(parts.size()) - 1);
        for (const std::string &part : parts)
            at(1, lines.Y(line++), part);
        ++line;
    }
    // A fixed pitch: the length in cells is the text's width.
    for (int i = 6; i < 8; ++i) {
        // Declarations 6 and 7 follow each other with no blank line, measured by character count
        // rather than by TextWidth.
        const std::string &text = d[size_t(i)];
        // A length, not a place on the page: compared whole, never stored.
        if (rt::RoundHalfEven(double(text.size()) * w) <= sw) {
            at(1, lines.Y(line++), text);
        } else {
            for (const std::string &part : wrapped(text))
                at(1, lines.Y(line++), part);
        }
    }
    // The blank line before the signature is skipped by starting at line + 2; the underline and
    // its caption are kept together.
    lines.KeepTogether(line + 2, line + 3);
    at(cells(3), lines.Y(line + 2), signature);
    at(cells(3), lines.Y(line + 3), "Performing Provider Signature");
    // The form number ends fifteen blanks short of the right edge, on the caption's line.
    const std::string number = "NO. SMAP-108" + std::string(15, ' ');
    at(LetterWhole(sw - P().TextWidth(number)), lines.Y(line + 3), number);
}

} // namespace zorvane
