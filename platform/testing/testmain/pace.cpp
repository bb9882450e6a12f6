#include "platform/testing/pace.h"

#include <cmath>
#include <cstdlib>

namespace zor::pace {

double Pace() {
    static const double pace = [] {
        double run = 1;
        if (const char *given = std::getenv("ZOR_PACE")) {
            char *end = nullptr;
            const double v = std::strtod(given, &end);
            if (end != given && v >= 1 && v <= 100) run = v;
        }
        return run * ZOR_TIMEOUT_FACTOR;
    }();
    return pace;
}

std::chrono::milliseconds Paced(std::chrono::milliseconds limit) {
    return std::chrono::milliseconds(std::llround(double(limit.count()) * Pace()));
}

int Paced(int milliseconds) {
    return int(std::lround(milliseconds * Pace()));
}

} // namespace zor::pace
