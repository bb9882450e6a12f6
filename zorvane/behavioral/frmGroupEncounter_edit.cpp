// Editing a new group: the header choosers and the program's site
// defaults, the tab pages, the lists of the "Group Data" page, the patient
// chooser of the "Patients" page and the per-patient entry of the "Patient
// Data" page. Nothing here writes to the server; the save files what these
// handlers leave in the window.
#include "zorvane/behavioral/frmGroupEncounter.h"

#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorlib/clib.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/frmAlterPOV.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/startup/sensitive.h"
#include "zorvane/startup/startup_globals.h"

#include <algorithm>

namespace zorvane {

namespace {

// Purpose text handed to CheckPatientAccess when gbPIMS53 is set.
constexpr const char *kGroupPatientPurpose = "Patient selected in Zorvane for Group Entry";
// Keeps only patients with a chart at the user's division.
constexpr const char *kGroupDivisionScreen = "$D(|KEMRAPAT(WEXV(WEXFILE,.001),41,DUZ(2)))";

// Marks a pending entry ("+^IEN^name^A") deleted; it stays in its array.
void MarkGroupEntryDeleted(std::vector<std::string> &entries, int index) {
    // The arrays are 1-based, with slot 0 unused because they are sized count+1. Index 0 and any
    // index past the end are ignored.
    if (index < 1 || index >= int(entries.size())) return;
    std::string out = entries[size_t(index)];
    // Piece 4 of the "^"-separated entry becomes "D". Without a library object, out keeps the
    // original text and the entry is left as it was.
    if (auto lib = goLib.Get()) lib->SetPiece(entries[size_t(index)], "D", "^", 4, out);
    entries[size_t(index)] = out;
}

// After a removal the list keeps a selected row: the one now at `index`,
// or the last.
void KeepGroupRowSelected(zor::ListView &list, int index) {
    auto &rows = list.ListItems();
    if (rows.Count() == 0) return;
    // Nothing is done when the list is empty or a row is still selected. Otherwise the index is
    // clamped to 1..Count: removing row 5 of 5 leaves 4 rows, so row 4 is selected.
    if (list.SelectedItem()) return;
    rows.Item(std::clamp(index, 1, rows.Count())).SetSelected(true);
}

// The row whose patient entry number (sub-item 5) is `ien`.
zor::ListItem *GroupRowOfPatient(zor::ListView &list, const std::string &ien) {
    // Linear scan; the first row with a matching sub-item 5 wins, and nullptr means the patient is
    // not listed.
    auto &rows = list.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        if (rows.Item(i).SubItem(5) == ien) return &rows.Item(i);
    return nullptr;
}

} // namespace

void frmGroupEncounter::WireEditing() {
    // Edits that change the header; its check runs again before the next
    // list edit. The clinic, the community and the group name do not count.
    auto changed = [this] { mbHeaderChanged = true; };
    dtpEncounterDate.Change = [this] {
        txtEncounterDate.SetText(GetControlDate(dtpEncounterDate, true));
        mbHeaderChanged = true;
    };
    // The date picker and the text boxes for encounter date and arrival time mark the header on
    // Change. Activity time and number served mark it on Click.
    dtpEncounterDate.Click = changed;
    txtEncounterDate.Change = changed;
    txtArrivalTime.Change = changed;
    txtActivityTime.Click = changed;
    txtNbrServed.Click = changed;
    cmbProgram.Click = [this] { OnProgramClick(); };

    txtSOAP.Click = [this] {
        // An edited header is re-checked when the group notes are clicked. The answer is ignored;
        // a failure only shows its message and moves the focus.
        if (mbHeaderChanged) ValidateGroupHeader();
    };
    // Tab types into the notes while they have the focus.
    txtSOAP.GotFocus = [this] { ClearTabStops(*this); };
    // The patient notes and comment drop their tab stops only when a row is open; otherwise
    // CheckEntryOpen shows its message instead.
    for (zor::TextBox *box : {&txtPatSoap, &txtComment})
        box->GotFocus = [this] {
            if (!CheckEntryOpen()) ClearTabStops(*this);
        };
    // Leaving any of the three notes boxes puts back the tab stops saved in maTabStops.
    for (zor::TextBox *box : {&txtSOAP, &txtPatSoap, &txtComment})
        box->LostFocus = [this] { RestoreTabStops(*this, maTabStops); };

    // Entering the tab strip re-checks the header. mbBusy keeps OnTabClick and this handler from
    // starting the check again while it runs.
    SSTab1.GotFocus = [this] {
        if (ViewOnly() || mbBusy) return;
        mbBusy = true;
        ValidateGroupHeader();
        mbBusy = false;
    };

    lvPatients.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvPatients, h); };
    lvPatEntry.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvPatEntry, h); };
    lvPatEntry.DblClick = [this] { OnOpenEntryRow(); };
    // Enter (13) opens the selected row as a double click does. keyAscii is zeroed so the list
    // does not also handle the key.
    lvPatEntry.KeyPress = [this](int &keyAscii) {
        if (keyAscii != 13) return;
        keyAscii = 0;
        OnOpenEntryRow();
    };
    lvPatEntry.ItemClick = [this](zor::ListItem &) { OnEntryRowClick(); };
    lvPatAxis1.GotFocus = [this] { CheckEntryOpen(); };
    txtTimeInGroup.GotFocus = [this] { CheckEntryOpen(); };
}

