/*
 * Fills an allergy list from the cached allergy reply and hosts that list in its own window.
 * LoadRXAllergies splits gsRXAllergyData into records and reads the count in record 1. It then
 * rebuilds the columns and adds one row per allergy, or a single message row. frmRXAllergy calls
 * it on load, using the cache when gbRXAllergyLoaded is set. Refresh always fetches again through
 * GetRxAllergyData first.
 */
#include "zorvane/pharmacy/frmRXAllergy.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/summaryload.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/pharmacy/pharmacywindow.h"

#include <cmath>

namespace zorvane {

void LoadRXAllergies(zor::ListView &list, const zor::Form &form) {
    const std::string reply = StripEndByte(gsRXAllergyData);
    std::vector<std::string> records;
    // The loop always yields at least one record, so records[0] below exists even for an empty
    // reply. For example, "2<sep>X" gives {"2", "X"}, and a reply with no separator gives one
    // record. The search resumes past the whole separator, whatever its length.
    for (size_t start = 0;;) {
        const size_t end = reply.find(gsRecordSep, start);
        records.push_back(reply.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + gsRecordSep.size();
    }
    // Takes a 1-based record number; any number outside the records gives "" instead of failing.
    auto record = [&](double r) {
        return r >= 1 && r <= double(records.size()) ? records[size_t(r) - 1] : std::string();
    };
    const double value = rt::Val(records[0]);
    // A count that is not finite counts as 0, and fractions are dropped, so "2.7" reads as 2.
    const double h = std::isfinite(value) ? std::floor(value) : 0;
    // Returns before anything is cleared, so on an error the list keeps its rows and the pointer
    // is never changed.
    if (h == -1) {
        ErrMsg(record(2));
        return;
    }
    // Rows and columns are both rebuilt on every load, so repeated loads never stack up columns.
    list.ListItems().Clear();
    zor::Screen::SetMousePointer(zor::vbHourglass);
    list.ColumnHeaders().Clear();
    list.SetView(zor::lvwReport);
    AddMeasuredColumns(list, form,
                       {{"Cause", 20, 'X'},
                        {"Type", 6, 'X'},
                        {"Status", 8, '9'},
                        {"Sign/Symptoms", 18, '9'},
                        {"Allergic Reaction", 16, '9'},
                        {"Mechanism", 20, '9'},
                        {"Type of Reaction", 16, '9'},
                        {"Mechanism of Reaction", 20, '9'}});
    if (h == 1) {
        list.ListItems().Add(-1, "", GetPiece(record(2), "^", 1));
    } else {
        // Only the records the reply holds, however large its number.
        const double last = std::min(h, double(records.size()));
        // A count of 0, or a negative count other than -1, skips the loop and leaves the list
        // empty. For example, a count of 3 with 5 records reads only records 2 and 3.
        for (double r = 2; r <= last; ++r) {
            const std::string allergy = record(r);
            if (allergy.empty()) continue;
            zor::ListItem &row = list.ListItems().Add(-1, "", GetPiece(allergy, "^", 1));
            // Subitems 1 to 7 take pieces 2, 3, 8, 4, 5, 6 and 7, so piece 8 becomes the fourth
            // column.
            static const int pieces[] = {2, 3, 8, 4, 5, 6, 7};
            for (int s = 0; s < 7; ++s)
                row.SetSubItem(s + 1, GetPiece(allergy, "^", pieces[s]));
        }
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
}

frmRXAllergy::frmRXAllergy() : Form("frmRXAllergy") {
    SetCaption("RX Allergy");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9480, 6795);
    PlacePharmacyBanner(*this, panStatus);
    panStatus.Move(3615, 165, 3675, 270);
    cmdRXAllergyExit.Move(8355, 120, 975, 375);
    cmdRXAllergyExit.SetCancel(true);
    fraRXAllergyFrame.Move(45, 555, 9330, 6110);
    fraRXAllergyFrame.SetForeColor(zor::RGB(128, 0, 0));
    cmdRXAllergyRefresh.Move(7005, 165, 975, 375);
    cmdRXAllergyRefresh.SetDefault(true);
    cmdRXAllergyPrint.Move(8160, 165, 975, 375);
    // Designed but never used: the list has no printout.
    cmdRXAllergyPrint.SetVisible(false);
    lvRXAllergy.Move(120, 600, 9075, 5385);
    lvRXAllergy.SetView(zor::lvwReport);
    lvRXAllergy.SetFullRowSelect(true);

    cmdRXAllergyExit.Click = [this] {
        zor::Screen::SetMousePointer(zor::vbDefault);
        Unload();
    };
    cmdRXAllergyRefresh.Click = [this] {
        // Not read, the list keeps what it showed.
        if (GetRxAllergyData()) LoadRXAllergies(lvRXAllergy, *this);
        zor::Screen::SetMousePointer(zor::vbDefault);
    };
    lvRXAllergy.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvRXAllergy, h); };
}

void frmRXAllergy::Form_Load() {
    ReadsOfAction reads;
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    ShowPharmacyBanner(*this, panStatus);
    // Short-circuits: when the chart already holds the reply, nothing is fetched; when the fetch
    // fails, the list stays empty.
    if (gbRXAllergyLoaded || GetRxAllergyData()) LoadRXAllergies(lvRXAllergy, *this);
}

void frmRXAllergy::Form_Resize() {
    SyncWindowState(*this);
}

void ShowRXAllergy() {
    frmRXAllergy window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
