/*
 * Lays out the pharmacy windows' shared banner, status label and list columns. Column widths are
 * counts of the font's "9" or "X" width, rounded to whole units.
 */
#include "zorvane/pharmacy/pharmacywindow.h"

#include "platform/controls/listview.h"
#include "platform/forms/event.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/startup.h"

#include <cmath>

namespace zorvane {

void PlacePharmacyBanner(zor::Form &form, zor::Label &panStatus) {
    PlaceCornerBanner(form, kPharmacyBannerYellow);
    panStatus.SetBorderStyle(1);
    panStatus.SetAlignment(zor::vbCenter);
    panStatus.SetForeColor(zor::vbBlue);
}

void ShowPharmacyBanner(zor::Form &form, zor::Label &panStatus) {
    ShowPatientBanner(form);
    panStatus.SetCaption(gsUserName + " in " + ServerFacility());
}

void AddMeasuredColumns(zor::ListView &list, const zor::Form &form,
                        std::initializer_list<MeasuredColumn> columns) {
    // Both widths are measured once per call in the form's current font.
    const double nine = form.TextWidth("9"), x = form.TextWidth("X");
    for (const MeasuredColumn &c : columns)
        list.ColumnHeaders().Add(-1, "", c.caption,
                                 int(std::lround(c.count * (c.unit == '9' ? nine : x))));
}

void AddPrescriptionColumns(zor::ListView &list, const zor::Form &form,
                            std::initializer_list<MeasuredColumn> more) {
    // These fixed columns always come first, so `more` follows Rem.
    AddMeasuredColumns(list, form,
                       {{"RX#", 8, '9'},
                        {"Drug", 25, 'X'},
                        {"SIG", 10, 'X'},
                        {"Status", 8, 'X'},
                        {"Qty", 6, '9'},
                        {"Issued", 9, '9'},
                        {"Last Fill", 9, '9'},
                        {"Rem", 3, '9'}});
    AddMeasuredColumns(list, form, more);
}

} // namespace zorvane