// ---- header -------------------------------------------------------------------------

void frmGroupEncounter::OnHeaderChooser(zor::CommandButton &button) {
    // Each branch updates an ms* value and its label. Provider, location, contact type and
    // activity mark the header changed; clinic and community do not.
    if (&button == &cmdPrimaryProvider) {
        mbHeaderChanged = true;
        // The chooser answers "name^IEN", split into pieces 1 and 2.
        const std::string chosen = ChooseProvider(msProviderFieldDef, msPrimaryProvider, msPrimaryProviderIEN);
        msPrimaryProvider = GetPiece(chosen, "^", 1);
        msPrimaryProviderIEN = GetPiece(chosen, "^", 2);
        lblPrimaryProvider.SetCaption(msPrimaryProvider);
    } else if (&button == &cmdClinic) {
        // RunChooser's first lambda fills the chooser before it is shown; the second copies the
        // user's choice back.
        RunChooser(
            [this](frmChoose &d) {
                d.sFile = "CLINIC STOP";
                d.sXref = "B";
                d.sColumns = "NAME,.01,30|CODE,1,10|IEN,IEN,6";
                d.sItem = "Clinic";
                d.sValue = msClinic;
                d.sIEN = msClinicIEN;
                d.nIENColumn = "3";
            },
            [this](frmChoose &d) {
                msClinic = d.sValue;
                msClinicIEN = d.sIEN;
            });
        lblClinic.SetCaption(msClinic);
    } else if (&button == &cmdLocation) {
        mbHeaderChanged = true;
        ChooseInstitution(msLocation, msLocationIEN);
        lblLocation.SetCaption(msLocation);
    } else if (&button == &cmdTypeOfContact) {
        mbHeaderChanged = true;
        ChooseTypeOfContact(msContactType, msContactTypeIEN);
        lblTypeofContact.SetCaption(msContactType);
    } else if (&button == &cmdCommunityOfService) {
        ChooseCommunity(msCommunity, msCommunityIEN);
        lblCommunityOfService.SetCaption(msCommunity);
    } else if (&button == &cmdActivity) {
        mbHeaderChanged = true;
        ChooseActivityCode(msActivityText, msActivityIEN, "", "", kFalse);
        ShowActivity();
    }
}

// A new program brings the division's defaults for it.
void frmGroupEncounter::OnProgramClick() {
    // Set before the early returns, so even an emptied selection counts as an edit.
    mbHeaderChanged = true;
    // The window empties the selection before it selects a program itself:
    // that is no choice of the user's and must not empty the program.
    if (cmbProgram.ListIndex() < 0) return;
    std::string fieldDef, text;
    if (moVisitFile) moVisitFile->get_FieldDef("sProgram", fieldDef);
    const std::string code = GetComboCode(cmbProgram, fieldDef, text, false);
    // Picking the same program again keeps the current community, location, clinic and contact
    // type, including any the user chose.
    if (code == msProgram) return;
    msProgram = code;
    std::string appointment, print, link;
    // The program's site parameters overwrite community, location, clinic and contact type, with
    // their IENs, and the four labels are refreshed to match.
    GetBHSiteParameters(msProgram, msCommunity, msLocation, msClinic, msCommunityIEN, msLocationIEN, msClinicIEN,
                        msContactType, appointment, msContactTypeIEN, print, link);
    lblCommunityOfService.SetCaption(msCommunity);
    lblLocation.SetCaption(msLocation);
    lblClinic.SetCaption(msClinic);
    lblTypeofContact.SetCaption(msContactType);
}

// ---- pages --------------------------------------------------------------------------

