// The provisional diagnoses (gnDxListMode 7) or procedures (8) of the
// referral being entered: the server's code list searched page by page,
// codes chosen with a narrative, and Save writing the chosen list into the
// current referral's arrays.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/referral/twolists.h"

#include <cstdint>
#include <string>

namespace zorvane {

class frmListDX : public zor::Form {
public:
    frmListDX();

    zor::Frame frDX{*this, "frDX", " Diagnoses "};
    zor::Label lblDx{frDX, "lblDx", "Enter Diagnosis:"};
    zor::TextBox txtDx{frDX, "txtDx"};
    zor::CommandButton cmdDisplay{frDX, "cmdDisplay", "&Display"};
    zor::ListView lvDxs{frDX, "lvDxs"};
    zor::Frame frChosenDxs{*this, "frChosenDxs", " Chosen Diagnoses "};
    zor::ListView lvChosenDxs{frChosenDxs, "lvChosenDxs"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&Save"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    std::string sMoreFrom;
    std::string sListReply;
    int32_t nHitIndex = -1;

    // False when the server could not be reached (said; the list stays).
    bool GetList();
    void GetData();
    void LoadData();
    void AddData(const std::string &code, const std::string &description, const std::string &ien);
    void AddToLV(const std::string &code, const std::string &description, const std::string &ien);

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    bool diagnoses() const;
    void Display();
    void MoveRow(int from, TwoLists::Via via);
    void Save();
    TwoLists lists_;
};

} // namespace zorvane
