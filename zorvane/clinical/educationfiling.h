// The storage side of the education window: the entry being worked on,
// the record set over "V PATIENT ED", the topic look-up and addition, and
// the filing through "ZOR UPDATE POLVAN FILE" with its tagged parameter.
#pragma once

#include <memory>
#include <string>

#include "vantor/imfile.h"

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
    // Composes sTopic from the diagnosis code and the topic category and
    // adds it to "EDUCATION TOPICS" unless it is there. False (reported, and
    // left in the tip line) when it could not be found or added.
    bool AddEducationTopic();
    // The parameter of "ZOR UPDATE POLVAN FILE" for the mode; `date` is the
    // date given as "mm/dd/yy".
    std::string PolvanUpdateRequest(const std::string &date) const;
    // Sends the entry; the whole reply (end byte dropped).
    std::string FileEducation(const std::string &date);
    // Writes the comment, topic category and diagnosis; true when written
    // ("Education Record Saved" in the tip line).
    bool UpdateEducationFields();

    // A field's definition from the record set ("" when not open).
    std::string FieldDef(const std::string &name) const;
    // The texts of the set of codes of "LOE", in set order, each once.
    std::vector<std::string> LevelTexts() const;

private:
    void Fail(const std::string &message);
    zor::Label &tip_;
    const bool &edit_;
};

} // namespace zorvane
