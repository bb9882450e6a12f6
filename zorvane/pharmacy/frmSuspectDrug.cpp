/*
 * Lays out and fills a window that lists the current patient's prescriptions beside boxes for a
 * suspect drug's details. The constructor places every control and wires the column sort and
 * Close, Form_Load adds the list's columns and calls LoadSuspectDrugList, and that reads the
 * shared prescription arrays (gnRXCount and the gaRX arrays), loading them first when
 * gbRXArraysLoaded is false. ShowSuspectDrug opens the window modally.
 */
#include "zorvane/pharmacy/frmSuspectDrug.h"

#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reads.h"
#include "zorvane/pharmacy/pharmacywindow.h"
#include "zorvane/pharmacy/prescriptions.h"

#include <algorithm>

namespace zorvane {

frmSuspectDrug::frmSuspectDrug() : Form("frmSuspectDrug") {
    SetCaption("Allergy Tracking - Suspect Drugs");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9030, 6600);
    frRXHistFrame1.Move(120, 75, 7560, 3495);
    frRXHistFrame1.SetForeColor(zor::RGB(128, 0, 0));
    lvRXs.Move(120, 270, 7320, 3105);
    lvRXs.SetView(zor::lvwReport);
    lvRXs.SetFullRowSelect(true);
    cmdExit.Move(7800, 150, 1095, 375);
    cmdExit.SetCancel(true);
    cmdOK.Move(7800, 600, 1095, 375);

    struct Place {
        zor::Control &c;
        int left, top, width, height;
    };
    // Each caption sits directly above its box: a caption row's top plus 255 gives the box row's
    // top, e.g. 3675 + 255 = 3930.
    const int caption = 255, box = 315;
    for (const Place &p : {
             Place{Label2, 120, 3675, 2000, caption},         Place{lblCausativeAgent, 120, 3930, 4500, box},
             Place{cmdCausativeAgent, 4680, 3930, 435, box}, Place{Label1, 5400, 3675, 2000, caption},
             Place{txtDailyDose, 5400, 3930, 3495, box},     Place{Label3, 120, 4395, 2400, caption},
             Place{txtRoute, 120, 4650, 4995, box},          Place{Label4, 5400, 4395, 2400, caption},
             Place{txtIndications, 5400, 4650, 3495, box},   Place{Label5, 120, 5115, 2000, caption},
             Place{txtStartDate, 120, 5370, 2000, box},      Place{Label6, 2280, 5115, 2000, caption},
             Place{txtEndDate, 2280, 5370, 2000, box},       Place{Label7, 4440, 5115, 2000, caption},
             Place{txtManufacturer, 4440, 5370, 4455, box},  Place{Label8, 120, 5835, 1600, caption},
             Place{txtLotNo, 120, 6090, 1600, box},          Place{Label9, 1800, 5835, 1600, caption},
             Place{Text1, 1800, 6090, 1600, box},            Place{Label10, 3480, 5835, 1700, caption},
             Place{txtLastFill, 3480, 6090, 1700, box},      Place{Label11, 5260, 5835, 1700, caption},
             Place{txtExpirationDate, 5260, 6090, 1700, box}, Place{Label12, 7040, 5835, 1855, caption},
             Place{Text2, 7040, 6090, 1855, box}})
        p.c.Move(p.left, p.top, p.width, p.height);
    lblCausativeAgent.SetBorderStyle(1);

    // Clicking a column header sorts the rows through SortListView.
    lvRXs.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvRXs, h); };
    cmdExit.Click = [this] { Unload(); };
}

void frmSuspectDrug::Form_Load() {
    ReadsOfAction reads;
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    lvRXs.ColumnHeaders().Clear();
    // The St column is three wide because it later holds only the status's first letter.
    AddMeasuredColumns(lvRXs, *this, {{"Drug", 25, 'X'}, {"SIG", 25, 'X'}, {"St", 3, 'X'}, {"Last Fill", 10, 'X'}});
    LoadSuspectDrugList();
}

void frmSuspectDrug::Form_Resize() {
    SyncWindowState(*this);
}

void frmSuspectDrug::LoadSuspectDrugList() {
    lvRXs.ListItems().Clear();
    // The arrays may be another patient's or not read yet: read them now.
    if (!gbRXArraysLoaded) LoadPatientPrescriptions();
    // Checked again because loading can fail; the list then shows one message row instead of
    // staying empty.
    if (!gbRXArraysLoaded) {
        lvRXs.ListItems().Add(-1, "", "Prescriptions Could Not Be Read");
        return;
    }
    if (gnRXCount == 0) {
        lvRXs.ListItems().Add(-1, "", "No Rxs On File");
        return;
    }
    // Gives "" for an index past an array's end, so arrays shorter than gnRXCount add blank cells
    // rather than reading out of range.
    auto at = [](const std::vector<std::string> &a, int i) {
        return size_t(i) < a.size() ? a[size_t(i)] : std::string();
    };
    // The arrays are read from index gnRXCount down to 1, so the highest-numbered prescription is
    // listed first; index 0 is never read.
    for (int i = gnRXCount; i >= 1; --i) {
        const std::string drug = at(gaRXDrugName, i);
        if (drug.empty()) continue;
        zor::ListItem &row = lvRXs.ListItems().Add(-1, "", drug);
        // The tag keeps the array index as text, e.g. "3", tying the row back to the arrays.
        row.SetTag(std::to_string(i));
        row.SetSubItem(1, at(gaRXSig, i));
        // An empty status leaves the St cell empty.
        row.SetSubItem(2, at(gaRXStatus, i).substr(0, 1));
        row.SetSubItem(3, at(gaRXLastFill, i));
    }
}

void ShowSuspectDrug() {
    frmSuspectDrug window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
