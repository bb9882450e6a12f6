#include "zorvane/pharmacy/allergylookups.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/startup.h"

#include <cmath>
#include <utility>
#include <vector>

namespace zorvane {

namespace {

constexpr int32_t kWholeIndex = 32000;

struct IndexRead {
    const char *file;
    std::string start, finish;
    int32_t max = 0; // 0: not set
    std::vector<std::pair<const char *, const char *>> fields;
    std::string what; // in a user's words, said when the server could not be reached
};

// Creates the record set and opens it on the name index; nullptr when it
// cannot be made or opened (then it is released without CloseFile).
std::shared_ptr<vantor::IMFile> OpenIndex(const IndexRead &read) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return nullptr;
    file->put_File(read.file);
    file->put_XRef("B");
    if (!read.start.empty()) file->put_Start(read.start);
    if (!read.finish.empty()) file->put_Finish(read.finish);
    if (read.max > 0) file->put_Max(read.max);
    for (const auto &[label, spec] : read.fields)
        file->put_Field(label, spec);
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) {
        if (ServerNotReached(*file)) Unread(read.what);
        return nullptr;
    }
    return file;
}

void Close(vantor::IMFile &file) {
    int16_t closed = 0;
    file.CloseFile(closed);
}

int32_t RecordCount(vantor::IMFile &file) {
    int32_t n = 0;
    file.get_RecordCount(n);
    return n;
}

// The entry number of the one entry of that name; empty for none or several.
std::string OnlyEntryNamed(const char *fileName, const char *label, const std::string &name,
                           const std::string &what) {
    std::shared_ptr<vantor::IMFile> file =
        OpenIndex({fileName, name, name, 0, {{label, ".01"}}, what});
    if (!file) return std::string();
    std::string ien;
    if (RecordCount(*file) == 1) ien = FieldValue(*file, "IEN", "0");
    Close(*file);
    return ien;
}

bool SafeIndexText(const std::string &text) {
    for (unsigned char c : text)
        if (c == '^' || c < 32 || c == 127 || c == 255) return false;
    return true;
}

} // namespace

std::string GetOtherAllergyIEN() {
    return OnlyEntryNamed("GMR ALLERGIES", "Allergy", "OTHER ALLERGY/ADVERSE REACTION",
                          "the entry for other allergies");
}

std::string GetOtherReactionIEN() {
    return OnlyEntryNamed("SIGN/SYMPTOMS", "Reaction", "OTHER REACTION",
                          "the entry for other reactions");
}

long FindSymptomIEN(const std::string &name) {
    long ien = -1;
    if (name.empty() || !SafeIndexText(name)) return ien;
    std::shared_ptr<vantor::IMFile> file = OpenIndex(
        {"SIGN/SYMPTOMS", name, name, 0, {{".01", ".01"}}, "the sign or symptom " + name});
    if (!file) return ien;
    if (RecordCount(*file) > 0) ien = std::lround(rt::Val(FieldValue(*file, "IEN", "0")));
    Close(*file);
    return ien;
}

void LoadOtherSymptoms(zor::ListView &list, const std::string &text) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // The text bounds the walk: nothing that could reach past its prefix
    // (or break the request) is sent.
    std::shared_ptr<vantor::IMFile> file;
    if (SafeIndexText(text))
        file = OpenIndex({"SIGN/SYMPTOMS",
                          text,
                          text.empty() ? std::string() : text + "~",
                          kWholeIndex,
                          {{"Name", ".01"}},
                          text.empty() ? "the signs and symptoms"
                                       : "the signs and symptoms beginning with " + text});
    // Not read for want of the server, the list keeps what it showed.
    if (file || !ServerNotReached()) list.ListItems().Clear();
    if (file) {
        if (RecordCount(*file) > 0) {
            file->MoveFirst();
            for (int16_t eof = 0; file->get_EOF(eof), !eof; file->MoveNext()) {
                zor::ListItem &row = list.ListItems().Add(-1, "", FieldValue(*file, "Name", "0"));
                row.SetSubItem(1, FieldValue(*file, "IEN", "0"));
            }
        }
        Close(*file);
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void LoadCommonSymptoms(const std::function<void()> &clear,
                        const std::function<void(const std::string &, const std::string &)> &add) {
    std::shared_ptr<vantor::IMFile> file =
        OpenIndex({"GMR ALLERGY SITE PARAMETERS",
                   "",
                   "",
                   kWholeIndex,
                   {{"Symptoms", "1!.01"},
                    {"Divisions", "6!.01"},
                    {"Top Reactions", "F120.83:1!.01~\"0\":.01"}},
                   "the most common signs and symptoms"});
    // Not read for want of the server, the list keeps what it showed.
    if (file || !ServerNotReached()) clear();
    if (!file) return;
    int16_t found = 0;
    if (RecordCount(*file) > 0) file->SeekValue("Divisions", ServerFacility(), found);
    if (found) {
        int32_t n = 0;
        file->CreateFieldSet("Symptoms-P", n);
        for (int32_t i = 1; i <= n; ++i) {
            std::string ien;
            file->get_FieldSetVal(i, ien);
            add(FieldValue(*file, "Top Reactions", std::to_string(i)), ien);
        }
    }
    Close(*file);
}

} // namespace zorvane
