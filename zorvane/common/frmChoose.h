// The generic chooser: lets the user pick an entry of a server file.
//
// An opener sets gnChooserKind (0: configured by the members below; else one
// of the built-in kinds 2, 23, 24, 25, 27, 28, 29, 33, 35), sets the members,
// shows the dialog modally and reads the results once it has closed:
//
//     gnChooserKind = 0;
//     auto &dlg = zor::DefaultForm<frmChoose>();
//     dlg.sFile = "CLINIC STOP";
//     dlg.sXref = "B:30,C";
//     dlg.sItem = "Clinic";
//     dlg.sColumns = "NAME,.01,30|CODE,1,10|IEN,IEN,0^CODE,1,10|NAME,.01,30|IEN,IEN,0";
//     dlg.sValue = "?";                       // "?" lists at once
//     dlg.Show(zor::vbModal);
//     if (gbDialogOK) ... dlg.sValue, dlg.sIEN ...
//
// Lists with one entry per cross-reference (sItem, sPrompt, sColumns,
// nIENColumn, nValColumn, sRetItems, sTargetColumns) take the entry of the
// cross-reference in use, or their first entry when that one is empty.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "vantor/imfile.h"
#include "zorvane/common/globals.h"

#include <memory>
#include <string>
#include <vector>

namespace zorvane {

class frmChoose : public zor::Form {
public:
    frmChoose();
    ~frmChoose() override;

    zor::Frame frPatients{*this, "frPatients"};
    zor::Label lblEntry{frPatients, "lblEntry"};
    zor::TextBox txtEntry{frPatients, "txtEntry"};
    zor::CommandButton cmdDisplay{frPatients, "cmdDisplay", "&Display"};
    zor::ListView lvItems{frPatients, "lvItems"};
    zor::CommandButton cmdMore{frPatients, "cmdMore", "&More"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdClear{*this, "cmdClear", "&Clear"};
    zor::CommandButton cmdExit{*this, "cmdExit", "Ca&ncel"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // ---- configuration (reset when the dialog unloads) ----
    std::string sFile;   // server file ("CLINIC STOP")
    std::string sXref;   // cross-references, ","-list of NAME[:match length]
    std::string sItem;   // noun of the entries, ","-list
    std::string sPrompt; // label text after "Enter "; empty: the noun; ","-list
    std::string sStart;  // range searched when the search text is empty
    std::string sFinish;
    std::string sMax;             // page size; empty: 50
    std::string sScreen;          // screen the server applies
    std::string sColumns;         // columns per cross-reference, "^"-list
    std::string nIENColumn = "0"; // column of the IEN (0, 1 and 2: the second), ","-list
    std::string nValColumn = "0"; // column of the value (0: the first), ","-list
    std::string sRetItems;        // sub-item numbers handed back in sItemValues, "^"-list
    VBool bParmsUsed = kFalse;    // set by the dialog: configured by members
    int16_t nXrefIndex = 0;       // set by the dialog: cross-reference in use (from 1)
    VBool bMultiSelect = kFalse;
    zor::ListView *lvTarget = nullptr; // receives the chosen rows in multi-select use
    int16_t nMRU = 0;                  // length of the recent-items list; 0: none
    std::string sMRULocation;          // name of the recent-items list; empty: "ALL"
    bool bPatientCentric = false;      // the list belongs to the patient, not the user

    // ---- in and out (kept after unload) ----
    std::string sValue;         // in: initial entry text; out: the chosen value
    std::string sIEN;           // out: the chosen IEN
    std::string sItemValues;    // out: values picked by sRetItems, joined by character 30
    std::string sTargetColumns; // how a chosen row is built in lvTarget, "^"-list
    int16_t nCheckColumn = 0;   // lvTarget column checked for duplicates; 0: none
    VBool bClear = kFalse;      // out: the user pressed Clear

    // The buttons' actions.
    void Display();
    void More();
    void OK();
    void Cancel();
    void Clear();

    // Whether the list shows the recent items.
    bool InRecentItemsMode() const { return mruMode_; }
    // The recent list as the dialog holds it (lines by CR LF, newest first).
    const std::string &RecentList() const { return mruList_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &cancel) override;

private:
    struct Column {
        std::string caption, spec; // as given, "-P" included
        double width = 0;
        int alignment = zor::lvwColumnLeft;
        bool date = false;
    };
    struct HeaderCopy {
        std::string text;
        int width = 0, alignment = 0;
    };

    bool PropertyMode() const { return bParmsUsed != 0; }
    bool BuiltInKind() const;
    void SetUpKind();
    void DeriveSettings(int n);
    void DrawHeaders();
    void Search();
    int PageFill();
    int FillKind();
    int AppendRows(bool partial, const std::string &filterField, const std::string &text);
    int AppendNameRows();
    void AfterSearch();
    std::string RowValue(const zor::ListItem &row) const;
    std::string RowIEN(const zor::ListItem &row) const;
    static std::string RowColumn(const zor::ListItem &row, int column);
    bool IsDuplicate(const zor::ListItem &row) const;
    void AddTargetRow(const zor::ListItem &row);
    void ReadDrugDetails();
    void CloseRecordSet();

    // Recent items.
    std::string MRUOwner() const;
    std::string MRUListName() const;
    void RegisterMRUFields();
    bool ReadMRU();
    void EnterMRUMode();
    void LeaveMRUMode();
    void RestoreHeaders();
    bool LookUpAgain();
    void AddToMRU(const std::string &value);
    void WriteMRU();

    std::shared_ptr<vantor::IMFile> file_;
    std::shared_ptr<vantor::IMFile> mruFile_;
    int xrefCount_ = 1;
    int headersXref_ = 0; // cross-reference whose headers are shown (0: none)
    int widthUnit_ = 120;
    bool busy_ = false;
    bool searched_ = false;
    bool mruMode_ = false;
    bool lookingUpAgain_ = false;
    std::string mruList_;
    std::vector<HeaderCopy> savedHeaders_;
    std::string searchText_;

    // Settings of the cross-reference in use.
    std::string xrefName_;
    int matchLength_ = 0;
    std::string item_, prompt_, columnSpec_, retItems_, targetColumns_;
    int ienColumn_ = 0, valColumn_ = 0;
    std::vector<Column> columns_;
    // How the last page was read, for More.
    bool lastPartial_ = false;
    std::string lastFilter_, lastText_;
};

} // namespace zorvane
