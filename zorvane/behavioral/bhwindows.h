// What the behavioral-health record windows share on screen: the patient
// banner's layout, the look of a chosen value, and the closing question.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zor {
class CommandButton;
class DatePicker;
class Label;
} // namespace zor

namespace zorvane {

struct SaveParts;

// The title across the top with the facility at its right, and the patient
// (name, sex, date of birth, age, SSN, chart number) on yellow below; the
// banner spans `width` twips from the left margin.
void LayOutBHBanner(zor::Label &title, zor::Label &facility, zor::Label &name, zor::Label &sex, zor::Label &dob,
                    zor::Label &age, zor::Label &ssn, zor::Label &chartNo, int width);
// The "Data View" frame of the lists of every patient's entries: the
// starting and ending dates (labels keyed ZORLILC and ZOR, pickers shown
// "MM/dd/yyyy") and Display.
void LayOutDataViewFrame(zor::Label &startLabel, zor::DatePicker &start, zor::Label &endLabel, zor::DatePicker &end,
                         zor::CommandButton &display);
// A value chosen in a chooser: blue on white in a border.
void SetChosenValueLook(zor::Label &label);
// "Save Data before closing?" (Yes, No, Cancel): true when the window may
// close. Yes closes it only when `save` completed.
bool MayCloseAfterSaveQuestion(const std::function<bool()> &save);

// A window closed unsaved after a save that stopped part way: when some of
// its parts are (or may be) on the server, a box says so, `notSaved` first,
// then the parts under their headings.
void TellPartlyFiled(const std::string &notSaved, const SaveParts &parts,
                     const std::string &caption);

} // namespace zorvane
