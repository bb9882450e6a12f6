// The pace of a test run: how many times longer than on an idle machine, in
// the tests' build, a step takes now. A time limit in a test bounds a hang;
// it is not a measure of speed, so every such limit is taken at this pace:
// a machine busy with other work, or a slower build, stretches it.
//
//     ASSERT_TRUE(WaitFor(done, zor::pace::Paced(3000)));
//     EXPECT_LT(took.elapsed(), zor::pace::Paced(2000));
//
// The pace is the build's ZOR_TIMEOUT_FACTOR (the sanitizers' builds run
// several times slower) times ZOR_PACE from the environment, which
// scripts/test measures at the start of a run (1 when unset). A wait that
// stands for something a user would see as quick (a server away for a
// moment, the program's own short waits) is not a limit and keeps its time.
#pragma once

#include <chrono>

namespace zor::pace {

double Pace();
// The pace that a run's ZOR_PACE text gives: unset (null), unreadable or
// outside 1 to 100 counts as 1; times the build's ZOR_TIMEOUT_FACTOR.
double PaceOf(const char *runPace);
std::chrono::milliseconds Paced(std::chrono::milliseconds limit);
int Paced(int milliseconds);

} // namespace zor::pace
