// "Behavioral Health Suicide Data Add/Edit": one entry of "KELVO SUICIDE
// FORMS", a self-destructive act of a patient, added or edited. The top of
// the window holds the act's plain fields; four pages hold the methods (with
// the drugs of an overdose), the substances involved, the contributing
// factors and a narrative. One record set stays open from the load to the
// unload and files the whole form in one update, followed by the removals.
//
// The routines live in three files: frmSuicide.cpp (layout and loading),
// frmSuicide_entry.cpp (what each control does while the user enters) and
// frmSuicide_save.cpp (the checks, the save and the closing).
#pragma once

#include "zorvane/behavioral/noderemoval.h"
#include "zorvane/common/unsettled.h"

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

// The text dialog of an "OTHER" drug or substance (frmDrugText, built with
// the suicide list). The form hands it the window caption, the frame and
// label captions, the entry's name (sCode) and the text so far (sText); it
// answers the text typed, or kDrugTextCancel.
struct DrugTextRequest {
    std::string caption;
    std::string frameCaption;
    std::string labelCaption;
    std::string sCode;
    std::string sText;
};
inline const std::string kDrugTextCancel = "\x1e"
                                           "Cancel"
                                           "\x1e";
// Unset, no dialog opens and the text stays as it was (as after Cancel).
std::function<std::string(const DrugTextRequest &)> &SuicideDrugTextOpener();

// The provider a new form starts with, set by an opener (the visit save)
// just before it calls PatientOpeners().Suicide; the next form takes and
// clears it. Empty: the signed-on user.
struct SuicideFormPresets {
    std::string sCfrmPrimaryProvider;
    std::string sCfrmPrimaryProvider_IEN;
};
SuicideFormPresets &SuicidePresets();

class frmSuicide : public zor::Form {
public:
    frmSuicide();
    ~frmSuicide() override;

    static constexpr const char *kSuicideFile = "KELVO SUICIDE FORMS";
    enum Page { kPageMethod, kPageSubstance, kPageFactors, kPageNarrative, kPageCount };
    // Columns of the two entry lists by sub-item ("ArrayIndex" is the row text).
    enum RowColumn { kColIENS = 1, kColName = 2, kColAction = 3, kColPointer = 4, kColText = 5 };

