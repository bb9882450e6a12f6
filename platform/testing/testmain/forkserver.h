// The test programs' fork server. Starting a test program costs more than
// most of its tests: the dynamic linker maps and relocates some sixty
// libraries before main. With the server, a test program is loaded once;
// each test case ctest runs is forked from it, still in a process of its own,
// with the caller's arguments, environment, folder and output.
//
// zor_testrun (platform/testing/testrun) is the side ctest runs: it starts the
// server for a program when none is running, hands over the test and exits
// as the test did. The two speak over an abstract local socket named for the
// program file (user, device, inode, time), so a rebuilt program gets a new
// server and the old one ends when idle.
#pragma once

namespace zor::testing {

// When the program was started as a server, serves until idle and exits
// there; in each forked test it returns, with argc and argv those of the
// test. Otherwise it returns at once and changes nothing.
void ServeIfAsked(int &argc, char **&argv);

} // namespace zor::testing
