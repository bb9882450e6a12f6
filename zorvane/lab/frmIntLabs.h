// Interim labs: the current patient's results for a date range, as the
// server lays them out as report lines, one line a row; Refresh asks again
// for the pickers' dates and Print prints the rows as a paged report.
#pragma once

#include "zorvane/lab/labrangewindow.h"

namespace zorvane {

class frmIntLabs : public LabRangeWindow {
public:
    frmIntLabs();

    zor::CommandButton &cmdIntLabsExit = exit_;
    zor::Frame &frPIntLabsFrame1 = frame_;
    zor::Label &lblInLabsLabel1 = startLabel_;
    zor::DatePicker &DTPickerIntLabsStart = start_;
    zor::Label &lblIntLabsLabel2 = endLabel_;
    zor::DatePicker &DTPickerIntLabsEnd = end_;
    zor::CommandButton &cmdIntLabsRefresh = refresh_;
    zor::CommandButton &cmdIntLabsPrint = print_;
    zor::ListView &lvIntLabs = list_;

    void GetIntLabsData() { GetData(); }
    void PrintIntLabs() { PrintRows(); }
    void PrintIntLabsHeading();

protected:
    int DaysBack() const override { return 365; }
    std::string Request(const std::string &start, const std::string &end) override;
    std::string NoDataText() const override;
    std::string ListName() const override;
    std::string PrintKey() const override { return "ZORLILP"; }
    int FirstRowLine() const override { return 11; }
    void PrintPageHeading() override { PrintIntLabsHeading(); }
};

// Shows the window modally: the chart's "Interim Labs".
void ShowIntLabs();

} // namespace zorvane
