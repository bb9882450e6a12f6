#include "zorvane/chart/frmChart_problems.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::ProblemsTab::Connect() {}

frmChart::ProblemsTab::ProblemsTab(frmChart &chart) : TabPart(chart) {
    f.lvProblems.Move(120, 540, 9450, 2400);
    f.lvNotes.Move(120, 3060, 9450, 1920);
    int left = 120;
    for (zor::CommandButton *b :
         {&f.cmdAddProb, &f.cmdEditProb, &f.cmdDelProb, &f.cmdPrint, &f.cmdPrintList, &f.cmdAddNote,
          &f.cmdChangeNote, &f.cmdRemoveNote}) {
        b->Move(left, 5100, 1125, 375);
        left += 1185;
    }
}

void frmChart::GetProbData() {}
bool frmChart::GetData() {
    return false;
}
void frmChart::DisplayNotes(int /*problemRow*/) {}
void frmChart::GetNewData() {}
bool frmChart::DeleteProblem(int /*problemRow*/) {
    return false;
}
bool frmChart::DeleteNote(int /*noteRow*/) {
    return false;
}

} // namespace zorvane
