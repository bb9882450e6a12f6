// Shared variables of the program that live in windows' files the fuzz
// targets do not link.
#include <string>

namespace zorvane {
std::string gsChartDataReply;
} // namespace zorvane
