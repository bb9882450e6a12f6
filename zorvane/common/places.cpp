/*
 * Keeps one count of marks per chart place for the whole process, and in each SeenPlaces the
 * counts that window last read. A place is marked for a window while its count differs from the
 * window's copy. MarkUnseen raises a count, and SeenAll or a successful Reread brings the copy up
 * to date.
 */
#include "zorvane/common/places.h"

#include "zorvane/common/reads.h"

namespace zorvane {

namespace {
// Counts only grow, so a copy that differs can never come back into line by chance.
std::map<std::string, unsigned long> &Marks() {
    static std::map<std::string, unsigned long> marks;
    return marks;
}
// Places that name their entry, and the place each is in.
std::map<std::string, std::string> &Within() {
    static std::map<std::string, std::string> within;
    return within;
}
unsigned long MarksOf(const std::string &place) {
    const auto it = Marks().find(place);
    return it == Marks().end() ? 0 : it->second;
}
} // namespace

std::string chartplace::NotesOf(const std::string &problem) {
    if (problem.empty()) return kNotes;
    std::string words = "the Notes of problem " + problem + " on the chart's Prob tab";
    // The long words are recorded as lying within kNotes, so marking them raises the count of
    // kNotes.
    Within()[words] = kNotes;
    return words;
}

void MarkUnseen(const std::string &place) {
    if (place.empty()) return;
    const auto in = Within().find(place);
    ++Marks()[in == Within().end() ? place : in->second];
}

void SeenPlaces::SeenAll() { seen_ = Marks(); }

bool SeenPlaces::Marked(const std::string &place) const {
    const auto it = seen_.find(place);
    // A place that was never marked and never read compares 0 with 0, so it is not marked.
    return MarksOf(place) != (it == seen_.end() ? 0 : it->second);
}

void SeenPlaces::Reread(const std::string &place, const std::function<bool()> &reread) {
    if (!Marked(place)) return;
    // The count is taken before rereading, so a mark made while the reread runs still differs
    // afterwards.
    const unsigned long marks = MarksOf(place);
    if (reread()) seen_[place] = marks;
}

bool ReadWhole(const std::function<void()> &load) {
    const unsigned long before = UnreadCount();
    load();
    // Any Unread call during the load raises the count, and the answer is then false.
    return UnreadCount() == before;
}

std::string JoinPlaces(const std::vector<std::string> &places) {
    std::string text;
    for (size_t i = 0; i < places.size(); ++i) {
        // For {A, B, C} this gives "A, B and C"; a single place gets no joiner.
        if (i > 0) text += i + 1 == places.size() ? " and " : ", ";
        text += places[i];
    }
    return text;
}

} // namespace zorvane
