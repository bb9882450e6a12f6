// Short forms of the general routine object's members that the shared
// routines use, on the shared `goLib`.
#pragma once

#include <cstdint>
#include <string>

namespace zorvane {

// The standard boxes: "Error", "Information" and "Confirm" (6 Yes, 7 No).
void ErrMsg(const std::string &message);
void InfoMsg(const std::string &message);
int16_t GetYesOrNo(const std::string &prompt);

// Dates: to the internal form ("" when not a date), internal to display,
// a date expression formatted (the text unchanged when it cannot be), and
// the checks of date expressions and times.
std::string VADT(const std::string &text);
std::string ConvertDT(const std::string &internal, const std::string &pattern);
std::string DT(const std::string &text, const std::string &pattern);
bool DateOK(const std::string &text);
bool TimeOK(const std::string &text);

} // namespace zorvane
