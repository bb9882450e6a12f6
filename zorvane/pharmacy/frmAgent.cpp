/*
 * Looks up a causative agent typed by the user on the server and stores the chosen agent's record
 * under "New" of the patient's allergy map before the window closes. OK sends the text as a
 * look-up, or, when the box is empty, takes the listed row the user picked. LookUp keeps the
 * reply's records in aAgentRecords from index 1, and each listed row's Tag holds its index, so a
 * row still finds its record after sorting. Take is where the record is stored, and it refuses a
 * name that is already a key of the map.
 */
#include "zorvane/pharmacy/frmAgent.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/allergyglobals.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"

#include <cmath>

namespace zorvane {

namespace {

constexpr const char *kNoMatch = "NO MATCH";

// Returns an empty string when the map object is not available, because v starts empty.
std::string MapValue(const std::string &key) {
    std::string v;
    if (auto map = goPatientAllergies.Get()) map->get_Value(key, v);
    return v;
}

// An empty name never counts as held. A name counts as held only when its value in the map is
// non-empty.
bool PatientHasAgent(const std::string &name) { return !name.empty() && !MapValue(name).empty(); }

// The records of a reply cut by character 30, the end byte dropped.
std::vector<std::string> AgentRecords(const std::string &reply) {
    std::vector<std::string> out;
    const std::string text = StripEndByte(reply);
    // Every separator makes a cut and empty pieces are kept, so "a|b|" gives three records, the
    // last one empty. A reply with no separator gives one record, so the result always has at
    // least one element and records.front() in LookUp is always valid.
    for (size_t start = 0;;) {
        const size_t end = text.find(gsRecordSep, start);
        // When no separator is found, npos as the length takes the rest of the text.
        out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + gsRecordSep.size();
    }
    return out;
}

} // namespace

frmAgent::frmAgent() : Form("frmAgent") {
    SetCaption("Allergy Tracking - Enter Causative Agent");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 6090, 4590);
    frAgents.Move(120, 75, 4575, 4395);
    frAgents.SetForeColor(zor::RGB(128, 0, 0));
    lblEntry.Move(120, 270, 2655, 255);
    txtEntry.Move(120, 525, 4335, 315);
    lvItems.Move(120, 930, 4335, 3330);
    lvItems.SetView(zor::lvwReport);
    lvItems.SetFullRowSelect(true);
    lvItems.SetHideSelection(false);
    cmdOK.Move(4830, 150, 1140, 375);
    cmdExit.Move(4830, 600, 1140, 375);
    cmdExit.SetCancel(true);

    // Form_Load disables OK at start, and it is enabled again only while the box holds text.
    txtEntry.Change = [this] { cmdOK.SetEnabled(!txtEntry.Text().empty()); };
    txtEntry.GotFocus = [this] {
        if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(txtEntry.hWnd()));
    };
    txtEntry.KeyPress = [this](int &key) {
        // Enter is swallowed, focus moves to the button, and OK runs at once.
        if (key == 13) {
            key = 0;
            cmdOK.SetFocus();
            OK();
            return;
        }
        // The text goes to the server as it stands: no separator of the
        // request's and no control character.
        if (key == '^' || key == '~' || (key < 32 && key != 8) || key == 127) {
            key = 0;
            return;
        }
        // Lower-case letters become capitals, so the look-up text always goes out in capitals.
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    };
    lvItems.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvItems, h); };
    lvItems.DblClick = [this] {
        if (!lvItems.SelectedItem()) return;
        // The box is emptied first so that OK takes the Pick road for the selected row instead of
        // starting a new look-up.
        txtEntry.SetText("");
        OK();
    };
    lvItems.KeyPress = [this](int &key) {
        if (key != 13 || !lvItems.SelectedItem()) return;
        txtEntry.SetText("");
        OK();
    };
    cmdOK.Click = [this] { OK(); };
    cmdExit.Click = [this] { Unload(); };
}

void frmAgent::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    cmdOK.SetEnabled(false);
    lvItems.ColumnHeaders().Clear();
    lvItems.ColumnHeaders().Add(-1, "", "Causative Agent", lvItems.Width() - 3 * TextWidth("X"));
    // With entry mode 1 and an agent already pending, the pending agent's name (its first "^"
    // piece) is put back in the box for editing.
    const std::string pending = MapValue("New");
    if (!pending.empty() && gnAgentEntryMode == 1) txtEntry.SetText(GetPiece(pending, "^", 1));
}

void frmAgent::Form_Resize() {
    SyncWindowState(*this);
}

