// The "Prob" tab: problems, their notes and the problem and note
// buttons.
#pragma once

#include "zorvane/chart/frmChart.h"

#include <string>

namespace zorvane {

class frmChart::ProblemsTab : public frmChart::TabPart {
public:
    explicit ProblemsTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();

    // The chart load's step: the problem list fetched and listed without the
    // hourglass, "Print Problem" left as it is.
    void LoadStep();

    // The request of the problem list for the current patient and view.
    static std::string ProblemListRequest();

    // Makes the problem highlighted in lvProblems the chosen one (its notes
    // listed) when it is not already; false when no problem is highlighted.
    // Every action of the tab starts from it, so that a move of the
    // highlight by keyboard or mouse is never lost.
    bool TakeHighlightedProblem();

    // Frames around the two lists.
    zor::Frame frProblems;
    zor::Frame frNotes;

private:
    friend class frmChart;
    // Parses gsChartDataReply into gaProblemRecords and lvProblems; the
    // chart load and the tab differ only in the text for an empty reply and
    // in whether "Print Problem" is enabled.
    bool Parse(bool fromLoad);
    // Fetches and lists the problems; true when the list was built.
    bool Fetch(bool fromLoad);
    // Empties lvNotes: the remembered note goes with it, and the note
    // buttons that act on it are disabled.
    void ClearNotes();
    // Finds the row under a mouse press, beside the first column too.
    void HitRow(zor::ListView &list, float x, float y);
    // The record a row's Tag names ("" for a placeholder row).
    static std::string RecordOfRow(const zor::ListItem &row);
    // Takes the row of a record the server deleted out of the list, and the
    // record out of what the lists are built from.
    static void ForgetRow(zor::ListView &list, int row);

    void ProblemClick();
    // A problem row chosen, by a press or by a keyboard move onto it.
    void ProblemChosen(zor::ListItem &row);
    // A problem chosen with the keys (a press chooses through Click).
    void ProblemItemClick(zor::ListItem &row);
    void NoteClick();
    void NoteItemClick(zor::ListItem &row);
    void AddOrEditProblem(bool edit);
    void AddOrEditNote(bool edit);
    void DeleteProblemClick();
    void DeleteNoteClick();

    // Between a press on lvProblems and its release, which ends in Click.
    bool problemPress = false;
};

} // namespace zorvane
