#include "zorvane/common/places.h"

#include "zorvane/common/reads.h"

namespace zorvane {

namespace {
std::map<std::string, unsigned long> &Marks() {
    static std::map<std::string, unsigned long> marks;
    return marks;
}
unsigned long MarksOf(const std::string &place) {
    const auto it = Marks().find(place);
    return it == Marks().end() ? 0 : it->second;
}
} // namespace

void MarkUnseen(const std::string &place) {
    if (!place.empty()) ++Marks()[place];
}

void SeenPlaces::SeenAll() { seen_ = Marks(); }

bool SeenPlaces::Marked(const std::string &place) const {
    const auto it = seen_.find(place);
    return MarksOf(place) != (it == seen_.end() ? 0 : it->second);
}

void SeenPlaces::Reread(const std::string &place, const std::function<bool()> &reread) {
    if (!Marked(place)) return;
    const unsigned long marks = MarksOf(place);
    if (reread()) seen_[place] = marks;
}

bool ReadWhole(const std::function<void()> &load) {
    const unsigned long before = UnreadCount();
    load();
    return UnreadCount() == before;
}

std::string JoinPlaces(const std::vector<std::string> &places) {
    std::string text;
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0) text += i + 1 == places.size() ? " and " : ", ";
        text += places[i];
    }
    return text;
}

} // namespace zorvane
