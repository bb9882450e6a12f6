// "Administrative Entry Add/Edit": one behavioral-health entry without a
// patient (program, date, primary provider, activity, time, number served,
// primary problem with its narrative, comment). Opened by frmAdm with
// gbEditMode; in edit mode the list's rows stand below, and a double click
// loads another entry. Its save reloads frmAdm's first page.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include "vantor/imfile.h"
#include "zorvane/behavioral/bhfiling.h"

#include <memory>
#include <string>
#include <vector>

namespace zorvane {

class frmAdmin : public zor::Form {
public:
    frmAdmin();

    zor::Label lblTitle{*this, "lblTitle", "Administrative Entry"};
    zor::Label lblFacility{*this, "lblFacility"};
    zor::Label lblProgram{*this, "lblProgram", "Program"};
    zor::ComboBox cmbProgram{*this, "cmbProgram", zor::vbComboDropdownList};
    zor::Label lblEncounterDate{*this, "lblEncounterDate", "Encounter Date"};
    zor::DatePicker dtpDate{*this, "dtpDate"};
    zor::TextBox txtDate{*this, "txtDate"};
    zor::Label lblPrimaryProv{*this, "lblPrimaryProv", "Primary Provider"};
    zor::Label lblPrimaryProvider{*this, "lblPrimaryProvider"};
    zor::CommandButton cmdPrimaryProvider{*this, "cmdPrimaryProvider", "..."};
    zor::Label lblActivty{*this, "lblActivty", "Activity Code"};
    zor::Label lblActivity{*this, "lblActivity"};
    zor::CommandButton cmdActivity{*this, "cmdActivity", "..."};
    zor::Label lblTime{*this, "lblTime", "Activity Time"};
    zor::TextBox txtTime{*this, "txtTime"};
    zor::Label lblNbrServed{*this, "lblNbrServed", "Number Served"};
    zor::TextBox txtNbrServed{*this, "txtNbrServed"};
    zor::Label lblPrimaryPov{*this, "lblPrimaryPov", "Primary Problem (POV)"};
    zor::Label lblPrimaryProblem{*this, "lblPrimaryProblem"};
    zor::CommandButton cmdPrimaryProblem{*this, "cmdPrimaryProblem", "..."};
    zor::Label lblProvNarr{*this, "lblProvNarr", "Provider Narrative"};
    zor::TextBox txtProvNarr{*this, "txtProvNarr"};
    zor::Label lblComment{*this, "lblComment", "Comment"};
    zor::TextBox txtComment{*this, "txtComment", true};
    zor::Frame frAdmin{*this, "frAdmin", "Administrative Entries"};
    zor::ListView lvAdmin{frAdmin, "lvAdmin"};
    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClose{*this, "cmdClose", "Close"};

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;
    void Form_Unload(int &Cancel) override;

private:
    void SetAdminDefaults();
    // The entry's record set opened (for adding, or editing); `quiet`: a
    // failure is not shown (the save tells it).
    bool OpenAdminRecord(bool quiet = false);
    void ShowAdminValues();
    void LoadAdminEntry();
    void ReadAdminListRow();
    bool ValidateAdminEntry();
    void PlaceChooserButton(zor::Label &label, zor::CommandButton &button, int designWidth);
    void ReadSiteParameters();
    // The save: the checks, the record, provider, POV, the link, the list.
    bool Save(bool unloadAfter);
    bool SaveAdminRecord();
    Landing SaveAdminPOV();
    // After a save that stopped part way: what of the entry is saved, what
    // is not, and what may be; and its message (why: gsLastError).
    SaveParts UnfinishedFiling();
    void TellUnfinishedAdminSave();
    void CommentToLineEntries(vantor::IMFile &file, int16_t &counter);

    std::shared_ptr<vantor::IMFile> moAdminFile;
    std::vector<bool> maTabStops;
    int mnListRow = 0;
    std::string msRecordIEN;
    std::string msProgram;
    std::string msEncounterDate;
    // The time of day of an edited entry's stored date ("" for none): the
    // window shows the date alone, and an edit keeps the time.
    std::string msEncounterTime;
    std::string msPrimaryProvider, msPrimaryProviderIEN;
    std::string msActivityText, msActivityIEN;
    std::string msActivityTime;
    std::string msPOVText, msPOVIEN;
    std::string msProviderNarrative;
    std::string msComment;
    std::string msCommunityIEN, msLocationIEN;
    std::string msNbrServed; // as read from the entry
    std::string msProviderFieldDef, msProgramFieldDef;
    std::string msSavedProvider, msSavedPOVIEN, msSavedNarrative;
    // What the tries of this save filed: an added entry (edited by the next
    // try), the entry, the provider, the purpose of visit, the link.
    bool mbRecordFiled = false, mbRecordSaved = false, mbProviderSaved = false, mbPOVSaved = false;
    bool mbLinked = false;
    // The narrative text the server holds, found or filed by a try (none
    // yet: empty).
    std::string msNarrativeOnServer;
    // Filings whose reply was lost and which could not be read back: the
    // next Save settles them before it files anything.
    UnsettledFilings muUnsettled;
    bool mbFirstActivate = true;
    int mnActivityLabelWidth = 0, mnProblemLabelWidth = 0;
};

} // namespace zorvane