    // ---- banner ----------------------------------------------------------------------
    zor::Label lblTitle{*this, "lblTitle", "Suicide Documentation"};
    zor::Label lblFacility{*this, "lblFacility"};
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};

    // Prompts; 7 "Date of Act" names the date in the messages.
    zor::ControlArray<zor::Label> lblPrompt{"lblPrompt"};

    // ---- case, provider, date and place ----------------------------------------------
    zor::TextBox txtCaseNbr{*this, "txtCaseNbr"};
    zor::Label lblPrimaryProvider{*this, "lblPrimaryProvider"};
    zor::CommandButton cmdPrimaryProvider{*this, "cmdPrimaryProvider", "..."};
    zor::DatePicker dtpDate{*this, "dtpDate"};
    zor::TextBox txtDate{*this, "txtDate"};
    zor::Label lblCommunityOfAct{*this, "lblCommunityOfAct"};
    zor::CommandButton cmdCommunityOfAct{*this, "cmdCommunityOfAct", "..."};

    zor::Frame Frame1{*this, "Frame1", " Patient "};
    zor::ComboBox cboRelationship{Frame1, "cboRelationship", zor::vbComboDropdownList};
    zor::ComboBox cmbEmployed{Frame1, "cmbEmployed", zor::vbComboDropdown};
    zor::ComboBox cboEducation{Frame1, "cboEducation", zor::vbComboDropdownList};
    zor::TextBox txtEducation{Frame1, "txtEducation"};

    zor::Frame Frame3{*this, "Frame3", " Act "};
    zor::ComboBox cboAct{Frame3, "cboAct", zor::vbComboDropdownList};
    zor::ComboBox cboActLocation{Frame3, "cboActLocation", zor::vbComboDropdownList};
    zor::TextBox txtActLocation{Frame3, "txtActLocation"};
    zor::ComboBox cboPreviousAttempts{Frame3, "cboPreviousAttempts", zor::vbComboDropdownList};
    zor::ComboBox cbolLethality{Frame3, "cbolLethality", zor::vbComboDropdownList};

    zor::Label lblDisposition{*this, "lblDisposition"};
    zor::CommandButton cmdDisposition{*this, "cmdDisposition", "..."};
    zor::TextBox txtDisposition{*this, "txtDisposition"};

    zor::TabControl SSTab1{*this, "SSTab1", kPageCount};

    // ---- page 0 "Method" ---------------------------------------------------------------
    zor::ControlArray<zor::CheckBox> chkMethod{"chkMethod"};
    zor::TextBox txtMethodOther{SSTab1.Page(kPageMethod), "txtMethodOther"};
    zor::Frame frOverdoseUsing{SSTab1.Page(kPageMethod), "frOverdoseUsing", "Overdosed Using "};
    zor::ListView lvMethodOverdosed{frOverdoseUsing, "lvMethodOverdosed"};
    zor::CommandButton cmdMethodAdd{frOverdoseUsing, "cmdMethodAdd", "Add"};
    zor::CommandButton cmdMethodEdit{frOverdoseUsing, "cmdMethodEdit", "Edit"};
    zor::CommandButton cmdMethodDelete{frOverdoseUsing, "cmdMethodDelete", "Delete"};

    // ---- page 1 "Substance Use" --------------------------------------------------------
    zor::Label lblSubstances{SSTab1.Page(kPageSubstance), "lblSubstances",
                             "Substance(s)  involved  in this incident:"};
    zor::ControlArray<zor::CheckBox> chkSubstance{"chkSubstance"};
    zor::Frame frDrugs{SSTab1.Page(kPageSubstance), "frDrugs", "Substance(s)  Involved "};
    zor::ListView lvDrugsAbused{frDrugs, "lvDrugsAbused"};
    zor::CommandButton cmdDrugsAdd{frDrugs, "cmdDrugsAdd", "Add"};
    zor::CommandButton cmdDrugsEdit{frDrugs, "cmdDrugsEdit", "Edit"};
    zor::CommandButton cmdDrugsDelete{frDrugs, "cmdDrugsDelete", "Delete"};

    // ---- page 2 "Contributing Factor(s)" -----------------------------------------------
    zor::ControlArray<zor::CheckBox> chkConFact{"chkConFact"};
    zor::TextBox txtConFactOther{SSTab1.Page(kPageFactors), "txtConFactOther"};

    // ---- page 3 " Narrative" -----------------------------------------------------------
    zor::TextBox txtDescription{SSTab1.Page(kPageNarrative), "txtDescription", true};

    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClose{*this, "cmdClose", "Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // ---- public members --------------------------------------------------------------
    std::string sCfrmPrimaryProvider;
    std::string sCfrmPrimaryProvider_IEN;

    // ---- state -----------------------------------------------------------------------
    std::shared_ptr<vantor::IMFile> oSuicideFile;
    // Empty while it could not be read for want of the server.
    std::string sFacilityCode;
    // The patient the form belongs to: the current one for a new form, the
    // entry's own for an edited one.
    std::string sPatientIEN;

    // Held values between loading and saving.
    std::string sLocalCaseNbr, sEmployed, sDateOfAct, sCommunity, sCommunityIEN;
    std::string sRelationship, sEducation, sAct, sPreviousAttempts, sActLocation, sLethality;
    std::string sHighestGrade, sDisposition, sDispositionIEN, sActLocOther, sMethodOther, sDescription;
    // The stored text of "Other (describe):", to tell a changed one.
    std::string sFactorOther;

    // Row lists of the two entry lists, counted from 1 (entry 0 unused):
    // IENS ("+" new) ^ pointer ^ ^ action (" ", "A", "E", "D") ^ free text.
    std::vector<std::string> aOverdoseRows, aSubstanceRows;
    int nOverdoseCount = 0, nSubstanceCount = 0;
    // Per method (1-9) and factor (1-13): state ("1" stored, "2" stored with
    // changed drugs, "" none) and the stored entry's IENS as "^"-piece 1.
    std::array<std::array<std::string, 2>, 10> aMethodState{};
    std::array<std::array<std::string, 2>, 14> aFactorState{};

    bool bLoading = false;
    bool bBusy = false;
    bool bModifierDown = false;
    std::vector<bool> aTabStops;

    // True when the date of act is acceptable; sDateOfAct then holds its
    // internal date.
    bool ValidateSuicideForm();
    // The checks and the filing; true when the form was filed (the window
    // is then unloaded when `unloadAfter`).
    bool SaveSuicideForm(bool unloadAfter);
    // "CASE NBR": facility code, date of act as mmddyyyy, patient padded to
    // ten digits.
    std::string CaseNumber(const std::string &internalDate) const;

    void EnableOverdoseList(bool on);
    void EnableSubstanceList(bool on);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;
    void Form_Unload(int &Cancel) override;
    void Form_KeyDown(int &KeyCode, int Shift) override;

private:
    // One of the two entry lists and what differs between them.
    struct EntryList {
        zor::ListView &list;
        std::vector<std::string> &rows;
        int &count;
        zor::CommandButton &edit;
        const char *file, *item, *caption, *frame, *label;
        bool overdose;
    };
    EntryList Overdoses();
    EntryList Substances();

    void LayOut();
    void LayOutPages();
    void ConnectEvents();
    bool OpenSuicideFile();
    bool TakeEntryPatient();
    bool ReadFacilityCode();
    std::string FieldDef(const char *alias) const;
    void LoadSuicideFields();
    void LoadSuicideMultiples();
    void LoadRows(EntryList l, const char *alias, const char *textAlias);
    void SetListColumns(zor::ListView &list, const char *pointerCaption);

    // Entry.
    void Method_Click(int index);
    void Substance_Click(int index);
    void ConFact_Click(int index);
    void ActLocation_Click();
    void Education_Click();
    void ChooseDisposition();
    void OpenIfOther(zor::TextBox &box, const std::string &name);
    void AddRows(EntryList l);
    void EditRowText(EntryList l);
    void DeleteRow(EntryList l);
    void RowClicked(EntryList l);
    std::string AskDrugText(const EntryList &l, const std::string &name, const std::string &text);
    void PageChanged();
    void LeavePageControl(bool followModifier);

    // Save.
    static void DefineSuicideFields(vantor::IMFile &file);
    bool FileSuicideForm(bool unloadAfter);
    // A stored entry to remove before the form is filed.
    using Removal = NodeRemoval;
    std::vector<Removal> PendingRemovals();
    // The removals in turn; the first that does not stand stops them
    // (`lead` receives why).
    Landing FileRemovals(std::string &lead);
    Landing RemoveNode(const Removal &removal, std::string &lead);
    // The message of a save that did not finish: `lead`, the removals
    // filed in this showing, those still to file, and the form.
    void TellUnfinished(const std::string &lead);
    // The form's part: the new form, or the changes to a stored one.
    std::string FormPart() const;
    bool FormFiled(const std::string &recordIEN, bool unloadAfter);
    void RefreshChartLists(const std::string &recordIEN);
    void ShowSaveError(const std::string &what);

    bool bClosedAtLoad = false;

    // The entries of each multiple when the form was read, and those the
    // window removed since: what a lost filing's read-back holds new ones
    // against.
    std::map<std::string, std::set<std::string>> aKnownEntries;
    std::map<std::string, std::set<std::string>> aRemovedEntries;
    // Filings whose reply was lost and which could not be read back yet
    // (the window keeps its entries, controls locked, until they are
    // settled); the form's entry when a later Save found it filed; the
    // removals filed in this showing.
    UnsettledFilings unsettled_;
    std::optional<std::string> foundForm_;
    std::vector<std::string> removedParts_;
};

// Shows a fresh window modally, taking the presets.
void ShowSuicide();
// Sets the patient window's Suicide opener and the start-up window's
// SuicideEntry (the list of every patient's forms).
void ConnectSuicide();

} // namespace zorvane
