// Ready-made look-ups: providers (with the signed-on user as the default),
// communities, institutions, clinic stops, CPT codes, immunization and
// skin-test types through the chooser, and two plain reads of one field.
//
// Provider routines hand back "name^IEN". After Cancel they return the value
// and IEN they were given, after Clear "^".
#pragma once

#include <cstdint>
#include <string>

namespace zor {
class Label;
class ListView;
} // namespace zor

namespace zorvane {

// Whether the field definition (piece 7 "P" and a file number) points to
// NEW PERSON (file 200).
bool PointsToNewPerson(const std::string &fieldDef);
// The signed-on user as provider of the file the field points to; "" when none.
std::string GetDefaultProviderForField(const std::string &fieldDef);
// The signed-on user among NEW PERSON's providers; "" when not one.
std::string GetDefaultProvider();
// The signed-on user's entry of file 6; "" when none.
std::string GetDefaultProviderFile6();

// The provider chooser of the file the field points to.
std::string ChooseProvider(const std::string &fieldDef, const std::string &value,
                           const std::string &ien);
// The same; value, IEN and the label's caption take the result.
void ChooseProviderToLabel(std::string &value, std::string &ien, const std::string &fieldDef,
                           zor::Label &label);
std::string ChooseNewPersonProvider(const std::string &value, const std::string &ien);
// The file-6 entry linked to a user: its name and IEN.
std::string ChooseProviderFileEntry(const std::string &value, const std::string &ien);

// Value and IEN take whatever the chooser hands back.
void ChooseCommunity(std::string &value, std::string &ien);
// The community of service (name and code columns); value and IEN take
// whatever the chooser hands back.
void ChooseCommunityOfService(std::string &value, std::string &ien);
void ChooseInstitution(std::string &value, std::string &ien);
// Lists at once; value and IEN change only when a clinic was chosen.
void ChooseClinicStop(std::string &value, std::string &ien);
// Adds the chosen codes to `target` (rows "i", "+", code, narrative, "A",
// IEN; codes already there are skipped) and to the recent list `listName`
// (per patient when `patientFlag` is true, else per user).
void ChooseCPT(std::string &value, std::string &ien, std::string &narrative, zor::ListView *target,
               const std::string &listName, int16_t patientFlag);
// Lists the active types at once; `itemValues` gets short name, default lot,
// maximum dose and the lot's IEN joined by character 30.
void ChooseImmunization(std::string &value, std::string &ien, std::string &itemValues);
void ChooseSkinTest(std::string &value, std::string &ien);

// The field of the first entry whose cross-reference value begins with
// `value`. Both empty when there is none; IEN "XXXX" and the message in
// value on failure.
void LookUpValue(const std::string &file, const std::string &xref, const std::string &field,
                 std::string &value, std::string &ien);
// One field of one entry; "???" when the file could not be read.
std::string GetFieldByIEN(const std::string &file, const std::string &field,
                          const std::string &ien);

} // namespace zorvane
