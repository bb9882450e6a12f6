/*
 * Opens the "SIVRA COMMENTS" record set in one of three modes chosen by `entry`. A failed open
 * leaves its message in gsLastError.
 */
#include "zorvane/referral/referralcomments.h"

#include "vantor/imfile.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/currentreferral.h"

namespace zorvane {

namespace {

constexpr const char *kCommentsFile = "SIVRA COMMENTS";

struct CommentField {
    const char *name;
    const char *spec;
};
// These are the names through which callers read and write a comment's values, each with the field
// spec the record set takes.
constexpr CommentField kCommentFields[] = {
    {"DATE", ".01"},     {"PATIENT", ".02"},      {"REFERRAL DATE", ".03"},
    {"REVIEWER", ".04"}, {"COMMENT TYPE", ".05"}, {"COMMENTS", "1!.01"},
};

} // namespace

bool OpenReferralComments(vantor::IMFile &file, std::string &entry, bool quiet) {
    int16_t open = 0;
    file.get_IsFileOpen(open);
    if (open) {
        int16_t closed = 0;
        file.CloseFile(closed);
    }
    file.put_File(kCommentsFile);
    // Both "" and "+1" start from a one-row query on "ZYXW" from "0" to "0". A referral's comments
    // replace it below only for "" with a non-empty gsReferralIEN.
    if (entry.empty() || entry == "+1") {
        file.put_Max(1);
        file.put_XRef("ZYXW");
        file.put_Start("0");
        file.put_Finish("0");
    }
    if (entry.empty()) {
        // `entry` becomes "+1" before the open, so it stays "+1" when no comment is found.
        entry = "+1";
        if (!gsReferralIEN.empty()) {
            file.put_Max(9999);
            file.put_XRef("AD");
            file.put_Start(gsReferralIEN);
            file.put_Finish(gsReferralIEN);
        }
    } else if (entry != "+1") {
        file.put_IEN(entry);
    }
    for (const CommentField &f : kCommentFields)
        file.put_Field(f.name, f.spec);
    int16_t opened = 0;
    file.OpenFile(opened);
    if (!opened) {
        gsLastError = FileNotOpen(kCommentsFile, quiet);
        return false;
    }
    int32_t count = 0;
    file.get_RecordCount(count);
    // With at least one row, `entry` takes the IEN of the first row fetched.
    if (count > 0) file.get_Value("IEN", "0", entry);
    return true;
}

} // namespace zorvane
