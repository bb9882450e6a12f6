/*
 * Scales test time limits by the run's pace, taken from ZOR_PACE, times the build's
 * ZOR_TIMEOUT_FACTOR.
 */
#include "platform/testing/pace.h"

#include <cmath>
#include <cstdlib>

namespace zor::pace {

double PaceOf(const char *runPace) {
    double run = 1;
    if (runPace) {
        char *end = nullptr;
        const double v = std::strtod(runPace, &end);
        // Text that does not parse or lies outside 1 to 100 keeps 1: "abc" or "0.5" gives 1, "2.5"
        // gives 2.5.
        if (end != runPace && v >= 1 && v <= 100) run = v;
    }
    return run * ZOR_TIMEOUT_FACTOR;
}

double Pace() {
    // Read once per process; later changes to ZOR_PACE are not seen.
    static const double pace = PaceOf(std::getenv("ZOR_PACE"));
    return pace;
}

std::chrono::milliseconds Paced(std::chrono::milliseconds limit) {
    return std::chrono::milliseconds(std::llround(double(limit.count()) * Pace()));
}

int Paced(int milliseconds) {
    return int(std::lround(milliseconds * Pace()));
}

} // namespace zor::pace
