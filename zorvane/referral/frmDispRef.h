// The referral display: one referral of the current patient (mode 11) or
// the patient's face sheet (mode 12) as read-only Item/Data rows, and their
// printout. The opener sets gnRefDisplayMode and the data of the mode and
// shows the window modally; the rows are built once, when it loads.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/chart/facesheet.h"

namespace zorvane {

class frmDispRef : public zor::Form {
public:
    frmDispRef();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblTitle{*this, "lblTitle", "*** Confidential Patient Information ***"};
    zor::Frame frRefRecFrame1{*this, "frRefRecFrame1", " Referral Record "};
    zor::ListView lvReferralRec{frRefRecFrame1, "lvReferralRec"};
    zor::CommandButton cmdPrint{*this, "cmdPrint", "&Print"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::CommonDialog cdlPrint{*this, "cdlPrint"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // Prints the list in its present order; false when it was not printed
    // (the user was told why).
    bool PrintDisplayList();

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void ShowReferralRows();
    void AddServiceCategoryRows();
    void AddHistoryRows();
    void AddDiagnosisRows();
    void AddProcedureRows();
    void PrintDisplayHeading();
    void SplitFaceSheetReply();
    void ShowFaceSheetRows();
    void cmdPrint_Click();
    // A referral's rows sorted by a column as whole sections: a section
    // (its header, its rows) moves as one and keeps its order, so that no
    // row comes apart from the caption it belongs under.
    void SortReferralRows(int column);
    // Each column as wide as its widest text, the designed width at least.
    void FitColumns();

    // A caption row, a blank row (Item " ", no Data), a continuation row.
    // Each row's Tag names the block it moves with in a sort: a row of its
    // own, or the section open while it was added.
    zor::ListItem &AddRow(const std::string &item);
    void Row(const std::string &item, const std::string &data);
    void Blank();
    void Continuation(const std::string &data);
    void BeginSection(const std::string &caption);
    void EndSection();

    int16_t mode_ = 0;
    FaceSheetSections sections_;
    int block_ = 0;
    bool inSection_ = false;
};

// Shows frmDispRef modally in gnRefDisplayMode.
void ShowDispRef();

} // namespace zorvane
