// Small text routines: the delete marker, free date and time text, lines
// for the printed page and blanks in typed names.
#pragma once

#include <string>

namespace zorvane {

// "@" (which deletes a value on the server) for an empty text, and back.
std::string NullToAt(const std::string &text);
std::string AtToNull(const std::string &text);
// Free date and time text in the long form "mmm d, yyyy" (with " hh:nn" or
// " hh:nn:ss" when it carries a time). A time alone means today: `text` is
// then changed to begin with today's date.
std::string ParseDateTimeText(std::string &text);
// The paragraph as lines that fit the printer's width in its current font,
// joined by "^".
std::string WrapToPrinterWidth(const std::string &paragraph);
// Runs of blanks made one, blanks at the ends and beside commas dropped.
std::string CollapseBlanks(const std::string &text);

} // namespace zorvane
