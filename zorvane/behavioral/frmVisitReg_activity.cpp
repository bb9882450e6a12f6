// The visit form's "Activity" page: activity, time, number served, local
// service site, visit flag, interpreter, the secondary providers and the
// procedures; and the visit's primary provider, found among its providers.
#include "zorvane/behavioral/frmVisitReg.h"

#include "vantor/imfile.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

// Lays out the page's fixed controls. The time box takes at most four characters and the visit
// flag at most three. The save's check then requires the time to be a whole number above zero, and
// the flag, when given, a whole number in range.
void frmVisitReg::LayOutActivityPage() {
    lblActivityCaption.Move(120, 480, 2400, 255);
    lblActivity.Move(120, 720, 4200, 315);
    Bordered(lblActivity);
    cmdActivity.Move(4350, 705, 375, 345);
    cmdActivity.SetToolTipText("Choose the Activity");
    lblActivityTime.Move(4920, 480, 1200, 255);
    txtActivityTime.Move(4920, 720, 900, 315);
    txtActivityTime.SetMaxLength(4);
    lblNbrServed.Move(6000, 480, 1200, 255);
    txtNbrServed.Move(6000, 720, 900, 315);
    lblVisitFlag.Move(7080, 480, 1200, 255);
    txtVisitFlag.Move(7080, 720, 800, 315);
    txtVisitFlag.SetMaxLength(3);
    lblLocalSvcSiteCaption.Move(120, 1140, 2400, 255);
    lblLocalSvcSite.Move(120, 1380, 4200, 315);
    Bordered(lblLocalSvcSite);
    cmdLocalSvcSite.Move(4350, 1365, 375, 345);
    cmdLocalSvcSite.SetToolTipText("Choose the Local Service Site");
    chkInterpreter.Move(4920, 1410, 3000, 255);

    frSecondaryProviders.Move(120, 1920, 5700, 4980);
    lvSecondaryProviders.Move(120, 300, 5460, 4080);
    cmdSecondaryProviderAdd.Move(120, 4500, 1095, 345);
    cmdSecondaryProviderDelete.Move(1320, 4500, 1095, 345);
    frCPT.Move(5940, 1920, 5835, 4980);
    lvCpt.Move(120, 300, 5595, 4080);
    cmdCptAdd.Move(120, 4500, 1095, 345);
    cmdCptDelete.Move(1320, 4500, 1095, 345);
}

// Zero-width columns hold values the user never sees. The procedure list shows only Code and
// Narrative, and the provider list only Name.
void frmVisitReg::SetActivityColumns() {
    SetReportColumns(lvCpt,
                     {{"ArrayIndex", 0}, {"IEN", 0}, {"Code", 6}, {"Narrative", 50}, {"AED", 0}, {"CPT IEN", 0}});
    SetReportColumns(lvSecondaryProviders, {{"ArrayIndex", 0}, {"IEN", 0}, {"Name", 50}, {"AED", 0}});
}

// Outside edit mode this returns before the list is cleared, so the list keeps what it shows. The
// row array still goes back to a single empty slot.
void frmVisitReg::LoadProviders(bool opened) {
    // Slot 0 stays blank so that rows are counted from 1.
    aSecProviderRows.assign(1, "");
    nSecProviderRows = 0;
    if (!gbEditMode) return;
    lvSecondaryProviders.ListItems().Clear();
    if (!opened) return;
    vantor::IMFile &file = *oProviderFile;
    bool primaryFound = false;
    // Every entry: a primary provider past the first batch must be found,
    // or the save would add a second one.
    const std::string visit = VisitIEN();
    ForEachRecord(file, true, [&] {
        if (!OfThisVisit(file, visit)) return;
        const std::string entry = FieldValue(file, "IEN");
        const std::string name = FieldValue(file, "sProvider");
        const std::string provider = FieldValue(file, "sProvider-P");
        // Only the first entry marked "P" becomes the primary provider. With entries P, S, P, the
        // second P lands in the secondary list as an ordinary row.
        if (!primaryFound && FieldValue(file, "sPrimarySecondary") == "P") {
            primaryFound = true;
            sPrimaryProviderName = name;
            sPrimaryProviderIEN = provider;
            sPrimaryProviderEntryIEN = entry;
            // What the visit holds needs no filing unless it is changed.
            sFiledPrimaryProviderIEN = provider;
            return;
        }
        // The kept line holds the entry IEN, the provider IEN and the name, "^"-separated and
        // ending in a blank piece. The shown row gets only the entry and the name.
        AddLoadedRow(lvSecondaryProviders, aSecProviderRows, entry + "^" + provider + "^" + name + "^ ",
                     {entry, name});
    });
    // The blank slot 0 is left out of the count: two secondary rows give a size of 3 and a count
    // of 2.
    nSecProviderRows = int(aSecProviderRows.size()) - 1;
    SelectCurrentRow(lvSecondaryProviders);
}

// Unlike LoadProviders, this clears the list before the mode check, so outside edit mode the
// procedure list ends up empty.
void frmVisitReg::LoadProcedures(bool opened) {
    lvCpt.ListItems().Clear();
    aCPTRows.assign(1, "");
    nCPTRows = 0;
    if (!gbEditMode || !opened) return;
    vantor::IMFile &file = *oCPTFile;
    const std::string visit = VisitIEN();
    ForEachRecord(file, true, [&] {
        if (!OfThisVisit(file, visit)) return;
        const std::string entry = FieldValue(file, "IEN");
        const std::string code = FieldValue(file, "sCPTs");
        const std::string narrative = FieldValue(file, "Narrative");
        AddLoadedRow(lvCpt, aCPTRows, entry + "^" + code + "^" + narrative + "^ ", {entry, code, narrative});
    });
    nCPTRows = int(aCPTRows.size()) - 1;
    SelectCurrentRow(lvCpt);
}

// The interpreter box is ticked only when the kept code is exactly "1"; any other value, empty
// included, leaves it clear.
void frmVisitReg::ShowActivityValues() {
    chkInterpreter.SetValue(sInterpreterCode == "1" ? 1 : 0);
    txtActivityTime.SetText(sActivityTimeValue);
    txtNbrServed.SetText(sNbrServedValue);
    lblActivity.SetCaption(FitToLabel(lblActivity, sActivityText));
    lblLocalSvcSite.SetCaption(sLocalSvcSiteName);
    txtVisitFlag.SetText(sVisitFlagValue);
}

} // namespace zorvane
