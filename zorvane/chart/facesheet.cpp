/*
 * Fetches, checks, splits and lays out a patient's face sheet. FetchFaceSheet sends the request
 * and keeps the reply in gsFaceSheetReply; CheckFaceSheetReply decides whether it may be split.
 * SplitFaceSheet walks the reply's separated section records and sends each by its tag into a
 * FaceSheetSections. ShowFaceSheetRows writes the demographic record's fields and each flagged
 * list as Item/Data rows through Rows. Split only ever sets flags, so the caller clears them with
 * ClearFlags before splitting a new patient's reply.
 */
#include "zorvane/chart/facesheet.h"

#include "platform/controls/listview.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"

#include <optional>
#include <string_view>

namespace zorvane {

namespace {

// The accent cuts the fields of a section record; entries inside a list field are cut by "~" or
// "^".
constexpr char kFieldSep = '`';
constexpr const char *kNoData = "<No Data>";
// Forty-five dashes, used as a rule row and as the data of a few headings.
const std::string kRule(45, '-');

// Piece n (from 1) of text cut by sep; "" past the end.
std::string PieceOf(std::string_view text, char sep, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t mark = text.find(sep, start);
        if (mark == std::string_view::npos) return {};
        start = mark + 1;
    }
    const size_t end = text.find(sep, start);
    return std::string(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// A section's count: the leading number of its field, as 16 bits. A field
// without one, or one past the 16-bit range, counts 0 and the section is
// absent.
int SectionCount(const std::string &field) {
    bool inRange = true;
    // ReplyCount clears inRange when the number does not fit in 16 bits.
    const int16_t count = ReplyCount(field, &inRange);
    return inRange ? count : 0;
}

// Entries 1 to count of a list field; items missing are empty, items past
// the count are dropped.
std::vector<std::string> Entries(const std::string &list, char sep, int count) {
    // Entry 0 stays empty. With "a~b" and count 3, out[1]="a", out[2]="b" and out[3]=""; with
    // "a~b~c" and count 2, "c" is dropped.
    std::vector<std::string> out(static_cast<size_t>(count) + 1);
    size_t start = 0;
    for (int j = 1; j <= count && start != std::string::npos; ++j) {
        const size_t mark = list.find(sep, start);
        out[static_cast<size_t>(j)] =
            list.substr(start, mark == std::string::npos ? mark : mark - start);
        start = mark == std::string::npos ? mark : mark + 1;
    }
    return out;
}

std::string OrNone(const std::string &value) {
    return value.empty() ? kNoData : value;
}

std::string Pair(const std::string &a, const std::string &b) {
    // Both parts are needed; a place with only one part shows "<No Data>".
    return !a.empty() && !b.empty() ? a + ", " + b : kNoData;
}

// Writes the rows of one face sheet.
class Rows {
public:
    explicit Rows(zor::ListView &list) : list_(list) {}

    // The item goes in the first column and the data in subitem 1. Line leaves the item " ", and
    // Closing ends a block with a row blank in both columns.
    void Value(const std::string &item, const std::string &data) {
        list_.ListItems().Add(-1, "", item).SetSubItem(1, data);
    }
    void Heading(const std::string &item, const std::string &data = " ") { Value(item, data); }
    void Blank() { list_.ListItems().Add(-1, "", " "); }
    void Line(const std::string &data) { Value(" ", data); }
    void Closing() { Line(" "); }
    void Rule() { Line(kRule); }

private:
    zor::ListView &list_;
};

} // namespace

void FaceSheetSections::ClearFlags() {
    bTribes = bMedicare = bMedicaid = bPrivateInsurance = false;
    bOtherNames = bOtherRegistrations = bHomeLocation = bAdditionalInfo = false;
}

std::string FaceSheetRequest(const std::string &patient) {
    return "ZOR GETFACEDATA^" + patient + "^";
}

bool CheckFaceSheetReply(const std::string &reply) {
    const std::string text = StripEndByte(reply);
    const int16_t count = text.empty() ? 0 : ReplyCount(text);
    // A count of -1 is the server's own error, whose text is record 2.
    if (count == -1) {
        ErrMsg(ReplyRecord(text, 2));
        return false;
    }
    // Below -1 the reply is malformed, not a face sheet without data.
    if (count < 1) {
        ErrMsg("No Face Data Returned!");
        return false;
    }
    return true;
}

bool FetchFaceSheet() {
    const std::optional<std::string> read = ReadServer(FaceSheetRequest(gsPatientIEN));
    if (!read) {
        // The rows of the last read stay.
        Unread("the face sheet");
        return false;
    }
    // The reply is stored before checking, so a rejected reply still replaces the one kept before.
    gsFaceSheetReply = *read;
    return CheckFaceSheetReply(gsFaceSheetReply);
}

void SplitFaceSheet(const std::string &reply, FaceSheetSections &s) {
    // Only the demographic record is reset; lists and flags of sections absent from this reply
    // keep what they held.
    s.sDemographics.clear();
    const std::string text = StripEndByte(reply);
    const int count = ReplyCount(text);
    // The record separator is the first character of gsRecordSep, or 0x1E when that is empty.
    const char rs = gsRecordSep.empty() ? '\x1e' : gsRecordSep[0];

    // Records begin after the first separator, the count coming before it. The loop reads at most
    // count records: with count 3, i runs 2 to 4. It stops early when no separator is left.
    size_t start = text.find(rs);
    for (int i = 2; i <= count + 1 && start != std::string::npos; ++i) {
        ++start;
        const size_t end = text.find(rs, start);
        const std::string record = text.substr(start, end == std::string::npos ? end : end - start);
        start = end;
        // An empty record is skipped but still uses one of the counted places.
        if (record.empty()) continue;

        const std::string tag = PieceOf(record, kFieldSep, 1);
        const auto field = [&](int n) { return PieceOf(record, kFieldSep, n); };
        // A list section gives its count in field 2 and its entries in field 3. A payer gives its
        // number in field 2, its count in field 3 and "~" entries in field 4. The number is stored
        // even when the count is 0, but without the flag it is not shown.
        auto list = [&](bool &flag, std::vector<std::string> &entries, char sep) {
            const int c = SectionCount(field(2));
            if (c <= 0) return;
            flag = true;
            entries = Entries(field(3), sep, c);
        };
        auto payer = [&](bool &flag, std::string &number, std::vector<std::string> &entries) {
            number = field(2);
            const int c = SectionCount(field(3));
            if (c <= 0) return;
            flag = true;
            entries = Entries(field(4), '~', c);
        };
        // Tags not named here are ignored.
        if (tag == "DATA")
            s.sDemographics = record;
        else if (tag == "TRIBES")
            list(s.bTribes, s.aTribes, '~');
        else if (tag == "MCR")
            payer(s.bMedicare, s.sMedicareNumber, s.aMedicare);
        else if (tag == "MCD")
            payer(s.bMedicaid, s.sMedicaidNumber, s.aMedicaid);
        else if (tag == "PI")
            list(s.bPrivateInsurance, s.aPrivateInsurance, '~');
        else if (tag == "NAMES")
            list(s.bOtherNames, s.aOtherNames, '^');
        else if (tag == "REGS")
            list(s.bOtherRegistrations, s.aOtherRegistrations, '~');
        else if (tag == "HOME")
            list(s.bHomeLocation, s.aHomeLocation, '^');
        else if (tag == "ADD")
            list(s.bAdditionalInfo, s.aAdditionalInfo, '^');
    }
}

std::string FaceSheetDate(const std::string &internal, bool whole) {
    // Any internal date that is not exactly 7 characters is "<No Data>".
    if (internal.size() != 7) return kNoData;
    const std::string text = ConvertDT(internal, "mmm d, yyyy");
    if (!whole) return text;
    // A year alone or a month and year is no date of the file.
    const auto date = rt::CDate(text);
    // A whole date must read back unchanged: the text is parsed as a date and formatted again, and
    // anything that does not match exactly is refused.
    if (text.empty() || !date || rt::Format(*date, "mmm d, yyyy") != text) return kNoData;
    return text;
}

void ShowFaceSheetRows(const FaceSheetSections &s, zor::ListView &list) {
    list.ListItems().Clear();
    Rows rows(list);
    // Field 1 of the demographic record is its tag, so the data starts at field 2. item takes "^"
    // pieces of one list entry.
    const auto f = [&](int n) { return PieceOf(s.sDemographics, kFieldSep, n); };
    const auto item = [](const std::string &entry, int n) { return PieceOf(entry, '^', n); };
    // Entries start at 1; index 0 is the unused slot.
    const auto each = [](const std::vector<std::string> &entries, auto &&row) {
        for (size_t j = 1; j < entries.size(); ++j)
            row(entries[j]);
    };

    // Patient
    rows.Value("Date File Established", FaceSheetDate(f(3), true));
    // Only these two dates must be whole dates; the other dates are shown as converted.
    rows.Value("Date Of Last Edit", FaceSheetDate(f(4), true));
    rows.Value("Primary Name", f(2));
    rows.Value("Sex", f(7));
    if (s.bOtherNames) {
        rows.Blank();
        rows.Heading("Other Name(s)");
        each(s.aOtherNames, [&](const std::string &name) {
            if (!name.empty()) rows.Line(name);
        });
        rows.Closing();
    }
    // Age needs both fields 9 and 10, joined by a space.
    rows.Value("Age", !f(9).empty() && !f(10).empty() ? f(9) + " " + f(10) : kNoData);
    rows.Value("Social Security Status", OrNone(f(6)));
    rows.Value("Class", OrNone(f(11)));
    rows.Value("Community", OrNone(f(12)));
    rows.Value("County", OrNone(f(13)));
    rows.Value("Eligibility For Care", OrNone(f(44)));
    rows.Value("Employer", OrNone(f(43)));
    rows.Blank();

    // Home address and telephones
    if (f(14).empty()) {
        rows.Value("Home Address", kNoData);
    } else {
        rows.Heading("Home Address");
        rows.Line(f(14));
        if (!f(15).empty()) rows.Line(f(15));
        if (!f(16).empty()) rows.Line(f(16));
        // The city line needs fields 17 and 18. Field 19 is appended even when empty.
        if (!f(17).empty() && !f(18).empty()) rows.Line(f(17) + ", " + f(18) + " " + f(19));
        rows.Closing();
    }
    rows.Value("Home Phone", OrNone(f(20)));
    rows.Value("Work Phone", OrNone(f(21)));
    rows.Blank();

    // Tribal data and religion
    rows.Heading("Tribal Data");
    rows.Value("Tribe", OrNone(f(22)));
    rows.Value("Blood Quantum", OrNone(f(24)));
    rows.Value("Tribal Quantum", OrNone(f(23)));
    rows.Value("Tribal Enrollment #", OrNone(f(25)));
    rows.Value("BirthPlace", Pair(f(26), f(27)));
    rows.Value("Religion", OrNone(f(28)));
    if (s.bTribes) {
        rows.Blank();
        rows.Heading("Other Tribe(s)");
        // Each other tribe is its own block: a blank row, then "^" pieces 1 and 2 as tribe and
        // quantum.
        each(s.aTribes, [&](const std::string &tribe) {
            rows.Blank();
            rows.Value("Tribe", OrNone(item(tribe, 1)));
            rows.Value("Quantum", OrNone(item(tribe, 2)));
        });
    }

    // Parents
    if (!f(29).empty() || !f(32).empty()) {
        rows.Blank();
        rows.Heading("Parents");
        if (!f(29).empty()) {
            rows.Blank();
            rows.Value("Father's Name", f(29));
            rows.Value("Father's Birthplace", Pair(f(30), f(31)));
        }
        if (!f(32).empty()) {
            rows.Blank();
            rows.Value("Mother's Name", f(32));
            rows.Value("Mother's Birthplace", Pair(f(33), f(34)));
        }
    }

    // Emergency contact
    if (!f(35).empty()) {
        rows.Blank();
        rows.Heading("Emergency Contact");
        rows.Value("Name", f(35));
        if (!f(36).empty()) {
            // The Address heading carries a rule in the data column; a rule also closes the
            // address lines.
            rows.Heading("Address", kRule);
            rows.Line(f(36));
            if (!f(37).empty()) rows.Line(f(37));
            if (!f(38).empty()) rows.Line(f(38));
            if (!f(39).empty() && !f(40).empty()) rows.Line(f(39) + ", " + f(40) + " " + f(41));
            rows.Rule();
        }
        rows.Value("Phone", OrNone(f(42)));
    }

    // Eligibility with other payers, always in this order
    rows.Blank();
    // With no payer flagged there is one "<No Data>" row; otherwise the heading is followed by the
    // payer blocks below.
    if (!s.bMedicare && !s.bMedicaid && !s.bPrivateInsurance) {
        rows.Value("Third Party Eligibility", kNoData);
    } else {
        rows.Heading("Third Party Eligibility");
    }
    // The payer's number comes from the section and repeats on every entry. Each entry holds its
    // dates in pieces 1 and 2 and its type in piece 3.
    auto payer = [&](const char *name, const char *type, const std::string &number,
                     const std::vector<std::string> &entries) {
        rows.Blank();
        rows.Heading(name, kRule);
        each(entries, [&](const std::string &entry) {
            rows.Blank();
            rows.Value(type, OrNone(item(entry, 3)));
            rows.Value("Number", OrNone(number));
            rows.Value("Eligiblity Date", FaceSheetDate(item(entry, 1)));
            rows.Value("End Eligibility Date", FaceSheetDate(item(entry, 2)));
        });
        rows.Blank();
        rows.Rule();
    };
    if (s.bMedicare) payer("Medicare", "Type", s.sMedicareNumber, s.aMedicare);
    if (s.bMedicaid) payer("Medicaid", "Coverage Type", s.sMedicaidNumber, s.aMedicaid);
    if (s.bPrivateInsurance) {
        rows.Blank();
        rows.Heading("Private Insurance", kRule);
        // Private insurance entries hold name, number and the two dates in pieces 1 to 4, with no
        // number kept for the section.
        each(s.aPrivateInsurance, [&](const std::string &entry) {
            rows.Blank();
            rows.Value("Name", OrNone(item(entry, 1)));
            rows.Value("Number", OrNone(item(entry, 2)));
            rows.Value("Eligibility Date", FaceSheetDate(item(entry, 3)));
            rows.Value("End Eligibility Date", FaceSheetDate(item(entry, 4)));
        });
        rows.Blank();
        rows.Rule();
    }

    // Veteran, other registrations, home location, additional information
    if (f(45) == "Y") {
        rows.Blank();
        rows.Heading("Veteran");
        rows.Value("Last Service Branch", OrNone(f(46)));
        rows.Value("Last Entry Date", FaceSheetDate(f(47)));
        rows.Value("Last Separation Date", FaceSheetDate(f(48)));
        rows.Value("Service Connected?", OrNone(f(49)));
        rows.Value("Claim Number", OrNone(f(50)));
    }
    if (s.bOtherRegistrations) {
        rows.Blank();
        rows.Heading("Other Registrations");
        each(s.aOtherRegistrations, [&](const std::string &entry) {
            const std::string chart = item(entry, 2);
            // " - (Chart #…)" is added only when piece 2 holds a chart number.
            rows.Line(item(entry, 1) + (chart.empty() ? "" : " - (Chart #" + chart + ")"));
        });
    }
    if (s.bHomeLocation) {
        rows.Blank();
        rows.Heading("Patient's Home Location");
        // Unlike the other names, these lines are written as they come, empty ones included.
        each(s.aHomeLocation, [&](const std::string &line) { rows.Line(line); });
    }
    if (s.bAdditionalInfo) {
        rows.Blank();
        rows.Heading("Additional Registration Info");
        each(s.aAdditionalInfo, [&](const std::string &line) { rows.Line(line); });
    }
}

} // namespace zorvane
