/*
 * Keeps the education window's entry and its record set over "V PATIENT ED". It opens the entry,
 * reading its values in edit mode, and adds a missing education topic as an unsettled filing. It
 * builds and sends the tagged "ZOR UPDATE POLVAN FILE" request and writes the comment, topic
 * category and diagnosis straight through the record set. After a lost reply it reads entries back
 * to decide whether a filing landed. The shared `file` is made once and reopened by
 * OpenEducationRecord, which closes it first when it is open; edit_ refers to the window's mode,
 * so each call follows the mode of that moment.
 */
#include "zorvane/clinical/educationfiling.h"

#include "platform/forms/intrinsic.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

// Separates a tag from its value in the request, while kPairEnd closes each tag and value pair, so
// a value holding either would shift every pair after it.
constexpr char kTagSep = '\x14';
constexpr char kPairEnd = '\x1e';
constexpr const char *kFile = "V PATIENT ED";

// Appends tag, separator, value and end mark in call order with no escaping: AddPair(r, "TMIN",
// "15") adds TMIN, kTagSep, 15 and kPairEnd.
void AddPair(std::string &request, const std::string &tag, const std::string &value) {
    request += tag;
    request += kTagSep;
    request += value;
    request += kPairEnd;
}

// The close's result flag is dropped: callers go on whether or not the close is reported.
void CloseFile(vantor::IMFile &file) {
    int16_t closed = 0;
    file.CloseFile(closed);
}

} // namespace

// Reports through ErrMsg and also leaves the same text on the window's tip line.
void EducationStore::Fail(const std::string &message) {
    ErrMsg(message);
    tip_.SetCaption(message);
}

// Replaces any earlier set without closing it; false when NewRecordSet gives none.
bool EducationStore::CreateRecordSet() {
    file = NewRecordSet();
    return file != nullptr;
}

// Closes the set before dropping the pointer; with no set this does nothing.
void EducationStore::ReleaseRecordSet() {
    if (!file) return;
    CloseFile(*file);
    file.reset();
}

// False when there is no set, since `open` then stays 0.
bool EducationStore::IsOpen() const {
    int16_t open = 0;
    if (file) file->get_IsFileOpen(open);
    return open != 0;
}

// Empty when there is no set or the set gives no definition for the name.
std::string EducationStore::FieldDef(const std::string &name) const {
    std::string def;
    if (file) file->get_FieldDef(name, def);
    return def;
}

