// The face sheet: the patient's registration summary as "ZOR GETFACEDATA"
// sends it, split into its sections and laid out as Item/Data rows.
//
// The reply is a counted reply of section records whose fields are cut by
// the grave accent, field 1 the section's tag. The split and the rows are
// written once here for any list with the two columns "Item" and "Data":
// the chart's "Face" tab fills its own, the referral display another.
#pragma once

#include <string>
#include <vector>

namespace zor {
class ListView;
}

namespace zorvane {

// The split reply. Lists count from 1 (entry 0 unused); a list and a
// number are shown only while their flag is set.
struct FaceSheetSections {
    std::string sDemographics; // the whole "DATA" record, tag included
    bool bTribes = false;
    std::vector<std::string> aTribes;
    bool bMedicare = false;
    std::string sMedicareNumber;
    std::vector<std::string> aMedicare;
    bool bMedicaid = false;
    std::string sMedicaidNumber;
    std::vector<std::string> aMedicaid;
    bool bPrivateInsurance = false;
    std::vector<std::string> aPrivateInsurance;
    bool bOtherNames = false;
    std::vector<std::string> aOtherNames;
    bool bOtherRegistrations = false;
    std::vector<std::string> aOtherRegistrations;
    bool bHomeLocation = false;
    std::vector<std::string> aHomeLocation;
    bool bAdditionalInfo = false;
    std::vector<std::string> aAdditionalInfo;

    // Clears the eight flags, so nothing of an earlier patient shows.
    void ClearFlags();
};

// The request for a patient's face sheet (with its closing caret).
std::string FaceSheetRequest(const std::string &patient);

// Checks a face-sheet reply: an empty one, a count of 0, one that is not a
// number or one below -1 shows "No Face Data Returned!", the count -1 shows
// the server's text; each answers false. True when the sections may be read.
bool CheckFaceSheetReply(const std::string &reply);

// Reads the section records of the reply into `sections`: the demographic
// record is emptied first; a list is replaced only by a section that comes
// with a positive count. Flags are the caller's to clear.
void SplitFaceSheet(const std::string &reply, FaceSheetSections &sections);

// Clears `list` and adds the face sheet's rows.
void ShowFaceSheetRows(const FaceSheetSections &sections, zor::ListView &list);

// Sends the request for gsPatientIEN, keeps the reply in gsFaceSheetReply
// and checks it (CheckFaceSheetReply): true when it may be split. When the
// server cannot be reached the reply kept before stays and the face sheet
// is named unread.
bool FetchFaceSheet();

// "mmm d, yyyy" of a 7-character internal date, "<No Data>" for anything
// else; `whole` also wants the text to be a whole calendar date.
std::string FaceSheetDate(const std::string &internal, bool whole = false);

} // namespace zorvane
