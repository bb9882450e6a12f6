/*
 * Edits one treatment-plan review in a modal window and hands the result back through its public
 * members and the shared participant vector. The constructor lays out the controls and wires their
 * events. Form_Load copies the members into the controls and fills the grid with the participants
 * of this review only, then adds a trailing "New Entry" row. Typing in the grid marks the row's
 * hidden action column and opens the floating Text1 editor over the cell. The editor's text goes
 * back into the cell when the grid regains focus or the cell is left. cmdOK_Click folds the grid
 * back into the members and gaReviewParticipants, sets bUpdate and unloads; Cancel unloads without
 * touching either.
 */
#include "zorvane/behavioral/frmPTPReviews.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"

#include <algorithm>

namespace zorvane {

// Index 0 is a placeholder: every loop here starts at 1, and cmdOK_Click resizes an empty vector
// to one row before appending to it.
std::vector<ReviewParticipant> gaReviewParticipants;
// Nothing here resets this counter, so each participant added across openings of the window gets a
// higher "+n" than the one before.
int16_t gnNewParticipantCount = 0;

namespace {

constexpr int kColName = 0;
constexpr int kColRelationship = 1;
// The IENS and action columns get zero width in Form_Load, and a zero-width column refuses typing
// in grdParticipants_KeyPress.
constexpr int kColIENS = 2;
constexpr int kColAction = 3;
// Caption of the trailing row; cmdOK_Click skips an added row that still carries it and has no
// relationship.
const char *const kNewEntry = "New Entry";

// The review an IENS belongs to: its second ","-piece.
std::string ReviewOf(const std::string &iens) {
    // The review is compared by this piece alone, so participants of other reviews stay in the
    // vector untouched and hidden from the grid.
    return GetPiece(iens, ",", 2, 2);
}

// A date text into a picker; a text that is no date leaves the picker as it is.
void ShowDate(zor::DatePicker &picker, const std::string &text) {
    // A text CDate cannot read leaves the picker showing whatever value it already had.
    if (auto d = rt::CDate(text)) picker.SetValue(rt::DateValue(*d).Serial());
}

std::string PickerDate(const zor::DatePicker &picker) {
    // The inverse of ShowDate: the picker's serial value is turned back into date text for the
    // members.
    return rt::DateToText(rt::DateValue(rt::DateTime::FromSerial(picker.Value())));
}

} // namespace

frmPTPReviews::frmPTPReviews() : Form("frmPTPReviews") {
    SetCaption("Patient Treatment Plan Reviews");
    StartUpPosition = zor::StartUpCenterScreen;
    ShowInTaskbar = false;
    MinButton = false;
    Move(0, 0, 7290, 7035);

    lblReviewDate.Move(120, 180, 1815, 255);
    dtpReviewDate.Move(2040, 120, 1695, 315);

    cmdTherapist.Move(120, 555, 1815, 345);
    lblResponsibleTherapist.Move(2040, 570, 4935, 315);
    cmdPhysician.Move(120, 1005, 1815, 345);
    lblResponsiblePhysician.Move(2040, 1020, 4935, 315);
    // Both labels take the look of a bordered box, set once for each label.
    for (zor::Label *l : {&lblResponsibleTherapist, &lblResponsiblePhysician}) {
        l->SetBorderStyle(1);
        l->SetBackColor(zor::vbWindowBackground);
    }

    lblProgress.Move(120, 1500, 1815, 255);
    txtProgress.Move(120, 1755, 6855, 1335);
    txtProgress.SetScrollBars(2);

    lblParticipants.Move(120, 3210, 1815, 255);
    // As wide as the progress summary: a participant's name and relationship
    // show whole side by side.
    grdParticipants.Move(120, 3465, 6855, 1935);
    // The header row stays in view above the participants.
    grdParticipants.SetFixedRows(1);
    // Text1 is the cell editor: borderless, hidden and out of the tab order until GridEdit places
    // it over a cell.
    Text1.Move(0, 0, 1900, 240);
    Text1.SetBorderStyle(0);
    Text1.SetVisible(false);
    Text1.SetTabStop(false);

    lblNextRevDate.Move(120, 5625, 1815, 255);
    dtpNextRevDate.Move(2040, 5565, 1695, 315);

    cmdOK.Move(2310, 6120, 1215, 375);
    cmdCancel.Move(3765, 6120, 1215, 375);

    cmdTherapist.Click = [this] {
        ChooseProviderToLabel(sResTherapist, sResTherapistIEN, sResTherapistFieldDef,
                              lblResponsibleTherapist);
    };
    cmdPhysician.Click = [this] {
        ChooseProviderToLabel(sResPhysician, sResPhysicianIEN, sResPhysicianFieldDef,
                              lblResponsiblePhysician);
    };
    grdParticipants.KeyPress = [this](int &KeyAscii) { grdParticipants_KeyPress(KeyAscii); };
    grdParticipants.KeyDown = [this](int &KeyCode, int Shift) {
        grdParticipants_KeyDown(KeyCode, Shift);
    };
    grdParticipants.GotFocus = [this] { grdParticipants_GotFocus(); };
    grdParticipants.LeaveCell = [this] { grdParticipants_LeaveCell(); };
    Text1.KeyDown = [this](int &KeyCode, int Shift) { Text1_KeyDown(KeyCode, Shift); };
    // Enter is acted on in Text1_KeyDown, which gives the grid the focus; here its character is
    // dropped so it never reaches the cell text.
    Text1.KeyPress = [](int &KeyAscii) {
        if (KeyAscii == zor::vbKeyReturn) KeyAscii = 0;
    };
    Text1.LostFocus = [this] { Text1_LostFocus(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    // Cancel leaves bUpdate false, so the opener reads nothing back.
    cmdCancel.Click = [this] { Unload(); };
}

void frmPTPReviews::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    // No added row is pending when a showing starts, so the first edit of the last row is the one
    // that appends a fresh trailing row.
    bNewLineFlag = false;
    Text1.SetVisible(false);

    ShowDate(dtpReviewDate, sRevDate);
    lblResponsibleTherapist.SetCaption(sResTherapist);
    lblResponsiblePhysician.SetCaption(sResPhysician);
    txtProgress.SetText(sProgress);
    // An empty next review date leaves that picker as it was.
    if (!sNextRevDate.empty()) ShowDate(dtpNextRevDate, sNextRevDate);

    auto &g = grdParticipants;
    g.SetCols(4);
    g.SetFixedCols(0);
    // Only the header row exists; each participant and the trailing row are appended after it by
    // AddItem.
    g.SetRows(1);
    g.SetTextMatrix(0, kColName, "Participant");
    g.SetTextMatrix(0, kColRelationship, "Relationship");
    g.SetColWidth(kColName, 1900);
    g.SetColWidth(kColRelationship, 1000);
    // These two columns are hidden by width alone; grdParticipants_KeyPress checks the width to
    // block typing in them.
    g.SetColWidth(kColIENS, 0);
    g.SetColWidth(kColAction, 0);

    const std::string review = ReviewOf(sRVIEN);
    for (size_t i = 1; i < gaReviewParticipants.size(); ++i) {
        const ReviewParticipant &p = gaReviewParticipants[i];
        // Rows whose IENS has a different second piece than sRVIEN belong to other reviews and are
        // skipped.
        if (ReviewOf(p[kParticipantIENS]) != review) continue;
        // The empty text after the last tab fills the action column, which marks the row as
        // unchanged until it is edited.
        g.AddItem(p[kParticipantName] + "\t" + p[kParticipantRelationship] + "\t" +
                  p[kParticipantIENS] + "\t");
    }
    // The trailing row's name cell holds "New Entry"; its other cells stay empty.
    g.AddItem(std::string(kNewEntry) + "\t");
    // Each column as wide as its longest text, the designed width at least.
    for (int col : {kColName, kColRelationship}) {
        // A column only grows: for a designed 1900 and a longest text measuring 2000, the width
        // becomes 2090, the 90 being padding.
        int widest = g.ColWidth(col);
        for (int row = 0; row < g.Rows(); ++row)
            widest = std::max(widest, TextWidth(g.TextMatrix(row, col)) + 90);
        g.SetColWidth(col, widest);
    }
}

void frmPTPReviews::Form_Resize() {
    SyncWindowState(*this);
}

void frmPTPReviews::AddNewEntryRow() {
    // A single text fills only the name column, so the new row's action stays empty until typing
    // marks it "A".
    grdParticipants.AddItem(kNewEntry);
    grdParticipants.Refresh();
}

void frmPTPReviews::GridEdit(int KeyAscii) {
    auto &g = grdParticipants;
    Text1.SetFontName(g.FontName());
    Text1.SetFontSize(g.FontSize());
    // A key above space, or a negative code, replaces the cell text with that one character; space
    // and control keys open the editor on the cell's current text with the caret at its end.
    // Typing "J" (74) gives "J" with the caret after it.
    if (KeyAscii > zor::vbKeySpace || KeyAscii < 0) {
        Text1.SetText(std::string(1, char(KeyAscii)));
        Text1.SetSelStart(1);
    } else {
        Text1.SetText(g.Text());
        Text1.SetSelStart(int(Text1.Text().size()));
    }
    // The cell's offsets are inside the grid, so the grid's own position is added to cover the
    // current cell exactly.
    Text1.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
    Text1.SetVisible(true);
    // Brought to the front so the grid does not draw over the editor.
    Text1.ZOrder(0);
    Text1.SetFocus();
}

void frmPTPReviews::grdParticipants_KeyPress(int &KeyAscii) {
    auto &g = grdParticipants;
    // The entry number and the action are kept in columns nobody sees:
    // typing there would only lose the participant's identity.
    if (g.ColWidth(g.Col()) == 0) {
        // Zeroing the key means the grid does nothing with it and no editor opens.
        KeyAscii = 0;
        return;
    }
    const int row = g.Row();
    // The last row is the "New Entry" row: typing there makes it an addition, and a fresh trailing
    // row is due once the edit ends.
    if (row == g.Rows() - 1) {
        g.SetTextMatrix(row, kColAction, "A");
        bNewLineFlag = true;
    } else if (g.TextMatrix(row, kColAction).empty()) {
        // The first edit of a stored row marks it "E"; a row already marked "A" or "D" keeps its
        // mark.
        g.SetTextMatrix(row, kColAction, "E");
    }
    GridEdit(KeyAscii);
}

void frmPTPReviews::grdParticipants_KeyDown(int &KeyCode, int) {
    if (KeyCode != zor::vbKeyDelete) return;
    auto &g = grdParticipants;
    const int row = g.Row();
    g.SetTextMatrix(row, kColName, "");
    g.SetTextMatrix(row, kColRelationship, "");
    // A row added in this window and deleted again goes back to "", and cmdOK_Click acts only on
    // "A", "E" and "D", so it drops out entirely.
    g.SetTextMatrix(row, kColAction, g.TextMatrix(row, kColAction) == "A" ? "" : "D");
}

void frmPTPReviews::grdParticipants_GotFocus() {
    if (!Text1.Visible()) return;
    // Focus returns here before MoveFromEditor changes the row or column, so the text lands in the
    // cell that was being edited.
    grdParticipants.SetText(Text1.Text());
    Text1.SetVisible(false);
}

void frmPTPReviews::grdParticipants_LeaveCell() {
    if (!Text1.Visible()) return;
    grdParticipants.SetText(Text1.Text());
    Text1.SetVisible(false);
    // The added row's edit is now stored, so the next "New Entry" row is appended and the flag
    // cleared so only one is added.
    if (bNewLineFlag) {
        AddNewEntryRow();
        bNewLineFlag = false;
    }
}

void frmPTPReviews::MoveFromEditor(int rowStep, int colStep) {
    auto &g = grdParticipants;
    g.SetFocus();
    zor::DoEvents();
    // Row moves stop at the header below FixedRows and at the last row; column moves may reach the
    // zero-width columns, where typing is refused.
    if (rowStep > 0 && g.Row() < g.Rows() - 1) g.SetRow(g.Row() + 1);
    if (rowStep < 0 && g.Row() > g.FixedRows()) g.SetRow(g.Row() - 1);
    if (colStep > 0 && g.Col() < g.Cols() - 1) g.SetCol(g.Col() + 1);
    if (colStep < 0 && g.Col() > 0) g.SetCol(g.Col() - 1);
}

void frmPTPReviews::Text1_KeyDown(int &KeyCode, int) {
    switch (KeyCode) {
    case zor::vbKeyEscape:
        // Hiding the editor before the focus moves makes grdParticipants_GotFocus return early, so
        // the cell keeps its former text.
        Text1.SetVisible(false);
        // The focus goes back to the grid, so the editor closes as after Enter.
        grdParticipants.SetFocus();
        break;
    case zor::vbKeyReturn:
        grdParticipants.SetFocus();
        break;
    case zor::vbKeyDown:
        MoveFromEditor(1, 0);
        break;
    case zor::vbKeyUp:
        MoveFromEditor(-1, 0);
        break;
    case zor::vbKeyRight:
        MoveFromEditor(0, 1);
        break;
    case zor::vbKeyLeft:
        MoveFromEditor(0, -1);
        break;
    default:
        return;
    }
    // Handled keys are zeroed so the editor does not act on them too; any other key returned above
    // and reaches the editor unchanged.
    KeyCode = 0;
}

void frmPTPReviews::Text1_LostFocus() {
    // If the focus leaves for some control other than the grid, a pending added row still gets its
    // trailing "New Entry" row here.
    if (!bNewLineFlag) return;
    AddNewEntryRow();
    bNewLineFlag = false;
}

void frmPTPReviews::cmdOK_Click() {
    // A cell still being edited keeps what was typed into it.
    if (Text1.Visible()) {
        grdParticipants.SetText(Text1.Text());
        Text1.SetVisible(false);
    }
    sRevDate = PickerDate(dtpReviewDate);
    sResTherapist = lblResponsibleTherapist.Caption();
    sResPhysician = lblResponsiblePhysician.Caption();
    sProgress = txtProgress.Text();

    auto &g = grdParticipants;
    // Keeps row 0 as the placeholder before any participant is appended.
    if (gaReviewParticipants.empty()) gaReviewParticipants.resize(1);
    // Rows from 1 to Rows-2 skip the header and the trailing "New Entry" row: with three stored
    // rows and the trailer, Rows is 5 and i runs from 1 to 3.
    for (int i = 1; i < g.Rows() - 1; ++i) {
        const std::string action = g.TextMatrix(i, kColAction);
        const std::string name = g.TextMatrix(i, kColName);
        const std::string relationship = g.TextMatrix(i, kColRelationship);
        const std::string iens = g.TextMatrix(i, kColIENS);
        if (action == "A") {
            // A row opened and left as it stood is no participant.
            if (name == kNewEntry && relationship.empty()) continue;
            // If the counter stood at 2, this participant gets IENS sRVIEN + ",+3"; its fifth text
            // is left empty.
            ++gnNewParticipantCount;
            gaReviewParticipants.push_back({name, relationship,
                                            sRVIEN + ",+" + std::to_string(gnNewParticipantCount),
                                            "A", ""});
        } else if (action == "E" || action == "D") {
            // Every stored row with this IENS is updated; if none matches, the grid row changes
            // nothing.
            for (size_t j = 1; j < gaReviewParticipants.size(); ++j) {
                ReviewParticipant &p = gaReviewParticipants[j];
                if (p[kParticipantIENS] != iens) continue;
                if (action == "E") {
                    p[kParticipantName] = name;
                    p[kParticipantRelationship] = relationship;
                }
                // A "D" row keeps its stored name and relationship, because only "E" copies them;
                // the action is what tells the opener.
                p[kParticipantAction] = action;
            }
        }
    }
    sNextRevDate = PickerDate(dtpNextRevDate);
    // Tells the opener that the members and the vector hold results to read back.
    bUpdate = true;
    Unload();
}

} // namespace zorvane
