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
    struct Place {
        const char *name, *tip;
        int left, top, width, height;
    };
    static const Place places[] = {
        {"lblName", "Patient's Full Name", 0, 0, 3015, 255},
        {"lblSex", "Sex", 2760, 0, 495, 255},
        {"lblSSN", "Social Security Number", 0, 255, 975, 255},
        {"lblChartNo", "Chart Number", 945, 255, 975, 255},
        {"lblDOB", "Date of Birth", 1920, 255, 840, 255},
        {"lblAge", "Age", 2760, 255, 525, 255},
    };
    const long yellow = zor::RGB(255, 255, 192);
    for (const Place &p : places)
        for (zor::Control *c : form.Controls()) {
            auto *label = dynamic_cast<zor::Label *>(c);
            if (!label || label->Name() != p.name) continue;
            label->Move(p.left, p.top, p.width, p.height);
            label->SetToolTipText(p.tip);
            label->SetBackColor(yellow);
        }
    // The name runs under the sex only when it is long: the sex stands on top.
    for (zor::Control *c : form.Controls())
        if (c->Name() == "lblSex") c->ZOrder(0);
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
    const double nine = form.TextWidth("9"), x = form.TextWidth("X");
    for (const MeasuredColumn &c : columns)
        list.ColumnHeaders().Add(-1, "", c.caption,
                                 int(std::lround(c.count * (c.unit == '9' ? nine : x))));
}

void AddPrescriptionColumns(zor::ListView &list, const zor::Form &form,
                            std::initializer_list<MeasuredColumn> more) {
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
