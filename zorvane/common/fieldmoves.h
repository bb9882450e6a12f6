// Moving values between controls and the fields of a record set: multiples,
// word-processing text, text-box lines, set-of-codes combo boxes and dates,
// and the provider narrative of a free text.
#pragma once

#include <string>

#include "vantor/imfile.h"
#include "zorvane/common/filing.h"

namespace zor {
class Control;
class ComboBox;
class DatePicker;
class TextBox;
} // namespace zor

namespace zorvane {

// The values of the multiple's entries of record `recordIEN`, joined by CR LF.
std::string GetMultipleValues(vantor::IMFile &file, const std::string &field, const std::string &recordIEN);
// Stores text with its lines joined by character 30.
void SetWordProcessingField(vantor::IMFile &file, const std::string &field, const std::string &iens,
                            const std::string &text);
// Stores the box's lines as it shows them (wrapped), joined by character 30.
void TextBoxToFieldLines(vantor::IMFile &file, const std::string &field, const std::string &iens,
                         zor::TextBox &box);
// The same, or "" (clearing the field) while the box is hidden.
void VisibleTextBoxToLines(vantor::IMFile &file, const std::string &field, const std::string &iens,
                           zor::TextBox &box);
// Line `line` (from 1) as the box shows it, at most 255 characters.
std::string GetTextBoxLine(zor::TextBox &box, int line);
std::string GetTextBoxLine(long hWnd, int line);
// The box's shown lines joined by CR LF.
std::string TextBoxToText(zor::TextBox &box);

// Set-of-codes fields: piece 8 of the field definition, "C:TEXT;C2:TEXT2;".
void FillComboFromCodes(zor::ComboBox &combo, const std::string &fieldDef, const std::string &currentCode);
void SelectComboCode(zor::ComboBox &combo, const std::string &fieldDef, const std::string &code);
// The selected entry's code ("" for none); `text` receives the combo's text.
// With `swap` the two change places.
std::string GetComboCode(zor::ComboBox &combo, const std::string &fieldDef, std::string &text, bool swap);
// The text of a code (byCode) or the code of a text; "" when absent.
std::string TranslateCode(const std::string &fieldDef, const std::string &value, bool byCode);

// Dates: an internal date into a picker ("" clears a picker with a check
// box), a control's date as "mm/dd/yy" (display) or internal form, and
// conversions of date texts.
void ShowDateInPicker(zor::DatePicker &picker, const std::string &internalDate);
std::string GetControlDate(zor::Control &control, bool display);
std::string ConvertDateText(const std::string &text, bool toDisplay);

// The entry number of the PROVIDER NARRATIVE entry holding exactly this
// text, adding it when there is none; "" on failure (shown unless `quiet`,
// and left in gsLastError). An add whose reply was lost is looked up again
// before anything is said. `landing` (when given) receives whether the
// server holds the entry: Filed with its number, NotFiled, or Unknown when
// the look-up after a lost reply could not be made.
std::string GetProviderNarrative(const std::string &narrative, bool quiet = false,
                                 Landing *landing = nullptr);

} // namespace zorvane
