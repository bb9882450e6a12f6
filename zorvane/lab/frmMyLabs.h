// My labs: the results of the signed-on user's patients for a date range,
// grouped by patient, as the server lays them out as report lines; Refresh
// and Print as in the interim labs window.
#pragma once

#include "zorvane/lab/labrangewindow.h"

namespace zorvane {

class frmMyLabs : public LabRangeWindow {
public:
    frmMyLabs();

    zor::CommandButton &cmdMyLabsExit = exit_;
    zor::Frame &frMyLabsFrame1 = frame_;
    zor::Label &lblMyabsLabel1 = startLabel_;
    zor::DatePicker &DTPickerMyLabsStart = start_;
    zor::Label &lblMyLabsLabel2 = endLabel_;
    zor::DatePicker &DTPickerMyLabsEnd = end_;
    zor::CommandButton &cmdMyLabsRefresh = refresh_;
    zor::CommandButton &cmdMyLabsPrint = print_;
    zor::ListView &lvMyLabs = list_;

    void GetMyLabsData() { GetData(); }
    void PrintMyLabs() { PrintRows(); }
    void PrintMyLabsHeading();

protected:
    int DaysBack() const override { return 7; }
    std::string Request(const std::string &start, const std::string &end) override;
    std::string NoDataText() const override;
    std::string ListName() const override;
    std::string PrintKey() const override { return "ZORMNMLP"; }
    int FirstRowLine() const override { return 8; }
    void PrintPageHeading() override { PrintMyLabsHeading(); }
};

// Shows the window modally: the start-up window's "&My Labs".
void ShowMyLabs();

} // namespace zorvane