void frmAgent::OK() {
    const std::string text = txtEntry.Text();
    if (text.empty())
        Pick();
    else
        LookUp(text);
}

void frmAgent::LookUp(const std::string &text) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> reply = ReadServer("ZOR GETAGENTS^" + text);
    zor::Screen::SetMousePointer(zor::vbDefault);
    // Not asked, nothing is said to match or not: the list stays.
    if (!reply && ServerNotReached()) {
        Unread("the causative agents matching " + text);
        txtEntry.SetFocus();
        return;
    }
    lvItems.ListItems().Clear();
    // A missing reply that is not a failure to reach the server is handled as an empty reply. Its
    // single empty record is left for ReplyCount to judge.
    const std::vector<std::string> records = AgentRecords(reply.value_or(""));
    // The first record carries the count. The value -1 marks a server error, and the error text is
    // the second record when one exists.
    const int count = ReplyCount(records.front());
    if (count == -1) {
        ErrMsg(records.size() > 1 ? records[1] : std::string());
        txtEntry.SetFocus();
        return;
    }
    // Anything else below 1, or no number at all, is no data.
    if (count < 1) {
        ErrMsg("No Data Returned From Server! (GetAgents)");
        txtEntry.SetFocus();
        return;
    }
    // A text starting with "?" asks for a list to pick from instead of taking the best match.
    const bool listing = text[0] == '?';
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // Only the records the reply holds, whatever its count says.
    const size_t n = std::min<size_t>(size_t(count), records.size() - 1);
    // Element 0 stays empty so that index k matches the row Tag k. For example, a count of 5 with
    // only three records after the first gives n = 3 and a vector of size 4.
    aAgentRecords.assign(n + 1, std::string());
    for (size_t k = 1; k <= n; ++k) {
        aAgentRecords[k] = records[k];
        if (!listing) continue;
        const std::string name = GetPiece(records[k], "^", 1);
        // In listing mode, a "NO MATCH" name stops the listing. The rows added so far stay, and
        // the pointer is restored.
        if (name == kNoMatch) {
            txtEntry.SetFocus();
            zor::Screen::SetMousePointer(zor::vbDefault);
            return;
        }
        lvItems.ListItems().Add(-1, "", name).SetTag(std::to_string(k));
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (listing) {
        lvItems.SetFocus();
        return;
    }
    // This case is reached when the reply held only its count record.
    if (n < 1) {
        ErrMsg("No Data Returned From Server! (GetAgents)");
        txtEntry.SetFocus();
        return;
    }
    if (aAgentRecords[1] == kNoMatch) {
        // Unless the answer is 6, the user stays in the box and nothing is taken.
        if (GetYesOrNo(text + " Is Not Defined In Any Of The Files!\r\nAdd As Other Causative Agent?") != 6) {
            txtEntry.SetFocus();
            return;
        }
        // The typed text is recorded as an "other" agent. The record is built in the same "^"
        // layout as a server record, with the name first and the site's other-allergy entry number
        // second.
        Take(text, text + "^" + gsOtherAllergyIEN + "^GMRD(120.82,^GMR ALLERGIES^B^O");
        return;
    }
    // The best match comes first; no list on this road.
    Take(GetPiece(aAgentRecords[1], "^", 1), aAgentRecords[1]);
}

void frmAgent::Pick() {
    VBool selected = kFalse;
    if (auto lib = goLib.Get()) lib->LVItemSelected(static_cast<int32_t>(lvItems.hWnd()), selected);
    zor::ListItem *row = lvItems.SelectedItem();
    // The library's selection test and the list's SelectedItem must agree before a row is taken.
    if (!selected || !row) return;
    // The row keeps the number of its record through any sorting.
    const long k = std::lround(rt::Val(row->Tag()));
    // A Tag whose value falls outside 1..size-1 is ignored, so a row never indexes past the
    // records of the last reply.
    if (k < 1 || size_t(k) >= aAgentRecords.size()) return;
    Take(row->Text(), aAgentRecords[size_t(k)]);
}

void frmAgent::Take(const std::string &name, const std::string &record) {
    if (PatientHasAgent(name)) {
        ErrMsg(name + " Is Already Defined As A Causative Agent!");
        txtEntry.SetFocus();
        return;
    }
    // Unload follows only a stored record. A refusal keeps the window open with focus in the box.
    if (auto map = goPatientAllergies.Get()) map->put_Value("New", record);
    Unload();
}

void ShowAgent() {
    // The window is a local object, so each call starts with an empty aAgentRecords.
    frmAgent window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
