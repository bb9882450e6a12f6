// What the pharmacy's display windows share: the patient banner in the top
// left corner, the status line with the user and the facility, and list
// columns measured in widths of "9" or "X" of the window's font.
#pragma once

#include "platform/forms/event.h"

#include <string>

namespace zor {
class Form;
class Label;
class ListView;
} // namespace zor

namespace zorvane {

// The pharmacy banner's pale yellow.
constexpr long kPharmacyBannerYellow = zor::RGB(255, 255, 192);
// Places the banner labels (lblName ... lblAge) the window carries at the
// top left (PlaceCornerBanner), pale yellow, and styles panStatus.
void PlacePharmacyBanner(zor::Form &form, zor::Label &panStatus);
// Fills the banner from the current patient and panStatus with the user's
// name, " in " and the facility.
void ShowPharmacyBanner(zor::Form &form, zor::Label &panStatus);

// One list column, `count` widths of "9" or "X" in the window's font.
struct MeasuredColumn {
    const char *caption;
    int count;
    char unit; // '9' or 'X'
};
// Adds the columns to the list after those it has.
void AddMeasuredColumns(zor::ListView &list, const zor::Form &form,
                        std::initializer_list<MeasuredColumn> columns);
// Adds the columns every prescription list starts with (RX#, Drug, SIG,
// Status, Qty, Issued, Last Fill, Rem), then `more`.
void AddPrescriptionColumns(zor::ListView &list, const zor::Form &form,
                            std::initializer_list<MeasuredColumn> more);

} // namespace zorvane
