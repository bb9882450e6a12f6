// The storage side of the education window: the entry being worked on,
// the record set over "V PATIENT ED", the topic look-up and addition, and
// the filing through "ZOR UPDATE POLVAN FILE" with its tagged parameter.
#pragma once

#include <memory>
#include <string>

#include "vantor/imfile.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/unsettled.h"

namespace zor {
class Label;
}

namespace zorvane {

struct EducationEntry {
    std::string sEntryIEN;
    std::string sDate; // "mm/dd/yy"; only the part before a "@" counts
    std::string sProvider, sProviderIEN;
    std::string sLocation, sLocationIEN;
    std::string sServiceCategory; // "A", "I", "E"
    std::string sEducationType;   // "I", "G"
    std::string sTopic;
    std::string sTopicCategory, sTopicCategoryIEN, sCategoryMnemonic;
    std::string sDiagnosisCode, sDiagnosisIEN;
    std::string sLevel, sLevelCode;
    std::string sMinutes;
    std::string sCPTCode, sCPTIEN;
    std::string sComment;
};

// Characters that would shift the tagged parameter or fail a direct write.
inline constexpr const char kEducationRefused[] = "^\x14\x1e";

class EducationStore {
public:
    // `tip` is the window's tip line; `editMode` is read at each call.
    EducationStore(zor::Label &tip, const bool &editMode) : tip_(tip), edit_(editMode) {}

    EducationEntry entry;
    // The entry record set, created when the window loads.
    std::shared_ptr<vantor::IMFile> file;

    bool CreateRecordSet();
    void ReleaseRecordSet();
    bool IsOpen() const;

    // Opens the record set (on sEntryIEN when known) and, in edit mode, reads
    // the entry's values. False (reported) when it does not open.
    bool LoadEducationRecord();
    // The same, without saying what could not be read.
    bool ReadEducationRecord();
    // Whether the last of these failed for want of the server, and what it
    // did not read then.
    bool NotReached() const { return notReached_; }
    std::string UnreadPart() const;

    // What became of the topic the entry names by its diagnosis code and
    // topic category: Filed when it stands on the server, else `failure`
    // says why (nothing shown). `needed`: the server did not hold it, so
    // it was to be added.
    struct TopicOutcome {
        Landing landing = Landing::NotFiled;
        bool needed = false;
        std::string failure;
    };
    // Composes sTopic from the diagnosis code and the topic category and
    // adds it to "EDUCATION TOPICS" unless it is there: a filing of
    // `unsettled` named `part`, whose `found` runs when a read-back after a
    // lost reply finds the topic (now or at a later settle).
    TopicOutcome AddEducationTopic(UnsettledFilings &unsettled, const std::string &part,
                                   const std::function<void()> &found);
    // The parameter of "ZOR UPDATE POLVAN FILE" for the mode; `date` is the
    // date given as "mm/dd/yy".
    std::string PolvanUpdateRequest(const std::string &date) const;
    // Sends the entry; the reply (end byte dropped). `lost` tells whether
    // its reply was lost; otherwise `error` holds the text of a refused,
    // empty or invalid reply (not shown; a refusal's text goes to the tip
    // line).
    std::string FileEducation(const std::string &date, bool &lost, std::string &error);
    // After a lost reply: whether "V PATIENT ED" holds the entry that the
    // create of `filed` made, among its entries numbered above `last` (`ien`
    // receives it), or whether entry sEntryIEN holds what the modification
    // sends.
    static Landing NewEntryOnServer(const EducationEntry &filed, const std::string &last, std::string &ien);
    static Landing EntryChangedOnServer(const EducationEntry &filed);
    // Writes the comment, topic category and diagnosis of entry sEntryIEN:
    // what became of it (UpdateLanding); else `failure` says why (nothing
    // shown).
    Landing WriteEducationFields(std::string &failure);
    // After a lost reply: whether entry sEntryIEN of `written` holds the
    // comment, topic category and diagnosis written.
    static Landing FieldsOnServer(const EducationEntry &written);

    // A field's definition from the record set ("" when not open).
    std::string FieldDef(const std::string &name) const;
    // The texts of the set of codes of "LOE", in set order, each once.
    std::vector<std::string> LevelTexts() const;

private:
    void Fail(const std::string &message);
    // Opens the record set as LoadEducationRecord does; `failure` says why
    // it did not open (nothing shown).
    bool OpenEducationRecord(std::string &failure);
    // Whether the values of an entry read back are those the filing of `e`
    // sends.
    static bool HoldsFiledValues(const EducationEntry &e, const EntryValues &values);
    zor::Label &tip_;
    const bool &edit_;
    bool notReached_ = false;
};

} // namespace zorvane
