// The "Labs" tab: visits with lab results, the results of all visits or
// one, microbiology, trends and the lab windows. The specimen frame and
// cmdVisitClear are kept hidden.
#pragma once

#include "zorvane/chart/frmChart.h"
#include "zorvane/common/entrychoice.h"

#include <string>

namespace zorvane {

class frmChart::LabsTab : public frmChart::TabPart {
public:
    explicit LabsTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
    // "Change View": the data-view dialog, then the chart loads again.
    void ChangeView();

    // The microbiology view's rows (its columns are set by the caller).
    void GetMicrobiologyData();
    // Ticks every specimen box and shows all results again.
    bool ResetSpecimenFilter();

    // The "+" button: enlarges the result list over the whole tab, and
    // back.
    zor::CommandButton cmdPlus;

    // Text of the visit row last chosen ("" until one is).
    std::string sChosenLabVisit;
    // The layout kept while the result list is enlarged (twips).
    int nSavedFrameLeft = 0, nSavedFrameTop = 0, nSavedFrameWidth = 0, nSavedFrameHeight = 0;
    int nSavedListWidth = 0, nSavedListHeight = 0;

private:
    void Micro_Click();
    void Labs_Click();
    void RedispTests_Click();
    void SpecAll_Click();
    void VisitClear_Click();
    void LabVisit_MouseDown(float x, float y);
    void LabVisit_Click();
    void Plus_Click();
    void TickAllSpecimens();
    // A visit chosen is told by its date and time and its location.
    EntryChoice visitChosen_;
};

// The specimen class of a lab result's specimen text: 1 blood, 2 urine,
// 4 CSF, 8 other.
int SpecimenClass(const std::string &specimen);
// The type text of a specimen mask: "<All>" for 15, else "<Bld,Urn>" ...
std::string SpecimenTypeString(int mask);
// The microbiology status shown for a stored status code.
std::string MicroStatusText(const std::string &code);

} // namespace zorvane
