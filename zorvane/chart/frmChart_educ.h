// The "Educ" tab: immunizations and patient education on tabPolvan.
#pragma once

#include "zorvane/chart/frmChart.h"
#include "zorvane/common/entrychoice.h"

namespace zorvane {

class frmChart::EducTab : public frmChart::TabPart {
public:
    explicit EducTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
    void Unload() override;

private:
    friend class frmChart;
    // The page of tabPolvan the user chose.
    void tabPolvan_Click();
    // "Add Education" (edit false) and "Edit Education" (edit true).
    void OpenEducation(bool edit);
    // A double click or Enter on a row of lvEDProto.
    void EditChosenEducation();
    // The four immunization and skin-test buttons; the lists are filled
    // again once the window has closed.
    void OpenImmunization(bool skinTest, bool edit);
    void RefreshImmForecast();
    void RefreshImmHistory();
    // An education entry chosen is told by its entry number (sub-item 8).
    EntryChoice educationChosen_;
};

} // namespace zorvane
