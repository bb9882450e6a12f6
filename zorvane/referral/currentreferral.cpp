/*
 * Holds the current referral and fills it from a reply of tagged records. ReadReferralSections
 * walks records 2 onward and hands each DATA record to its callback. Its count records size and
 * flag a section's parallel arrays, and its row records fill those arrays in turn.
 * FormatReferralData splits one DATA record at the grave accent into the gsRef strings, turning
 * codes into text and formatting dates by gnReferralMode. Because FormatReferralData clears the
 * four section flags, passing it as the callback means a DATA record arriving after the section
 * records would undo their flags.
 */
#include "zorvane/referral/currentreferral.h"

#include "platform/runtime/runtime.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"

#include <algorithm>
#include <cctype>

namespace zorvane {

// Each string holds one piece of the last DATA record as FormatReferralData left it: IEN pieces
// raw, other pieces possibly replaced by the filler or by the text for their code.
std::string gsRefDateInitiated;
std::string gsRefType;
std::string gsRefFromFacilityIEN, gsRefFromFacility;
std::string gsRefVendorIEN, gsRefVendor;
std::string gsRefToFacilityIEN, gsRefToFacility;
std::string gsRefOtherProviderIEN, gsRefOtherProvider;
std::string gsRefPrimaryPayor;
std::string gsRefICDCategoryIEN, gsRefICDCategory;
std::string gsRefCPTCategoryIEN, gsRefCPTCategory;
std::string gsRefPatientType;
std::string gsRefToClinicIEN, gsRefToClinic;
std::string gsRefCreatedBy;
std::string gsRefDateCreated;
std::string gsRefSendMedInfo;
std::string gsRefExpBeginDOS, gsRefExpEndDOS;
std::string gsRefBeginDOS, gsRefEndDOS;
std::string gsRefEstLOS, gsRefLOS;
std::string gsRefVisits;
std::string gsRefPurpose;
std::string gsRefSchedulerNotes;
std::string gsRefScheduleWithin;
std::string gsRefDRGIEN, gsRefDRG;
std::string gsRefNumber;
std::string gsRefStatus;
std::string gsRefDateModified;

// A flag turns true only on a count record from 1 to kMaxSectionRows. Its arrays then have count+1
// entries, with entry 0 left empty.
bool gbRefHasServiceCategories = false;
std::vector<std::string> gaRefServiceCategories, gaRefServiceCategoryIENs;
bool gbRefHasDiagnoses = false;
std::vector<std::string> gaRefDxIEN, gaRefDxCode, gaRefDxText, gaRefDxNarrative, gaRefDxStatus;
bool gbRefHasProcedures = false;
std::vector<std::string> gaRefPxIEN, gaRefPxCode, gaRefPxText, gaRefPxNarrative, gaRefPxStatus;
bool gbRefHasComments = false;
std::vector<std::string> gaRefComments;

int16_t gnRefDisplayMode = 0;
std::string gsReferralIEN;
std::string gsLetterReferralIEN;
int16_t gnRefLetterType = 2;
bool gbRefUseCategories = false;
int32_t gnRefServiceCategoryRule = 0;

namespace {

// Pairs a code the server sends with the text shown for it. The lookup compares whole pieces and
// is case-sensitive.
struct Code {
    const char *code;
    const char *text;
};
constexpr Code kTypes[] = {
    {"C", "DUNMO"}, {"I", "QORVEL (ANOTHER FACILITY)"}, {"O", "OTHER"}, {"N", "IN-HOUSE"}};
constexpr Code kPayors[] = {
    {"1", "QORVEL"},  {"2", "MEDICARE"}, {"3", "MEDICAID"}, {"4", "PRIVATE"},
    {"5", "PATIENT"}, {"6", "VA"},       {"7", "OTHER"},    {"8", "WORKMAN'S COMPENSATION"}};
constexpr Code kPatientTypes[] = {{"I", "INPATIENT"}, {"O", "OUTPATIENT"}};
constexpr Code kYesNo[] = {{"1", "YES"}, {"0", "NO"}};
// Two of these codes are two characters long, so the whole piece is compared and never just its
// first character.
constexpr Code kStatuses[] = {{"A", "ACTIVE"},
                              {"C1", "CLOSED-COMPLETED"},
                              {"C2", "CLOSED-FINAL RESOLUTION UNKNOWN"},
                              {"X", "CLOSED-NOT COMPLETED"}};

std::string Upper(std::string s) {
    // The unsigned char cast keeps bytes above 127 from reaching toupper as negative values;
    // letters are upper-cased one byte at a time.
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

void FormatReferralData(const std::string &record) {
    gbRefHasServiceCategories = false;
    gbRefHasProcedures = false;
    gbRefHasDiagnoses = false;
    gbRefHasComments = false;

    // Only modes 2 and 4 get the 15-hyphen filler and the long date pattern; in every other mode
    // an empty piece stays empty.
    const bool wide = gnReferralMode == 2 || gnReferralMode == 4;
    const std::string filler = wide ? std::string(15, '-') : std::string();
    const std::string pattern = wide ? "mmm dd, yyyy" : "mm/dd/yy";

    std::vector<std::string> p;
    size_t from = 0;
    // Every grave accent ends a piece, so "DATA``X" gives "DATA", "" and "X". Piece 1 is the tag,
    // which is why the fields below start at piece 2.
    for (size_t at = record.find('`'); at != std::string::npos; at = record.find('`', from)) {
        p.push_back(record.substr(from, at - from));
        from = at + 1;
    }
    p.push_back(record.substr(from));
    // A piece past the end of the record reads as "", so a short record leaves the later fields
    // empty or filled with the filler.
    auto piece = [&](size_t n) { return n <= p.size() ? p[n - 1] : std::string(); };
    auto text = [&](size_t n) {
        const std::string v = piece(n);
        return v.empty() ? filler : v;
    };
    auto date = [&](size_t n) {
        const std::string v = piece(n);
        return v.empty() ? filler : Upper(ConvertDT(v, pattern));
    };
    // An empty or unknown code gives the filler and never the raw code, so an unexpected value
    // shows the same way as a missing one.
    auto code = [&](size_t n, const auto &table) {
        const std::string v = piece(n);
        for (const Code &c : table)
            if (v == c.code) return std::string(c.text);
        return filler;
    };

    gsRefDateInitiated = date(2);
    // Pieces 3 and 4 go to the chooser's variables, so reading a referral also changes the chosen
    // provider and, through piece 25, the priority.
    gsChosenProviderIEN = piece(3);
    gsChosenProvider = text(4);
    gsRefType = code(5, kTypes);
    gsRefFromFacilityIEN = piece(6);
    {
        const std::string v = piece(7);
        // Only the text before the first "^" is kept: "NAME^12" gives "NAME", and a piece without
        // a caret is kept whole.
        const std::string first = v.substr(0, v.find('^'));
        gsRefFromFacility = first.empty() ? filler : first;
    }
    gsRefVendorIEN = piece(8);
    gsRefVendor = text(9);
    gsRefToFacilityIEN = piece(10);
    gsRefToFacility = text(11);
    gsRefOtherProviderIEN = piece(12);
    gsRefOtherProvider = text(13);
    gsRefPrimaryPayor = code(14, kPayors);
    gsRefICDCategoryIEN = piece(15);
    gsRefICDCategory = text(16);
    gsRefCPTCategoryIEN = piece(17);
    gsRefCPTCategory = text(18);
    gsRefPatientType = code(19, kPatientTypes);
    gsRefToClinicIEN = piece(20);
    gsRefToClinic = text(21);
    // Piece 22 is not read.
    gsRefCreatedBy = text(23);
    gsRefDateCreated = date(24);
    gsPriority = text(25);
    gsRefSendMedInfo = code(26, kYesNo);
    gsRefExpBeginDOS = date(27);
    gsRefExpEndDOS = date(28);
    gsRefBeginDOS = date(29);
    gsRefEndDOS = date(30);
    gsRefEstLOS = text(31);
    gsRefLOS = text(32);
    gsRefVisits = text(33);
    gsRefPurpose = text(34);
    gsRefSchedulerNotes = text(35);
    gsRefScheduleWithin = text(36);
    gsRefDRGIEN = piece(37);
    gsRefDRG = text(38);
    gsRefNumber = text(39);
    gsRefStatus = code(40, kStatuses);
    gsRefDateModified = date(41);
}

void ReadReferralSections(const std::string &reply, long count, bool history,
                          const std::function<void(const std::string &)> &data) {
    enum class Section { None, Services, Diagnoses, Procedures, History };
    // The last accepted count record decides which row tag is taken. A DATA record resets this to
    // None, so rows after it are dropped until a new count record arrives.
    Section section = Section::None;
    long sectionSize = 0;
    long n = 0;
    // Records past the reply's end are empty: no need to walk to a count
    // larger than what came.
    const long present = static_cast<long>(std::count(reply.begin(), reply.end(), '\x1e'));
    const long last = std::min(count + 1, present + 1);
    auto piece = [](const std::string &record, int k) { return GetPiece(record, "`", k); };
    for (long i = 2; i <= last; ++i) {
        const std::string record = ReplyRecord(reply, static_cast<int>(i));
        // An empty record is skipped without changing the current section.
        if (record.empty()) continue;
        const std::string tag = piece(record, 1);
        if (tag == "DATA") {
            data(record);
            section = Section::None;
        } else if (tag == "SVCC" || tag == "DXC" || tag == "PXC" || (history && tag == "HXC")) {
            const std::string size = piece(record, 2);
            // An empty size reads as 0. A fractional size such as 2.7 is truncated to 2 by the
            // cast below, giving 3 entries.
            const double k = size.empty() ? 0 : rt::Val(size);
            // An out-of-range count leaves the section, its flag, its row counter and its arrays
            // as they were. Rows that follow with a matching tag keep filling the earlier section.
            if (k < 1 || k > kMaxSectionRows) continue;
            // One extra entry because the arrays count from 1: "DXC`3" gives 4 entries, and rows
            // fill entries 1 to 3.
            const std::vector<std::string> fresh(static_cast<size_t>(k) + 1);
            if (tag == "SVCC") {
                gbRefHasServiceCategories = true;
                gaRefServiceCategories = gaRefServiceCategoryIENs = fresh;
                section = Section::Services;
            } else if (tag == "DXC") {
                gbRefHasDiagnoses = true;
                // The chained assignment gives every parallel array the same size, so one row
                // index is valid in all of them.
                gaRefDxIEN = gaRefDxCode = gaRefDxText = gaRefDxNarrative = gaRefDxStatus = fresh;
                section = Section::Diagnoses;
            } else if (tag == "PXC") {
                gbRefHasProcedures = true;
                gaRefPxIEN = gaRefPxCode = gaRefPxText = gaRefPxNarrative = gaRefPxStatus = fresh;
                section = Section::Procedures;
            } else {
                gbRefHasComments = true;
                gaRefComments = fresh;
                section = Section::History;
            }
            sectionSize = static_cast<long>(k);
            // Restarting the row counter makes the next matching row land in entry 1.
            n = 0;
        } else if (tag == "SVCD" || tag == "DXS" || tag == "PXS" || (history && tag == "HXS")) {
            const Section wanted = tag == "SVCD"  ? Section::Services
                                   : tag == "DXS" ? Section::Diagnoses
                                   : tag == "PXS" ? Section::Procedures
                                                  : Section::History;
            // A row belonging to another section, or beyond the announced count, is dropped. Since
            // n never passes sectionSize, which is the array size minus 1, the index below stays
            // in range.
            if (section != wanted || n >= sectionSize) continue;
            ++n;
            const size_t at = static_cast<size_t>(n);
            if (tag == "SVCD") {
                // SVCD rows carry the IEN in piece 2 and the name in piece 3, the reverse of the
                // order in which they are stored here.
                gaRefServiceCategories[at] = piece(record, 3);
                gaRefServiceCategoryIENs[at] = piece(record, 2);
                continue;
            }
            if (tag == "HXS") {
                gaRefComments[at] = piece(record, 2);
                continue;
            }
            // DXS and PXS rows share one layout: pieces 2 to 6 are IEN, code, text, narrative and
            // status. The conditional picks the diagnosis or procedure array by reference, and any
            // status other than "F", including an empty one, becomes PROVISIONAL.
            const bool dx = tag == "DXS";
            (dx ? gaRefDxIEN : gaRefPxIEN)[at] = piece(record, 2);
            (dx ? gaRefDxCode : gaRefPxCode)[at] = piece(record, 3);
            (dx ? gaRefDxText : gaRefPxText)[at] = piece(record, 4);
            (dx ? gaRefDxNarrative : gaRefPxNarrative)[at] = piece(record, 5);
            (dx ? gaRefDxStatus : gaRefPxStatus)[at] = piece(record, 6) == "F" ? "FINAL" : "PROVISIONAL";
        }
    }
}

} // namespace zorvane