void frmGroupEncounter::OnTabClick(int /*previousTab*/) {
    // mbBusy makes re-entry and tab switches from ShowGroupPage return here. BusyEnd clears the
    // flag on every return path below.
    if (ViewOnly() || mbBusy) return;
    mbBusy = true;
    struct BusyEnd {
        bool &busy;
        ~BusyEnd() { busy = false; }
    } end{mbBusy};

    // Any page needs a valid header. Pages 1 and 2 also need the group topic, and page 2 needs at
    // least one patient.
    if (!ValidateGroupHeader()) return;
    const int page = SSTab1.Tab();
    if (page == 0) return;
    if (!ValidateGroupTopic()) return;
    // ApplyGroupDataToPatients runs only while mbGridPrepared is false.
    if (!mbGridPrepared) ApplyGroupDataToPatients();
    if (page == 1) {
        // Page 1 takes a snapshot of the group POVs and notes; each patient added later starts
        // from msGroupPOVs.
        msGroupPOVs = ListItemsToText(lvAxis1);
        msGroupSOAP = txtSOAP.Text();
        FocusGroupControl(cmdAddPts);
    } else if (page == 2 && ValidatePatientList()) {
        EnablePatientEntry(false);
        FocusGroupControl(lvPatEntry);
        ShowEntryButtons(false);
    }
}

// ---- the lists of the "Group Data" page and the patient's POVs ------------------------

bool frmGroupEncounter::HeaderStillValid() { return !mbHeaderChanged || ValidateGroupHeader(); }

void frmGroupEncounter::OnListButton(zor::CommandButton &button) {
    if (&button == &cmdAddSecondary) {
        // The running count is both the row's text and the slot in maSecondaryProviders, so
        // DeletePendingEntry finds the entry from the row. The third provider added gets text "3"
        // and slot [3] = "+^IEN^name^A".
        if (!HeaderStillValid()) return;
        const std::string chosen = ChooseProvider(msProviderFieldDef, "", "");
        const std::string name = GetPiece(chosen, "^", 1), ien = GetPiece(chosen, "^", 2);
        // A chooser closed without a choice gives no name: nothing is added and the count is
        // unchanged.
        if (name.empty()) return;
        ++mnSecondaryCount;
        zor::ListItem &row = lvSecondaryProviders.ListItems().Add(-1, "", std::to_string(mnSecondaryCount));
        row.SetSubItem(1, "+");
        row.SetSubItem(2, name);
        row.SetSubItem(3, "A");
        maSecondaryProviders.resize(size_t(mnSecondaryCount) + 1);
        maSecondaryProviders[size_t(mnSecondaryCount)] = "+^" + ien + "^" + name + "^A";
        lvSecondaryProviders.ClearSelection();
        row.SetSelected(true);
    } else if (&button == &cmdDeleteSecondary) {
        DeletePendingEntry(lvSecondaryProviders, maSecondaryProviders);
    } else if (&button == &cmdAxis1Add) {
        if (!HeaderStillValid()) return;
        ChooseGroupPOVs(lvAxis1, "ALLUSER", false);
        KeepGroupRowSelected(lvAxis1, lvAxis1.ListItems().Count());
    } else if (&button == &cmdAxis1Edit) {
        if (!HeaderStillValid()) return;
        if (zor::ListItem *row = lvAxis1.SelectedItem()) EditPOVNarrative(*row);
    } else if (&button == &cmdAxis1Delete) {
        zor::ListItem *row = lvAxis1.SelectedItem();
        // Group POV rows have no pending-entry array, so removing the row is the whole deletion.
        if (!row || !HeaderStillValid()) return;
        const int index = row->Index();
        lvAxis1.ListItems().Remove(index);
        KeepGroupRowSelected(lvAxis1, index);
    } else if (&button == &cmdCptAdd) {
        if (!HeaderStillValid()) return;
        std::string value, ien, narrative;
        // ChooseCPT adds its rows to lvCpt itself; the loop then numbers each row whose text is
        // "i".
        ChooseCPT(value, ien, narrative, &lvCpt, "ALLUSER", 0);
        // The chooser's new rows ("i") become pending entries.
        auto &rows = lvCpt.ListItems();
        for (int i = 1; i <= rows.Count(); ++i) {
            zor::ListItem &row = rows.Item(i);
            if (row.Text() != "i") continue;
            ++mnCPTCount;
            row.SetText(std::to_string(mnCPTCount));
            maCPTs.resize(size_t(mnCPTCount) + 1);
            // The entry is built from the row's sub-items 5 and 3 and, like a provider entry, ends
            // in "A".
            maCPTs[size_t(mnCPTCount)] = "+^" + row.SubItem(5) + "^" + row.SubItem(3) + "^A";
        }
        KeepGroupRowSelected(lvCpt, rows.Count());
    } else if (&button == &cmdCptDelete) {
        DeletePendingEntry(lvCpt, maCPTs);
    } else if (&button == &cmdAddPts) {
        AddGroupPatient();
    } else if (&button == &cmdDeletePts) {
        RemoveGroupPatient();
    } else if (&button == &cmdPatAxis1Add) {
        // Patient POV edits are refused with a message unless a row is open for entry.
        if (CheckEntryOpen()) return;
        ChooseGroupPOVs(lvPatAxis1, "ALLPATIENT", true);
        KeepGroupRowSelected(lvPatAxis1, lvPatAxis1.ListItems().Count());
    } else if (&button == &cmdPatAxis1Edit) {
        if (CheckEntryOpen()) return;
        if (zor::ListItem *row = lvPatAxis1.SelectedItem()) EditPOVNarrative(*row);
    } else if (&button == &cmdPatAxis1Delete) {
        if (CheckEntryOpen()) return;
        zor::ListItem *row = lvPatAxis1.SelectedItem();
        if (!row) return;
        const int index = row->Index();
        lvPatAxis1.ListItems().Remove(index);
        KeepGroupRowSelected(lvPatAxis1, index);
    }
}

