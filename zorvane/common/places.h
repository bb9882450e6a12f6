// Where the patient's record shows in the chart, and which of those places
// may no longer show what the server holds.
//
// A filing whose answer was lost may have changed the record behind a list
// that was read before it: a window closed on it in doubt, or a deletion
// whose outcome is not known yet. Its place is marked; a list at that place
// is read again at the next user action that shows it (its tab, its page,
// the chart's activation, its problem chosen) before it passes for current.
// The place's words are those the close message sends the user to look at.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zorvane {

namespace chartplace {
inline constexpr const char *kProblems = "the Problems list of the chart's Prob tab";
inline constexpr const char *kNotes = "the Notes of the problem on the chart's Prob tab";
inline constexpr const char *kMeasurements = "the chart's Meas tab";
inline constexpr const char *kMedications = "the chart's Meds tab";
inline constexpr const char *kImmunizations = "the Immunizations page of the chart's Educ tab";
inline constexpr const char *kEducation = "the Patient Education page of the chart's Educ tab";
inline constexpr const char *kBHPatientInfo = "the Patient Information page of the chart's BH tab";
inline constexpr const char *kBHVisits = "the Visit page of the chart's BH tab";
inline constexpr const char *kBHCases = "the Case Status page of the chart's BH tab";
inline constexpr const char *kBHPlans = "the Treatment Plan page of the chart's BH tab";
inline constexpr const char *kSuicideForms = "the Suicide Form page of the chart's BH tab";
inline constexpr const char *kReferrals = "the Referred Care list of the chart's Specials tab";
// An administrative entry belongs to no patient: it shows in no chart, only
// in the list of its own window.
inline constexpr const char *kAdminEntries = "the Administrative Entry list";
// A group entry is of several patients and is listed with no patient open:
// it is looked for in the list of its own window ("Group Entry").
inline constexpr const char *kGroupEntries = "the Group Entry list";
// The Notes of one problem ("the Notes of problem NC3 on the chart's Prob
// tab"), for messages; it marks kNotes.
std::string NotesOf(const std::string &problem);
} // namespace chartplace

// The record at `place` may have changed where it shows (nothing when
// `place` is empty). A place that names its entry marks the place it is in.
void MarkUnseen(const std::string &place);

// What a window showing places of the record has read of their marks.
class SeenPlaces {
public:
    // Everything marked so far counts as read: the window has just read
    // the whole record.
    void SeenAll();
    bool Marked(const std::string &place) const;
    // When `place` was marked since it was last read here: runs `reread`,
    // which answers whether it read the place whole; only then it counts
    // as read.
    void Reread(const std::string &place, const std::function<bool()> &reread);

private:
    std::map<std::string, unsigned long> seen_;
};

// Runs `load`, a loader that says what it could not read through Unread:
// true when it said nothing of the kind.
bool ReadWhole(const std::function<void()> &load);

// The places named, joined for a sentence ("A and B").
std::string JoinPlaces(const std::vector<std::string> &places);

} // namespace zorvane