// Piece 8 of the "^"-split LOE definition holds "code:text;" entries. For "a:Poor;b:Good;" the
// loop sees "a:Poor", then "b:Good", then an empty last piece, which is skipped, giving {"Poor",
// "Good"}. A text met twice is kept once.
std::vector<std::string> EducationStore::LevelTexts() const {
    std::vector<std::string> texts;
    const std::string codes = GetPiece(FieldDef("LOE"), "^", 8);
    for (int i = 1; i <= GetNumOfPieces(codes, ";"); ++i) {
        const std::string entry = GetPiece(codes, ";", i);
        if (entry.empty()) continue;
        const std::string text = GetPiece(entry, ":", 2);
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
    return texts;
}

bool EducationStore::LoadEducationRecord() {
    if (ReadEducationRecord()) return true;
    // Any other failure was already shown by Fail, so only the unreached case is told here, naming
    // what the current mode would have read.
    if (notReached_) Unread(UnreadPart());
    return false;
}

bool EducationStore::ReadEducationRecord() {
    std::string failure;
    // Cleared first so that the flag left by an earlier failure does not carry over to this read.
    notReached_ = false;
    // The set made at load is used again: the connection is made again
    // first when it was lost, as for a set made now.
    ReachServer();
    if (OpenEducationRecord(failure)) return true;
    // The server is asked about only when a set exists; with no set at all, the failure counts as
    // an open failure and is shown.
    notReached_ = file && ServerNotReached(*file);
    if (!notReached_) Fail(failure);
    return false;
}

std::string EducationStore::UnreadPart() const {
    return edit_ ? "the education entry" : "the comprehension levels";
}

bool EducationStore::OpenEducationRecord(std::string &failure) {
    // Starts as the generic text so that an early return without a set carries it; it is cleared
    // only once the open succeeds.
    failure = "Education File Open failed!";
    if (!file) CreateRecordSet();
    if (!file) return false;
    // The file, range and fields are set before each open, so a set still open from the load is
    // closed first.
    if (IsOpen()) CloseFile(*file);
    file->put_File(kFile);
    file->put_Max(1);
    file->put_XRef("");
    file->put_IEN(entry.sEntryIEN);
    file->put_FieldAttributes(-1);
    struct Field {
        const char *name, *spec;
        bool always;
    };
    static const Field fields[] = {
        {"VSIT", ".03", false},
        {"ICD9", ".04", true},
        {"PROVIDER", ".05", true},
        {"LOE", ".06", true},
        {"CPT", ".09", false},
        {"Comment", ".11", true},
        {"Topic Category", ".12", true},
        {"EVTDATE", "1201", false},
        {"Location", "F9000010:.03~\"0\":.06", false},
        {"SCat", "F9000010:.03~\"0\":.07", false},
    };
    // Outside edit mode only the fields marked always are requested; the visit, CPT, date,
    // location and category are added only when an entry is being edited.
    for (const Field &f : fields)
        if (f.always || edit_) file->put_Field(f.name, f.spec);
    file->Edit();
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) {
        failure = NotOpenLead(*file, "the education entry", failure);
        return false;
    }
    failure.clear();
    if (edit_) {
        EducationEntry &e = entry;
        // The "-P" forms fill the IEN fields, and the plain names fill the shown texts.
        e.sComment = FieldValue(*file, "Comment");
        e.sTopicCategory = FieldValue(*file, "Topic Category");
        e.sTopicCategoryIEN = FieldValue(*file, "Topic Category-P");
        // Both visit fields reach the visit's node, which may then come
        // once for each: its first value is the field's.
        e.sLocation = FieldValue(*file, "Location", "1");
        e.sLocationIEN = FieldValue(*file, "Location-P", "1");
        e.sServiceCategory = FieldValue(*file, "SCat", "1");
        e.sCPTCode = FieldValue(*file, "CPT");
        e.sCPTIEN = FieldValue(*file, "CPT-P");
        e.sDiagnosisCode = FieldValue(*file, "ICD9");
        e.sDiagnosisIEN = FieldValue(*file, "ICD9-P");
    }
    return true;
}

// Looks the topic up by name in the B cross-reference with Max 1, so a first entry that has a NAME
// counts as existing. Otherwise a new entry is written and filed through `unsettled`, whose
// read-back searches for the exact name.
EducationStore::TopicOutcome EducationStore::AddEducationTopic(UnsettledFilings &unsettled,
                                                               const std::string &part,
                                                               const std::function<void()> &found) {
    TopicOutcome out;
    std::shared_ptr<vantor::IMFile> topics = NewRecordSet();
    if (!topics) {
        out.failure = "Oject Creation failed for Education Topics!";
        return out;
    }
    // For diagnosis code "250.00" and category "DIABETES", the topic becomes "250.00-DIABETES".
    entry.sTopic = entry.sDiagnosisCode + "-" + entry.sTopicCategory;
    topics->put_File("EDUCATION TOPICS");
    topics->put_Max(1);
    topics->put_XRef("B");
    topics->put_Start(entry.sTopic);
    topics->put_Finish(entry.sTopic + "~");
    topics->put_Field("NAME", ".01");
    topics->put_Field("ICD9", ".04");
    topics->put_Field("MNEMONIC", "1");
    int16_t opened = 0;
    topics->OpenFile(opened);
    if (!opened) {
        out.failure = NotOpenLead(*topics, "the education topic " + entry.sTopic,
                                  "Education Topics File Open failed!");
    } else if (!FieldValue(*topics, "NAME").empty()) {
        out.landing = Landing::Filed;
    } else {
        // Set once an addition is attempted, whatever its landing turns out to be.
        out.needed = true;
        topics->AddNew();
        topics->put_Value("NAME", "", entry.sTopic);
        topics->put_Value("ICD9", "", entry.sDiagnosisIEN);
        topics->put_Value("MNEMONIC", "", entry.sDiagnosisCode + "-" + entry.sCategoryMnemonic);
        std::string error;
        bool sent = false;
        // Copied so that the read-back lambda, which `unsettled` may run at a later settle, does
        // not depend on `entry`.
        const std::string topic = entry.sTopic;
        // The topic's name is its key: a lost addition is looked for by it.
        out.landing = unsettled.File({part, topic, nullptr,
                                      [&] {
                                          // `sent` records that a connection was there, so a
                                          // failure after it is told as a lost connection rather
                                          // than as an update failure.
                                          sent = ConnectionOpen();
                                          return UpdateLanding(*topics, error);
                                      },
                                      [topic](const std::string &) {
                                          EntryQuery query;
                                          query.file = "EDUCATION TOPICS";
                                          query.xref = "B";
                                          query.start = topic;
                                          query.finish = topic;
                                          query.fields = {{"NAME", ".01"}};
                                          return AnyEntry(query, [&](const EntryValues &v) {
                                              return v.at("NAME") == topic;
                                          });
                                      },
                                      found});
        // A failure is told as lost contact only when the connection was open and either the
        // landing is unknown or the error reads as no reply; otherwise the update's own error is
        // given.
        if (out.landing != Landing::Filed)
            out.failure = sent && (out.landing == Landing::Unknown || NoReplyError(error))
                              ? std::string(kConnectionLostLead)
                              : "Education Topics File Update failed! - " + error;
    }
    // Reached on every path: found, added or failed.
    CloseFile(*topics);
    return out;
}

