// "Group Encounter": one meeting of a behavioral-health group, who led it,
// when and where, its topics and note, and for every attending patient the
// purposes of visit, a note, a comment and the minutes in the group. The
// group list opens it to add a group ("A"), to look at a saved one ("R")
// or to start a new one copied from a saved one ("DUP").
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/behavioral/bhfiling.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

// The mode the group list sets before it shows the window, and empties
// afterwards: "A" add, "R" view only, "DUP" a copy of a saved group.
extern std::string gsGroupEntryMode;

class frmGroupEncounter : public zor::Form {
public:
    frmGroupEncounter();

    static constexpr const char *kGroupFile = "KELVO GROUP";
    static constexpr const char *kVisitFile = "KELVO RECORD";
    static constexpr const char *kProviderFile = "KELVO RECORD PROVIDERS";

    // The "KELVO GROUP" entry to view or copy; empty when adding.
    std::string sGroupIEN;

    // ---- header --------------------------------------------------------------------
    zor::Label lblTitle{*this, "lblTitle", "Group Encounter Documentation"};
    zor::Label lblFacility{*this, "lblFacility"};
    zor::Label lblPrimaryProviderCaption{*this, "lblPrimaryProviderCaption", "Primary Provider"};
    zor::Label lblPrimaryProvider{*this, "lblPrimaryProvider"};
    zor::CommandButton cmdPrimaryProvider{*this, "cmdPrimaryProvider", "..."};
    zor::Label lblEncounterDate{*this, "lblEncounterDate", "Encounter Date"};
    zor::DatePicker dtpEncounterDate{*this, "dtpEncounterDate"};
    zor::TextBox txtEncounterDate{*this, "txtEncounterDate"};
    zor::Label lblArrivalTime{*this, "lblArrivalTime", "Arrival Time"};
    zor::TextBox txtArrivalTime{*this, "txtArrivalTime"};
    zor::Label lblProgram{*this, "lblProgram", "Program"};
    zor::ComboBox cmbProgram{*this, "cmbProgram", zor::vbComboDropdownList};
    zor::Label lblName{*this, "lblName", "Group Name"};
    zor::TextBox txtName{*this, "txtName"};
    zor::Label lblClinicCaption{*this, "lblClinicCaption", "Clinic"};
    zor::Label lblClinic{*this, "lblClinic"};
    zor::CommandButton cmdClinic{*this, "cmdClinic", "..."};
    zor::Label lblLocationCaption{*this, "lblLocationCaption", "Encounter Location"};
    zor::Label lblLocation{*this, "lblLocation"};
    zor::CommandButton cmdLocation{*this, "cmdLocation", "..."};
    zor::Label lblTypeofContactCaption{*this, "lblTypeofContactCaption", "Type of Contact"};
    zor::Label lblTypeofContact{*this, "lblTypeofContact"};
    zor::CommandButton cmdTypeOfContact{*this, "cmdTypeOfContact", "..."};
    zor::Label lblCommunityCaption{*this, "lblCommunityCaption", "Community of Service"};
    zor::Label lblCommunityOfService{*this, "lblCommunityOfService"};
    zor::CommandButton cmdCommunityOfService{*this, "cmdCommunityOfService", "..."};
    zor::Label lblActivityCaption{*this, "lblActivityCaption", "Activity"};
    zor::Label lblActivity{*this, "lblActivity"};
    zor::CommandButton cmdActivity{*this, "cmdActivity", "..."};
    zor::Label lblActivityTime{*this, "lblActivityTime", "Activity Time"};
    zor::TextBox txtActivityTime{*this, "txtActivityTime"};
    zor::Label lblNbrServed{*this, "lblNbrServed", "Number Served"};
    zor::TextBox txtNbrServed{*this, "txtNbrServed"};

    zor::TabControl SSTab1{*this, "SSTab1", 3};

    // Page 0 "Group Data".
    zor::Frame frSecondaryProviders{SSTab1.Page(0), "frSecondaryProviders", "Secondary Providers"};
    zor::ListView lvSecondaryProviders{frSecondaryProviders, "lvSecondaryProviders"};
    zor::CommandButton cmdAddSecondary{frSecondaryProviders, "cmdAddSecondary", "Add"};
    zor::CommandButton cmdDeleteSecondary{frSecondaryProviders, "cmdDeleteSecondary", "Delete"};
    zor::Frame frAxis1{SSTab1.Page(0), "frAxis1", " POV (Primary Group Topic)"};
    zor::ListView lvAxis1{frAxis1, "lvAxis1"};
    zor::CommandButton cmdAxis1Add{frAxis1, "cmdAxis1Add", "Add"};
    zor::CommandButton cmdAxis1Edit{frAxis1, "cmdAxis1Edit", "Edit"};
    zor::CommandButton cmdAxis1Delete{frAxis1, "cmdAxis1Delete", "Delete"};
    zor::Frame frSOAP{SSTab1.Page(0), "frSOAP", "S/O/A/P (Standard Group Note)"};
    zor::TextBox txtSOAP{frSOAP, "txtSOAP", true};
    zor::Frame frCpt{SSTab1.Page(0), "frCpt", "CPT Code(s)"};
    zor::ListView lvCpt{frCpt, "lvCpt"};
    zor::CommandButton cmdCptAdd{frCpt, "cmdCptAdd", "Add"};
    zor::CommandButton cmdCptDelete{frCpt, "cmdCptDelete", "Delete"};

