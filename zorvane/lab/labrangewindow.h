// What the interim labs and my labs windows share: two dates, a request for
// them, the reply's report lines one per row of a one-column list, Refresh,
// the Print gate and the paged report of the rows.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <string>

namespace zorvane {

class LabRangeWindow : public zor::Form {
public:
    // The control names of one window, in the order below.
    struct Names {
        const char *exit, *frame, *startLabel, *start, *endLabel, *end, *refresh, *print, *list;
    };
    LabRangeWindow(const char *formName, const Names &names);

    // The range of the request whose reply the list holds ("" before any):
    // the report's heading prints it.
    const std::string &ListedStart() const { return listedStart_; }
    const std::string &ListedEnd() const { return listedEnd_; }

protected:
    void Form_Load() override;
    void Form_Resize() override;

    // Empties the list and fills it again from the server for the pickers'
    // dates; re-gates Print after a reply with data.
    void GetData();
    // The print dialog, then the report.
    void PrintClick();
    // The paged report of the rows in their shown order.
    void PrintRows();

    // What each window sets.
    virtual int DaysBack() const = 0;
    // The request for the two internal dates; "" refuses the range (the
    // window has said why).
    virtual std::string Request(const std::string &start, const std::string &end) = 0;
    virtual std::string NoDataText() const = 0;
    // What the list holds, in a user's words ("the interim labs").
    virtual std::string ListName() const = 0;
    virtual std::string PrintKey() const = 0;
    virtual int FirstRowLine() const = 0;
    virtual void PrintPageHeading() = 0;

    zor::CommandButton exit_;
    zor::Frame frame_;
    zor::Label startLabel_;
    zor::DatePicker start_;
    zor::Label endLabel_;
    zor::DatePicker end_;
    zor::CommandButton refresh_;
    zor::CommandButton print_;
    zor::ListView list_;

public:
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label panStatus{*this, "panStatus"};
    zor::CommonDialog cdlPrinter{*this, "cdlPrinter"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

protected:
    // "mm/dd/yyyy Thru mm/dd/yyyy" of the listed range.
    std::string ListedRange() const;
    // The top of a page's heading: the top line, then centred the
    // confidentiality line, the facility, `title` and the listed range on
    // lines 1 to 4. Gives the line height.
    double PrintHeadingTop(const std::string &title);

private:
    std::string listedStart_, listedEnd_;
};

} // namespace zorvane