// The entry stays in its array marked "D", so the save skips it; only its
// row goes.
void frmGroupEncounter::DeletePendingEntry(zor::ListView &list, std::vector<std::string> &entries) {
    zor::ListItem *row = list.SelectedItem();
    if (!row || !HeaderStillValid()) return;
    // The row's text is the entry's slot number, given when it was added.
    MarkGroupEntryDeleted(entries, int(rt::Val(row->Text())));
    const int index = row->Index();
    list.ListItems().Remove(index);
    KeepGroupRowSelected(list, index);
}

void frmGroupEncounter::EditPOVNarrative(zor::ListItem &row) {
    std::string narrative = row.SubItem(1);
    if (!AlterPOVNarrative(row.Text(), narrative)) return;
    row.SetSubItem(1, narrative);
    // Rows already marked "A" keep that mark; any other edited row is marked "E".
    if (row.SubItem(3) != "A") row.SetSubItem(3, "E");
}

// ---- patients -----------------------------------------------------------------------

// Patients are told apart by their entry number: two patients of one name
// can both attend.
void frmGroupEncounter::AddGroupPatient() {
    std::string name, ien, items;
    RunChooser(
        [](frmChoose &d) {
            d.sFile = "VA PATIENT";
            d.sXref = "SC:PAT|ZORSC1";
            d.sColumns = "NAME,.01,30|.001,.001,0|SEX,.02,2,C|AGE,.033,3,R|DOB,.03,6,C,D|"
                         "Chart #,F9000001:.001~\"41\"~DUZ(2)~\"0\":4101!.02,5|IEN,IEN,5|SSN,.09,0|WARD LOC,.1,0";
            d.sItem = "Patient";
            d.sValue.clear();
            d.sIEN.clear();
            d.nIENColumn = "7";
            d.sRetItems = "2,3,4,5,7,8";
            // Users without the ZORDIVALL key only see patients that pass kGroupDivisionScreen.
            if (!UserHoldsKey("ZORDIVALL")) d.sScreen = kGroupDivisionScreen;
        },
        [&](frmChoose &d) {
            name = d.sValue;
            ien = d.sIEN;
            items = d.sItemValues;
        });
    if (name.empty()) return;

    // A patient already listed, found by IEN, is selected and scrolled into view instead of being
    // added twice.
    if (zor::ListItem *known = GroupRowOfPatient(lvPatients, ien)) {
        lvPatients.ClearSelection();
        known->SetSelected(true);
        known->EnsureVisible();
        return;
    }
    // The chooser shows an empty value as a blank: an outpatient's ward is
    // empty, not " ".
    const std::string rs(1, '\x1e');
    // Pieces 1-6 of the returned item values, trimmed.
    auto item = [&](int n) { return rt::Trim(GetPiece(items, rs, n)); };
    const std::string sex = item(1), age = item(2), dob = item(3), chart = item(4), ssn = item(5), ward = item(6);
    // When gbPIMS53 is set and the access check refuses, nothing is added.
    if (gbPIMS53 && !CheckPatientAccess(ien, name, dob, age, chart, sex, ssn, ward, kGroupPatientPurpose)) return;

    // Both lists get the same columns 0-5, with the IEN in sub-item 5, so GroupRowOfPatient can
    // match a patient across them.
    auto addRow = [&](zor::ListView &list) -> zor::ListItem & {
        zor::ListItem &row = list.ListItems().Add(-1, "", name);
        row.SetSubItem(1, sex);
        row.SetSubItem(2, age);
        row.SetSubItem(3, dob);
        row.SetSubItem(4, chart);
        row.SetSubItem(5, ien);
        list.ClearSelection();
        row.SetSelected(true);
        return row;
    };
    addRow(lvPatients);
    zor::ListItem &entry = addRow(lvPatEntry);
    // The entry row starts with the group POVs, group notes and full activity time.
    // ApplyActivityTimeChange later compares column 9 with msActivityTime.
    entry.SetSubItem(6, msGroupPOVs);
    entry.SetSubItem(7, TextBoxToText(txtSOAP));
    entry.SetSubItem(9, msActivityTime);
    cmdDeletePts.SetEnabled(true);
    FocusGroupControl(cmdAddPts);
}

