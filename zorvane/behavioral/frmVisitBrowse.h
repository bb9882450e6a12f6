// "Display/Print": the one window that shows and prints every
// behavioral-health report the server writes (encounter forms, record
// displays, suicide forms, treatment plans and three site reports). The
// opener sets the report kind and its record (VisitBrowseRequest) and shows
// the window modally; Display asks the server for the text, one list row
// per line, and Print prints that list, one print job per copy or visit.
//
// The window object lives for the run: sReportType carries the encounter
// option last used into the next showing.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <string>

namespace zor {
class ListItem;
}

namespace zorvane {

class frmVisitBrowse : public zor::Form {
public:
    frmVisitBrowse();

    // What the opener sets (copied from VisitBrowseRequest() when shown).
    std::string gsReportRequested;
    std::string gsKey;
    // The encounter option, one letter of "FSBET"; after a treatment-plan
    // display one of "TRB"; empty until chosen.
    std::string sReportType;
    bool bPrintFooter = false;
    std::string sPatName, sPatChartNo, sPatDOB, sPatSSN, sReportDate, sReportTime;

    // Prints lvReportOutput (also the Print button's Click).
    void cmdPrintReport_click();
    // The heading of the page being printed.
    void PrintReportHeading();

    zor::CommandButton cmdGenerateReport{*this, "cmdGenerateReport", "Display"};
    zor::CommandButton cmdPrintReport{*this, "cmdPrintReport", "Print"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};
    zor::CommonDialog cdlPrint{*this, "cdlPrint"};

    zor::Frame frmEncounter{*this, "frmEncounter", "Encounter Form"};
    zor::ControlArray<zor::OptionButton> optEF{"optEF"};
    zor::ControlArray<zor::Label> lblEF{"lblEF"};

    zor::Frame frTPPrint{*this, "frTPPrint", "Treatment Plan"};
    zor::ControlArray<zor::OptionButton> rbOpt{"rbOpt"};

    zor::Frame frmStd01{*this, "frmStd01"};
    zor::Label lblStd01Prompt{frmStd01, "lblStd01Prompt", "Community"};
    zor::Label lblStd01{frmStd01, "lblStd01"};
    zor::CommandButton cmdStd01{frmStd01, "cmdStd01", "..."};
    zor::Label lblStd01From{frmStd01, "lblStd01From", "Date Range (from)"};
    zor::DatePicker DTPickerStd01_From{frmStd01, "DTPickerStd01_From"};
    zor::Label lblStd01To{frmStd01, "lblStd01To", "(to)"};
    zor::DatePicker DTPickerStd01_To{frmStd01, "DTPickerStd01_To"};

    zor::Frame frmTPReview{*this, "frmTPReview", " Treatment Plans Needing Reviewing "};
    zor::ControlArray<zor::OptionButton> optTPR_OP{"optTPR_OP"};
    zor::Label lblTPR_ProviderPrompt{frmTPReview, "lblTPR_ProviderPrompt", "Provider"};
    zor::Label lblTPR_Provider{frmTPReview, "lblTPR_Provider"};
    zor::CommandButton cmdTPR_Provider{frmTPReview, "cmdTPR_Provider", "..."};
    zor::Label lblTPR_From{frmTPReview, "lblTPR_From", "Date Range (from)"};
    zor::DatePicker DTPickerTPR_From{frmTPReview, "DTPickerTPR_From"};
    zor::Label lblTPR_To{frmTPReview, "lblTPR_To", "(to)"};
    zor::DatePicker DTPickerTPR_To{frmTPReview, "DTPickerTPR_To"};

    zor::Frame frmBrowseVisits{*this, "frmBrowseVisits", "Browse Visits Selection "};
    zor::ControlArray<zor::OptionButton> optBV{"optBV"};
    zor::ComboBox cboProgram{frmBrowseVisits, "cboProgram", zor::vbComboDropdownList};
    zor::TextBox edtNbrLastVisits{frmBrowseVisits, "edtNbrLastVisits"};
    zor::DatePicker dtpFromDate{frmBrowseVisits, "dtpFromDate"};
    zor::DatePicker dtpToDate{frmBrowseVisits, "dtpToDate"};
    zor::Label Label1{frmBrowseVisits, "Label1"};
    zor::Label Label2{frmBrowseVisits, "Label2", "(to)"};

    zor::ListView lvReportOutput{*this, "lvReportOutput"};

    // Private state, public for the tests.
    std::string sReply;
    std::string sChoiceText, sChoiceIEN;
    std::string sProviderScope = "O";

    // The request and parameter that Display sends for the current kind and
    // choices ("" for the encounter kinds, which send one per copy).
    std::string ReportProcedure() const;
    std::string ReportParameter() const;
    // The report in a user's words ("the encounter form").
    std::string ReportName() const;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;

private:
    void cmdGenerateReport_Click();
    void cmdStd01_Click();
    void cmdTPR_Provider_Click();
    void optTPR_OP_Click(int index);
    void optBV_Click(int index);
    void SetListPlace(int top, int height);
    void ShowButtons(bool displayShown);
    void CloseBelowPrint();
    bool CheckSelections();
    void RunEncounterFormReport();
    void FetchEncounterCopies(const std::string &visit, const std::string &letter, bool mark);
    void FetchEncounterForm(const std::string &visit, const std::string &letter);
    void ShowReply();
    zor::ListItem &AddLine(const std::string &text);
    void MarkFormBreak();
    void SetPrintPosition(double x, double y);
    void PrintFooter(int row, double h);

    zor::ListItem *oLastLine = nullptr;
    bool bNotRead = false; // an encounter form could not be read for want of the server
};

// Shows the window for what the opener put in VisitBrowseRequest() (the
// chart's VisitBrowse opener).
void ShowVisitBrowse();
// Sets the openers that show the window.
void ConnectVisitBrowse();

} // namespace zorvane
