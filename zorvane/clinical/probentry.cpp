/*
 * Helpers for the entry windows: they place and fill the patient banner and its status label, keep
 * refused characters out of upper-case text boxes, send a filing and sort its outcome into Filed,
 * NotFiled or Unknown, report a filing that failed, and read the patient's problem records to find
 * one newly filed. SendFilingRequest leaves the raw reply in gsChartDataReply, and
 * TellRecordNotFiled later reads it from there, so no other request may run between them.
 * NotSentLead and TellRecordNotFiled both clear gsLastError once they have used it.
 */
#include "zorvane/clinical/probentry.h"

#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

namespace zorvane {

void PlaceEntryBanner(zor::Form &form, zor::Label &panStatus) {
    PlaceBannerLabels(form, {
                                {"lblName", "Patient's Full Name", 120, 120, 3600},
                                {"lblSSN", "Social Security Number", 120, 390, 1560},
                                {"lblChartNo", "Chart Number", 1800, 390, 1920},
                                {"lblDOB", "Date of Birth", 120, 660, 1560},
                                {"lblSex", "Sex", 1800, 660, 600},
                                {"lblAge", "Age", 2520, 660, 1200},
                            });
    panStatus.SetBorderStyle(1);
    panStatus.SetAlignment(zor::vbCenter);
}

void ShowEntryBanner(zor::Form &form, zor::Label &panStatus) {
    ShowPatientBanner(form);
    panStatus.SetCaption(gsUserName + " in " + ServerFacility());
}

bool HoldsAnyOf(const std::string &text, const std::string &chars) {
    return text.find_first_of(chars) != std::string::npos;
}

bool SwallowRefusedKey(int &keyAscii, const std::string &refused) {
    // Key codes outside 1 to 255 always pass. A refused key is zeroed so the box never sees it,
    // and the user hears a beep.
    if (keyAscii <= 0 || keyAscii > 255 ||
        refused.find(static_cast<char>(keyAscii)) == std::string::npos)
        return false;
    keyAscii = 0;
    zor::Beep();
    return true;
}

// For text that arrives without a key press, such as a paste. With "AB#C", the caret at 3 and "#"
// refused, the box gets "ABC" and the caret goes to 2, because only the characters kept before the
// caret count.
void DropRefusedCharacters(zor::TextBox &box, const std::string &refused) {
    const std::string text = box.Text();
    if (!HoldsAnyOf(text, refused)) return;
    const int caret = box.SelStart();
    std::string kept;
    int caretKept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (refused.find(text[i]) != std::string::npos) continue;
        if (static_cast<int>(i) < caret) ++caretKept;
        kept += text[i];
    }
    zor::Beep();
    box.SetText(kept);
    box.SetSelStart(caretKept);
}

void GuardEntryBox(zor::TextBox &box, const std::string &refused) {
    box.SetUpperCase(true);
    box.KeyPress = [refused](int &keyAscii) { SwallowRefusedKey(keyAscii, refused); };
    // The box is captured by reference, so it must outlive its own Change handler.
    box.Change = [&box, refused] { DropRefusedCharacters(box, refused); };
}

// The count is read from gsChartDataReply, which keeps the raw reply for later messages.
int SendFilingRequest(const std::string &request, bool *lost) {
    const FilingReply sent = SendFiling(request);
    gsChartDataReply = sent.reply;
    if (lost) *lost = sent.lost;
    return ReplyCount(gsChartDataReply);
}

// A count above 0 is Filed, and 0 or -1 is NotFiled. With no connection, gsLastError is set and
// out.sent stays unset.
Landing SendRecordRequest(const std::string &request, FilingSent &out) {
    if (!ConnectionOpen()) {
        gsLastError = kNoConnectionLead;
        return Landing::NotFiled;
    }
    out.sent = true;
    out.count = SendFilingRequest(request, &out.lost);
    if (out.lost) return Landing::Unknown;
    return out.count > 0 ? Landing::Filed : Landing::NotFiled;
}

std::string NotSentLead() {
    const std::string lead = gsLastError.empty() ? std::string(kNoConnectionLead) : gsLastError;
    gsLastError.clear();
    return lead;
}

void TellRecordNotFiled(const std::string &part, Landing landing, const FilingSent &sent,
                        const char *refused, const std::vector<std::string> &places) {
    if (sent.lost) {
        TellLostFiling(part, landing, kConnectionLostLead, places);
    } else {
        std::string lead;
        // The lead is chosen in order: not sent, a count of -1 that carries the server's text in
        // record 2, and otherwise the refused text followed by the reply without its end byte.
        if (!sent.sent)
            lead = NotSentLead();
        else if (sent.count == -1)
            lead = ReplyRecord(gsChartDataReply, 2);
        else // no count below -1 means a filing
            lead = refused + StripEndByte(gsChartDataReply);
        TellLostFiling(part, Landing::NotFiled, lead.c_str());
    }
    gsLastError.clear();
}

std::optional<std::vector<std::string>> ProblemRecordsOnServer() {
    // A read: one whose reply was lost is asked again once the library has
    // connected again.
    HourglassWhile wait;
    const std::optional<std::string> received =
        ReadServer("ZOR GETPROBLEMS^" + gsPatientIEN + "^^");
    if (!received) return std::nullopt;
    std::string error;
    const std::string reply = CheckCallReply(*received, error);
    if (!error.empty()) {
        // This message means the patient has no problems, so it gives an empty list. Any other
        // error gives nullopt.
        if (error == "NO PROBLEMS FOUND!") return std::vector<std::string>();
        return std::nullopt;
    }
    return CarriedRecords(reply, ReplyCount(reply));
}

// NOTE records are keyed by pieces 2 and 3 joined with ",", and every other kind by piece 7.
std::string ProblemRecordKey(const std::string &record) {
    return GetPiece(record, "^", 1) == "NOTE" ? GetPiece(record, "^", 2) + "," + GetPiece(record, "^", 3)
                                               : GetPiece(record, "^", 7);
}

std::optional<std::string> RecordKeysOnServer(const std::string &kind, std::set<std::string> &keys) {
    const auto records = ProblemRecordsOnServer();
    if (!records) return std::nullopt;
    // keys is cleared only after a successful read, so a failed read leaves it as it was. Three
    // keys of kind K give "3 K records".
    keys.clear();
    for (const std::string &record : *records)
        if (GetPiece(record, "^", 1) == kind) keys.insert(ProblemRecordKey(record));
    return std::to_string(keys.size()) + " " + kind + " records";
}

Landing FindNewRecord(const std::string &kind, const std::set<std::string> &known,
                      const std::function<bool(const std::string &)> &matches, std::string *found) {
    const auto records = ProblemRecordsOnServer();
    if (!records) return Landing::Unknown;
    for (const std::string &record : *records) {
        // The first record of this kind whose key is not among the known keys and that matches
        // counts as the new one. A read that fails gives Unknown.
        if (GetPiece(record, "^", 1) != kind || known.count(ProblemRecordKey(record))) continue;
        if (!matches(record)) continue;
        if (found) *found = record;
        return Landing::Filed;
    }
    return Landing::NotFiled;
}

} // namespace zorvane
