// The coded problem window: the problem's diagnosis is found on the server
// by code or text ("ZOR GETDIAGNOSISLIST", in batches with a "..MORE" row)
// and chosen from the list.
#pragma once

#include "zorvane/clinical/problemwindow.h"

#include <memory>
#include <vector>

namespace zor {
class ListView;
class ListItem;
} // namespace zor

namespace zorvane {

class frmAddProb1 : public ProblemWindow {
public:
    frmAddProb1();
    ~frmAddProb1() override;

    zor::Frame frDiagnosis{*this, "frDiagnosis", " Diagnosis "};
    zor::Label lblDiagnosis{frDiagnosis, "lblDiagnosis", "Type Code or Diagnosis:"};
    zor::Label panDiagnosisCode{frDiagnosis, "panDiagnosisCode"};
    zor::TextBox txtDiagnosis{frDiagnosis, "txtDiagnosis"};
    zor::CommandButton cmdDisplay{frDiagnosis, "cmdDisplay", "&Display"};
    zor::ListView *lvDiagnosis = nullptr;

    // The search: its text, the records received (by number, from 1), how
    // many were counted so far, and the chosen one (none below 1).
    std::string sSearchText;
    std::vector<std::string> aDiagnoses;
    int nDxCount = 0;
    int nChosen = 0;

    // Whether the diagnoses were read (else said, the list kept).
    bool GetDxList();
    void GetDxs();
    void GetMoreDxs(zor::ListItem &moreRow);
    // The request of a new search or of the next batch.
    std::string DiagnosisRequest(bool next) const;

protected:
    void Form_Activate() override;
    std::string DiagnosisPiece(bool edit) const override;
    bool DiagnosisChosen() override;
    void LoadDiagnosis(bool edit) override;
    void ResetAfterAdd() override;

private:
    // Searches the text typed (said when it could not be read).
    void NewSearch();
    // The same, not said: false when the server could not be reached.
    bool Search();
    // What a search that could not be read did not read.
    std::string SearchUnread() const;
    // The row of the problem's own code, chosen as the window opens.
    void ChooseProblemCode();
    void ChooseRow(zor::ListItem &row);
    void Choose(int number);
    void ClearDiagnosis();
    void Clear();
    std::unique_ptr<zor::ListView> list_;
    bool searchedOnOpening_ = false;
    // The last search could not be read: Save searches again.
    bool searchUnread_ = false;
};

void ShowAddProb1();

} // namespace zorvane