// The request starts with "V PATIENT ED^". Edit mode then adds "M^" and the entry number; a create
// adds "C^" with patient, date, location and category. Both then carry topic, provider, level,
// type and minutes, plus TCPT only when a CPT IEN is set. DATE and TCDT both get VADT(date) with
// ".12" appended.
std::string EducationStore::PolvanUpdateRequest(const std::string &date) const {
    const EducationEntry &e = entry;
    std::string request = std::string(kFile) + "^";
    if (edit_) {
        request += "M^";
        AddPair(request, "ADFN", e.sEntryIEN);
    } else {
        request += "C^";
        AddPair(request, "PAT", "`" + gsPatientIEN);
        const std::string internal = VADT(date) + ".12"; // noon
        AddPair(request, "DATE", internal);
        AddPair(request, "TCDT", internal);
        AddPair(request, "LOC", "`" + e.sLocationIEN);
        AddPair(request, "CAT", e.sServiceCategory);
    }
    AddPair(request, "TTOP", e.sTopic);
    AddPair(request, "TPRO", "`" + e.sProviderIEN);
    AddPair(request, "TLOU", e.sLevel);
    AddPair(request, "TIG", e.sEducationType);
    AddPair(request, "TMIN", e.sMinutes);
    if (!e.sCPTIEN.empty()) AddPair(request, "TCPT", "`" + e.sCPTIEN);
    return request;
}

// Returns "" without touching `error` when the reply was lost; otherwise returns the checked
// reply.
std::string EducationStore::FileEducation(const std::string &date, bool &lost, std::string &error) {
    error.clear();
    const FilingReply sent = SendFiling("ZOR UPDATE POLVAN FILE^" + PolvanUpdateRequest(date));
    lost = sent.lost;
    if (lost) return std::string();
    const std::string reply = CheckCallReply(sent.reply, error);
    // A refusal has -1 in its first record and its reason in the second, which goes to the tip
    // line.
    if (rt::Val(ReplyRecord(reply, 1)) == -1) tip_.SetCaption(ReplyRecord(reply, 2));
    return reply;
}

namespace {

// The fields an entry read back is compared by.
EntryQuery EntryQueryOf(const std::string &ien) {
    EntryQuery query;
    query.file = kFile;
    query.ien = ien;
    query.fields = {{"TOPIC", ".01"},   {"PATIENT", ".02"}, {"PROVIDER", ".05"}, {"LOE", ".06"},
                    {"TYPE", ".07"},    {"MINUTES", ".08"}, {"CPT", ".09"}};
    return query;
}

} // namespace

