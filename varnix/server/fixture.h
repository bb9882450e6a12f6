// Loading a fixture: the shared dictionary, then a fixture folder's
// dictionary (*.dd), global data (*.glo) and site statements (*.site), the
// dictionary and site statements given in code; the folder's nodes are then
// checked against the dictionary (a node filing could not have written fails
// the load), and the global data given in code comes last, unchecked.
#pragma once

#include <string>
#include <vector>

#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"

namespace varnix {

struct FixtureSources {
    std::string fixture;         // folder; empty for none
    std::string dictionaryText;  // more *.dd text
    std::string globalsText;     // more *.glo text
    std::string siteText;        // more *.site text
    bool loadData = true;        // false: dictionary only (the database holds data)
    bool dictionaryOnly = false; // take only the folder's dictionary files
};

// Brings the stored ages of "VA PATIENT" (field .033) up to date from the
// dates of birth (field .03).
void RefreshPatientAges(Globals &globals, const Dictionary &dictionary);

// Clinical dates move with the clinic's clock. A fixture whose history should
// end near today writes ^VXCLOCK("CLINICAL") = the internal date its dates
// were written for; at every start the date fields marked "shifted" in the
// dictionary (top-level files and their multiples) move by the days from that
// date to today, the cross-references of the files are rebuilt and the node
// becomes today. Without the node nothing moves (test fixtures keep their
// dates). Returns the days moved.
long ShiftClinicalDates(Globals &globals, const Dictionary &dictionary);
// An internal date (YYYMMDD, with or without its time) moved by whole days;
// "" when it is not such a date.
std::string ShiftInternalDate(const std::string &date, long days);

// The nodes of the files the dictionary describes that filing could not
// have written, each "^GLOBAL(subscripts): reason"; at most `limit`.
std::vector<std::string> DictionaryDisagreements(Globals &globals, const Dictionary &dictionary,
                                                 size_t limit = 20);

bool LoadFixture(Globals &globals, Dictionary &dictionary, const FixtureSources &sources,
                 std::string *error);

} // namespace varnix
