#include "platform/forms/defaultform.h"

#include <utility>
#include <vector>

namespace zor {

namespace {
std::vector<std::pair<void *, std::function<void()>>> &registry() {
    static std::vector<std::pair<void *, std::function<void()>>> r;
    return r;
}
} // namespace

void detail::RegisterDefaultForm(void *key, std::function<void()> release) {
    registry().emplace_back(key, std::move(release));
}

void detail::ForgetDefaultForm(void *key) {
    auto &r = registry();
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it->first == key) {
            r.erase(it);
            return;
        }
}

void ReleaseDefaultForms() {
    // Newest first, so a window made by another one's constructor goes first.
    auto r = std::move(registry());
    registry().clear();
    for (auto it = r.rbegin(); it != r.rend(); ++it) it->second();
}

} // namespace zor