    // Page 1 "Patients".
    zor::Frame frPatients{SSTab1.Page(1), "frPatients", "Patients"};
    zor::ListView lvPatients{frPatients, "lvPatients"};
    zor::CommandButton cmdAddPts{frPatients, "cmdAddPts", "Add"};
    zor::CommandButton cmdDeletePts{frPatients, "cmdDeletePts", "Delete"};

    // Page 2 "Patient Data".
    zor::Frame frPatEntry{SSTab1.Page(2), "frPatEntry", "Patients"};
    zor::ListView lvPatEntry{frPatEntry, "lvPatEntry"};
    zor::Frame frPatAxis1{SSTab1.Page(2), "frPatAxis1", "POV (DSM Diagnosis or Problem Code)"};
    zor::ListView lvPatAxis1{frPatAxis1, "lvPatAxis1"};
    zor::CommandButton cmdPatAxis1Add{frPatAxis1, "cmdPatAxis1Add", "Add"};
    zor::CommandButton cmdPatAxis1Edit{frPatAxis1, "cmdPatAxis1Edit", "Edit"};
    zor::CommandButton cmdPatAxis1Delete{frPatAxis1, "cmdPatAxis1Delete", "Delete"};
    zor::Frame frPatSoap{SSTab1.Page(2), "frPatSoap", "S/O/A/P"};
    zor::TextBox txtPatSoap{frPatSoap, "txtPatSoap", true};
    zor::Frame frComment{SSTab1.Page(2), "frComment", "Comment/Next Appt"};
    zor::TextBox txtComment{frComment, "txtComment", true};
    zor::Label lblTimeInGroup{SSTab1.Page(2), "lblTimeInGroup", "Time in Group"};
    zor::TextBox txtTimeInGroup{SSTab1.Page(2), "txtTimeInGroup"};
    zor::CommandButton cmdOK{SSTab1.Page(2), "cmdOK", "OK"};
    zor::CommandButton cmdCancel{SSTab1.Page(2), "cmdCancel", "Cancel"};

    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};

    // ---- record sets ---------------------------------------------------------------
    std::shared_ptr<vantor::IMFile> moGroupFile;
    std::shared_ptr<vantor::IMFile> moVisitFile;
    std::shared_ptr<vantor::IMFile> moProviderFile;

    // ---- state ---------------------------------------------------------------------
    std::vector<bool> maTabStops;
    bool mbFirstActivate = true;
    bool mbEntryPending = false;
    bool mbBusy = false;
    bool mbGridPrepared = false;
    bool mbHeaderChanged = false;
    std::string msVisitType;
    std::string msEncounterDate, msArrivalTime, msProgram;
    std::string msPrimaryProvider, msPrimaryProviderIEN;
    std::string msClinic, msClinicIEN;
    std::string msLocation, msLocationIEN;
    std::string msContactType, msContactTypeIEN;
    std::string msCommunity, msCommunityIEN;
    std::string msActivityText, msActivityIEN;
    std::string msActivityTime, msNbrServed;
    std::string msGroupSOAP, msGroupPOVs;
    std::vector<std::string> maSecondaryProviders{""}; // from 1
    int mnSecondaryCount = 0;
    std::vector<std::string> maCPTs{""}; // from 1
    int mnCPTCount = 0;
    int mnEntryRow = 0;
    std::string msEntryPOVs;
    std::string msProviderFieldDef;
    std::string msNoShowPOVIEN;
    std::string msGroupName; // "sGroupName" of the loaded group

    // ---- field maps ----------------------------------------------------------------
    // The group's aliases on moGroupFile (made, File set, not opened).
    void MapGroupFields(bool visits, bool patients, bool computed);
    // Sets moVisitFile up for adding visits, opens it and starts a record.
    // `quiet` (a save) shows nothing: why it could not open stays in
    // gsLastError, and the set is let go.
    void MapGroupVisitFields(bool quiet = false);

    // ---- the save: visits, the group record and its row in the list (frmGroupEncounter_save.cpp) ----
    // How far the filing of one patient's visit got; kept across tries, so
    // that a save that stopped part way is finished by the next one without
    // filing anything twice.
    struct GroupVisitFiling {
        std::string patientIEN, patientName;
        std::string visitIEN;        // "" until the visit is filed
        bool primaryFiled = false;   // the visit holds the primary provider
        int providersFiled = 0;      // secondary-provider entries done (array index)
        int povsFiled = 0;           // POV rows done
        int cptsFiled = 0;           // CPT entries done (array index)
        int povsToFile = 0;          // POV rows of the visit
        bool linked = false;         // the link procedure took the visit
    };
    std::vector<GroupVisitFiling> maVisitFilings;
    GroupVisitFiling *FilingOf(const std::string &patientIEN);
    // The entries each file holds from the tries of this save (by file name).
    std::map<std::string, std::set<std::string>> maFiledEntries;
    // The group record once filed (a later try files the rest without it).
    bool mbGroupFiled = false;
    std::string msFiledGroupIEN;
    // The narratives of purposes of visit the server holds, found or filed
    // by a try of this save.
    std::set<std::string> maNarrativesFiled;
    // Filings whose reply was lost and which could not be read back: the
    // next Save settles them before it files anything.
    UnsettledFilings muUnsettled;
    // Files the group record on moGroupFile (mapped, opened, AddNew done);
    // True when filed (and its row added to the group list), else `message`
    // holds the failure.
    bool SaveGroupRecord(std::string &message, const std::string &visitList);
    // The group just filed as the newest row of the group list below.
    void AddGroupToList();
    // The visit list of the filed visits, in the order of the patient rows.
    std::string FiledVisitList();
    // After a save that stopped part way: each patient's visit, what of it is
    // saved and what is not, and the group record.
    SaveParts UnfinishedFiling();
    // The message of a save that stopped part way: why (gsLastError), and
    // the parts.
    void TellUnfinishedGroupSave();

    // ---- the patient entry grid ------------------------------------------------------
    void LoadEntryRow();
    void EnablePatientEntry(bool enabled);
    void ShowEntryButtons(bool visible);
    void ClearPatientEntry();
    void ApplyGroupDataToPatients();
    void ChooseGroupPOVs(zor::ListView &list, const std::string &mruLocation, bool patientCentric);
    void EditPOVNarrative(zor::ListItem &row);

    // ---- editing, checks and save: their handlers ------------------------------------
    // Each runs when its control is used; the save answers whether it
    // completed (the window has then unloaded itself).
    bool SaveGroupEncounter();
    void OnHeaderChooser(zor::CommandButton &button);
    void OnListButton(zor::CommandButton &button);
    void OnTabClick(int previousTab);
    void OnPatientEntryOK();
    void OnPatientEntryCancel();

    // ---- checks before editing, paging and saving (frmGroupEncounter_checks.cpp) --------
    // Each shows its own message and brings the page and control forward.
    bool CheckEntryPending();       // True: a patient row is open for entry; OK or Cancel it first
    bool CheckEntryOpen();          // True: no patient row is open though the user went to its controls
    bool ValidateGroupHeader();     // True: header complete and valid; the accepted values are stored
    bool ValidateGroupTopic();      // True: at least one group POV and a standard group note
    bool ValidateGroupEntry();      // True: ValidateGroupHeader and then ValidateGroupTopic pass
    bool ValidatePatientList();     // True: at least one patient is listed
    bool ValidateTimeInGroup();     // True: the open row's time in group is a number not above the activity time
    bool ApplyActivityTimeChange(); // True: a changed activity time reached every row; False: a row exceeds it
    void ShowGroupPage(int page);   // changes the page without running the tab handlers
    void FocusGroupControl(zor::Control &control);

    // ---- editing: header, pages, lists, patients (frmGroupEncounter_edit.cpp) ----------
    void WireEditing();               // the editing events of the controls, set once
    void OnProgramClick();            // a new program brings the division's defaults for it
    bool HeaderStillValid();          // the header check again when the header changed
    void DeletePendingEntry(zor::ListView &list, std::vector<std::string> &entries);
    void AddGroupPatient();
    void RemoveGroupPatient();
    void SelectOpenEntryRow();
    void OnOpenEntryRow();            // double click or Enter in the patient grid
    void OnEntryRowClick();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_KeyDown(int &KeyCode, int Shift) override;
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;
    void Form_Unload(int &Cancel) override;

private:
    void SetUpLists();
    void InitGroupEntry();
    bool ReadNoShowPOV();
    bool ReadDefaultActivity();
    void ShowActivity();
    void LoadGroupRecord();
    void LoadGroupPatients(const std::string &groupIEN);
    void LoadVisitValues(const std::string &groupIEN);
    void ShowGroupValues();
    void LockForViewOnly();
    void OpenEntryRow();
    bool ViewOnly() const;
};

// Shows the window modally in the mode set in gsGroupEntryMode.
void ShowGroupEncounter(const std::string &groupIEN);

} // namespace zorvane
