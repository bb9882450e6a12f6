/*
 * Modal dialog that asks for a visit type and leaves the answer in gsVisitTypeCode. Form_Load sets
 * the code to "-1" and offers the first six types from kVisitTypes. OK maps the chosen text back
 * to its one-letter code through the same table, and Cancel sets "-1" again. The two types past
 * kListed are never offered, yet VisitTypeCode still maps their texts.
 */
#include "zorvane/behavioral/frmVisitType.h"

#include "zorvane/common/formstate.h"
#include "zorvane/startup/frmChoosePat.h"

#include <utility>

namespace zorvane {

namespace {

// The list's texts in order, then the two that only saved visits carry.
const std::pair<const char *, const char *> kVisitTypes[] = {
    {"Regular", "R"},    {"Brief", "B"},     {"Info/Contact", "C"},
    {"No show", "N"},    {"Intake", "I"},    {"Alcohol/Substance Abuse", "A"},
    {"SAN (New)", "S"},  {"SAN (Followup)", "U"},
};
// Only kVisitTypes[0..5] go into the list; "SAN (New)" and "SAN (Followup)" are excluded.
constexpr int kListed = 6;

} // namespace

void ShowVisitType() {
    frmVisitType window;
    window.Show(zor::vbModal);
}

// Linear search by exact text. Any unmatched text, an empty one included, yields "-1", the same
// result as Cancel.
std::string frmVisitType::VisitTypeCode(const std::string &text) {
    for (const auto &[name, code] : kVisitTypes)
        if (text == name) return code;
    return "-1";
}

frmVisitType::frmVisitType() : Form("frmVisitType") {
    SetCaption("Enter Visit Type");
    StartUpPosition = zor::StartUpCenterScreen;
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    Move(0, 0, 4200, 2100);
    lblVisitType.Move(240, 240, 3600, 255);
    cmbVisitType.Move(240, 540, 3600, 315);
    cmdOK.Move(1320, 1140, 1215, 375);
    cmdCancel.Move(2640, 1140, 1215, 375);
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);
    cmdOK.Click = [this] {
        gsVisitTypeCode = VisitTypeCode(cmbVisitType.Text());
        Unload();
    };
    cmdCancel.Click = [this] {
        gsVisitTypeCode = "-1";
        Unload();
    };
}

void frmVisitType::Form_Load() {
    SetFormWindowState(*this);
    // Set before the dialog can close, so leaving by the close box yields "-1".
    gsVisitTypeCode = "-1";
    cmbVisitType.Clear();
    for (int i = 0; i < kListed; ++i)
        cmbVisitType.AddItem(kVisitTypes[i].first);
    cmbVisitType.SetListIndex(0);
}

} // namespace zorvane
