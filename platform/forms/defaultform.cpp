#include "platform/forms/defaultform.h"

#include "platform/forms/lifetime.h"

#include <utility>
#include <vector>

namespace zor {

namespace {
using Registry = std::vector<std::pair<void *, std::function<void()>>>;

Registry &registry() {
    static auto &r = LastingRegistry<Registry>(
        [](const Registry &kept) { return Held(kept.size(), "window(s) kept for reuse"); });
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

bool ReleaseDefaultForms() {
    // Newest first, so a window made by another one's constructor goes
    // first. One made while these go stays for the next call.
    Registry r = std::move(registry());
    registry().clear();
    for (auto it = r.rbegin(); it != r.rend(); ++it)
        it->second();
    return !r.empty();
}

} // namespace zor