// MINUTES are compared as numbers, so "15" and "15.0" match. CPT is compared only when the entry
// names one, because the request sends TCPT only then.
bool EducationStore::HoldsFiledValues(const EducationEntry &e, const EntryValues &v) {
    return v.at("TOPIC") == e.sTopic && v.at("PROVIDER-P") == e.sProviderIEN && v.at("LOE-P") == e.sLevelCode &&
           v.at("TYPE-P") == e.sEducationType && rt::Val(v.at("MINUTES")) == rt::Val(e.sMinutes) &&
           (e.sCPTIEN.empty() || v.at("CPT-P") == e.sCPTIEN);
}

// Looks among entries numbered above `last` for one of this patient that holds the filed values.
// The screen narrows the server's search only when the patient number is whole, but PATIENT-P is
// compared either way. Unknown when the entries cannot be read; NotFiled when none matches.
Landing EducationStore::NewEntryOnServer(const EducationEntry &filed, const std::string &last, std::string &ien) {
    EntryQuery query = EntryQueryOf("");
    if (IsWholeEntryNumber(gsPatientIEN)) query.screen = "WEXV(WEXFILE,.02)=" + gsPatientIEN;
    const auto entries = EntriesAfter(query, last);
    if (!entries) return Landing::Unknown;
    for (const EntryValues &v : *entries)
        if (v.at("PATIENT-P") == gsPatientIEN && HoldsFiledValues(filed, v)) {
            ien = v.at("IEN");
            return Landing::Filed;
        }
    return Landing::NotFiled;
}

Landing EducationStore::EntryChangedOnServer(const EducationEntry &filed) {
    // An entry number that is not whole cannot have been changed, so it reads as not filed without
    // asking the server.
    if (!IsWholeEntryNumber(filed.sEntryIEN)) return Landing::NotFiled;
    return AnyEntry(EntryQueryOf(filed.sEntryIEN),
                    [&](const EntryValues &v) { return HoldsFiledValues(filed, v); });
}

Landing EducationStore::WriteEducationFields(std::string &failure) {
    failure.clear();
    // In create mode an open set is closed and reopened on the current sEntryIEN; in edit mode the
    // set opened at load is reused.
    if (!edit_ && file && IsOpen()) CloseFile(*file);
    if (!IsOpen() && !OpenEducationRecord(failure)) return Landing::NotFiled;
    std::string ien;
    file->get_IEN(ien);
    // A set with no entry number yet (rt::Val gives 0 for "" as well) is pointed at sEntryIEN
    // before the edit.
    if (rt::Val(ien) == 0) file->put_IEN(entry.sEntryIEN);
    file->Edit();
    file->put_Value("Comment", "0", entry.sComment);
    // An empty category or diagnosis IEN is sent as "@" rather than as an empty value.
    file->put_Value("Topic Category", "0",
                    entry.sTopicCategoryIEN.empty() ? "@" : entry.sTopicCategoryIEN);
    file->put_Value("ICD9", "0", entry.sDiagnosisIEN.empty() ? "@" : entry.sDiagnosisIEN);
    std::string error;
    const Landing landing = UpdateLanding(*file, error);
    if (landing == Landing::Unknown)
        failure = kConnectionLostLead;
    else if (landing == Landing::NotFiled)
        failure = "Education File Update failed! - " + error;
    return landing;
}

// Filed only when the comment, category IEN and diagnosis IEN all read back equal to those
// WriteEducationFields wrote.
Landing EducationStore::FieldsOnServer(const EducationEntry &written) {
    EntryQuery query;
    query.file = kFile;
    query.ien = written.sEntryIEN;
    query.fields = {{"COMMENT", ".11"}, {"CATEGORY", ".12"}, {"ICD9", ".04"}};
    return AnyEntry(query, [&](const EntryValues &v) {
        return v.at("COMMENT") == written.sComment &&
               v.at("CATEGORY-P") == written.sTopicCategoryIEN &&
               v.at("ICD9-P") == written.sDiagnosisIEN;
    });
}

} // namespace zorvane