void frmGroupEncounter::RemoveGroupPatient() {
    zor::ListItem *row = lvPatients.SelectedItem();
    if (!row) return;
    const std::string ien = row->SubItem(5);
    const int index = row->Index();
    lvPatients.ListItems().Remove(index);
    // If no entry row matched, the patients row's index serves as the reselection point.
    int entryIndex = index;
    if (zor::ListItem *entry = GroupRowOfPatient(lvPatEntry, ien)) {
        entryIndex = entry->Index();
        lvPatEntry.ListItems().Remove(entryIndex);
    }
    // With the last patient gone, delete is disabled and there is nothing to reselect.
    if (lvPatients.ListItems().Count() == 0) {
        cmdDeletePts.SetEnabled(false);
        return;
    }
    KeepGroupRowSelected(lvPatients, index);
    KeepGroupRowSelected(lvPatEntry, entryIndex);
}

// ---- the patient row open for entry -------------------------------------------------

void frmGroupEncounter::SelectOpenEntryRow() {
    auto &rows = lvPatEntry.ListItems();
    // Does nothing when mnEntryRow is outside 1..Count, for example 0.
    if (mnEntryRow < 1 || mnEntryRow > rows.Count()) return;
    lvPatEntry.ClearSelection();
    rows.Item(mnEntryRow).SetSelected(true);
    rows.Item(mnEntryRow).EnsureVisible();
}

void frmGroupEncounter::OnOpenEntryRow() {
    if (CheckEntryPending()) {
        SelectOpenEntryRow();
        FocusGroupControl(cmdOK);
        return;
    }
    OpenEntryRow();
}

// A click on another row never moves the selection away from an open row.
void frmGroupEncounter::OnEntryRowClick() {
    // mbBusy is set further down by an earlier refused click. The click that follows only
    // reselects the open row and clears the flag, so the selection never moves away from the open
    // row.
    if (mbBusy) {
        SelectOpenEntryRow();
        mbBusy = false;
        return;
    }
    if (!CheckEntryPending()) return;
    // The message box took the press: the list's next ItemClick (the
    // press's own, or the first of a double click) only keeps the open row.
    mbBusy = true;
    SelectOpenEntryRow();
    FocusGroupControl(cmdOK);
}

void frmGroupEncounter::OnPatientEntryOK() {
    // Invalid minutes leave the row open and the fields unsaved.
    if (!ValidateTimeInGroup()) return;
    if (mnEntryRow >= 1 && mnEntryRow <= lvPatEntry.ListItems().Count()) {
        zor::ListItem &row = lvPatEntry.ListItems().Item(mnEntryRow);
        msEntryPOVs = ListItemsToText(lvPatAxis1);
        row.SetSubItem(6, msEntryPOVs);
        row.SetSubItem(7, TextBoxToText(txtPatSoap));
        row.SetSubItem(8, TextBoxToText(txtComment));
        row.SetSubItem(9, txtTimeInGroup.Text());
    }
    // Hiding OK and Cancel closes the entry, so CheckEntryPending stops blocking.
    ClearPatientEntry();
    ShowEntryButtons(false);
    EnablePatientEntry(false);
}

void frmGroupEncounter::OnPatientEntryCancel() {
    // Cancel empties the fields and leaves the row's columns as they were.
    ClearPatientEntry();
    FocusGroupControl(lvPatEntry);
    ShowEntryButtons(false);
    EnablePatientEntry(false);
}

} // namespace zorvane
