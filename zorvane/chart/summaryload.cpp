/*
 * Three loaders each ask the server for one part of the current patient's summary.
 * LoadHealthSummaryType walks a file for the default type's name and IEN. GetWomensHealthData and
 * GetRxAllergyData send a request and parse its reply into the chart's list or into
 * gsRXAllergyData. Each one keeps what was shown or read before when the server cannot be reached.
 */
#include "zorvane/chart/summaryload.h"

#include "platform/forms/environment.h"
#include "vantor/imfile.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"

#include <optional>

namespace zorvane {

namespace {

constexpr const char *kTypeFile = "HEALTH SUMMARY TYPE";
constexpr const char *kDefaultType = "ADULT REGULAR";

// The records of a reply cut by the record separator, from 1 (entry 0
// empty), without the end byte.
std::vector<std::string> Records(const std::string &text) {
    // Entry 0 is left empty so that the first record is entry 1. For example, "a", separator, "b"
    // gives "", "a", "b", and a trailing separator adds one more empty entry.
    std::vector<std::string> out(1);
    // An empty gsRecordSep falls back to a fixed separator byte.
    const char sep = gsRecordSep.empty() ? '\x1e' : gsRecordSep[0];
    size_t start = 0;
    while (true) {
        const size_t end = text.find(sep, start);
        out.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

} // namespace

void LoadHealthSummaryType() {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        ErrMsg("Unable To Create File Object!\r\nNo Site Parameters Obtained!");
        return;
    }
    file->put_File(kTypeFile);
    file->put_XRef("B");
    file->put_Start(kDefaultType);
    // "~" sorts after every letter: the walk covers the names that begin so.
    file->put_Finish(std::string(kDefaultType) + "~");
    file->put_Field("Assign HS", ".01");
    int16_t opened = 0;
    file->OpenFile(opened);
    // Only a failure for want of the server keeps the earlier type silently; any other failure
    // shows a box.
    if (!opened && ServerNotReached(*file)) {
        // The type chosen before stays.
        Unread("the health summary type");
        return;
    }
    if (!opened) {
        ErrMsg("Unable To Open HEALTH SUMMARY TYPE File!");
        return;
    }
    // The first name in the walk wins when several begin with the default name.
    file->MoveFirst();
    gsHSTypeName = FieldValue(*file, "Assign HS", "0");
    gsHSTypeIEN = FieldValue(*file, "IEN", "0");
    int16_t closed = 0;
    file->CloseFile(closed);
}

std::string WomensHealthRequest() {
    return "ZOR GETTARSELDATA^" + gsPatientIEN;
}

void GetWomensHealthData() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer(WomensHealthRequest());
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!read) {
        // The lines shown before stay.
        Unread("the women's health summary");
        return;
    }
    const std::string reply = StripEndByte(*read);
    frmChart *chart = frmChart::Current();
    // With no chart window open, the reply is read and then dropped.
    if (!chart) return;
    zor::ListView &list = chart->lvTarselDisplay;
    list.ListItems().Clear();
    const int count = ReplyCount(reply);
    if (reply.empty()) {
        list.ListItems().Add(-1, "", "No Women's Health Summary Data Returned!");
        return;
    }
    const std::vector<std::string> records = Records(reply);
    // A count of -1 marks an error reply, and its message is record 2.
    if (count == -1) {
        ErrMsg(records.size() > 2 ? records[2] : std::string());
        return;
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // A count above the records present reads only those.
    for (int r = 2; r <= count + 1 && r < static_cast<int>(records.size()); ++r) {
        if (!records[r].empty()) list.ListItems().Add(-1, "", records[r]);
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
}

bool GetRxAllergyData() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> reply = ReadServer("ZOR RXALLERGY DATA^" + gsPatientIEN);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!reply) {
        // Nothing of an earlier patient may stand for this one's allergies.
        if (!gbRXAllergyLoaded) gsRXAllergyData.clear();
        Unread("the allergies of the patient");
        return false;
    }
    const std::string text = StripEndByte(*reply);
    // An empty or "ERROR" reply returns true: the server answered, though with no data.
    if (text.empty() || text == "ERROR") {
        gsRXAllergyData.clear();
        gbRXAllergyLoaded = kFalse;
        ErrMsg("Unable To Get Pharmacy Allergy Data!");
        return true;
    }
    // The stored data is the reply as it came, not the stripped text.
    gsRXAllergyData = *reply;
    gbRXAllergyLoaded = kTrue;
    return true;
}

} // namespace zorvane
