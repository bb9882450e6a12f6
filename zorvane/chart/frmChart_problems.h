// The "Prob" tab: problems, their notes and the problem and note
// buttons.
#pragma once

#include "zorvane/chart/frmChart.h"

#include <optional>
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
    // What names a row's problem or note among the patient's records, its
    // entry ("" for a placeholder row); the row of that entry, if listed.
    static std::string EntryOfRow(const zor::ListItem &row);
    static zor::ListItem *RowOfEntry(zor::ListView &list, const std::string &entry);
    // The problems read again with the problem and the note chosen before
    // kept chosen by their entries (or nothing chosen when gone); false
    // when the server could not be reached (the lists keep what they showed).
    bool Reread();
    // Reads the problems and lists them (GetData): nothing when the server
    // could not be reached, false when it answered without a list (both
    // lists keep what they showed).
    std::optional<bool> ReadAndList();
    // Chooses the problem and the note of these entries, those listed; the
    // buttons follow what is chosen.
    void ChooseEntries(const std::string &problem, const std::string &note);
    // No problem chosen: its notes and every button that acts on a chosen
    // problem or note go.
    void ChooseNoProblem();
    // The chart's kept deletions read again where the click's entry shows:
    // the row of that entry now, or none (said when a kept deletion of it
    // was found done, as "Problem NC4 was deleted.").
    zor::ListItem *RereadForClick(zor::ListView &list, zor::ListItem &row, const char *kind);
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
    // A note row chosen: the note remembered, its buttons by the keys.
    void NoteChosen(zor::ListItem &row);
    void AddOrEditProblem(bool edit);
    void AddOrEditNote(bool edit);
    void DeleteProblemClick();
    void DeleteNoteClick();

    // Between a press on lvProblems and its release, which ends in Click.
    bool problemPress = false;
};

} // namespace zorvane
