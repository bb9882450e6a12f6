/*
 * Asks for one line of text in a small fixed dialog. When gnQuestionMode is 0 it edits the telnet
 * host: Load seeds the box from gsTelnetHost, and OK copies the text back before unloading. The
 * Change handler keeps OK enabled only while the box holds text.
 */
#include "zorvane/startup/frmQuestion.h"

#include "zorlib/clib.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"

namespace zorvane {

frmQuestion::frmQuestion() : Form("frmQuestion") {
    SetCaption("Form1");
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 4680, 975);

    txtEntry.Move(60, 315, 3690, 315);
    txtEntry.SetForeColor(zor::vbBlue);
    cmdOK.Move(3855, 75, 765, 330);
    cmdOK.SetDefault(true);
    cmdCancel.Move(3840, 465, 750, 330);
    cmdCancel.SetCancel(true);

    // An empty box leaves OK disabled, so neither a click nor Enter (OK is the default button) can
    // store an empty host.
    txtEntry.Change = [this] { cmdOK.SetEnabled(!txtEntry.Text().empty()); };
    txtEntry.GotFocus = [this] {
        if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(txtEntry.hWnd()));
    };
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { Unload(); };
}

void frmQuestion::Form_Load() {
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    cmdOK.SetEnabled(false);
    // Any other mode keeps the design caption and an empty box, and OK stays disabled until the
    // user types.
    if (gnQuestionMode != 0) return;
    SetCaption("Enter Host Name Or Address");
    txtEntry.SetText(gsTelnetHost);
    // Setting the same text raises no Change; the button follows the text.
    cmdOK.SetEnabled(!txtEntry.Text().empty());
}

void frmQuestion::cmdOK_Click() {
    // In any other mode OK neither stores the text nor closes the box.
    if (gnQuestionMode != 0) return;
    // Taken as typed: a host name's case and blanks are the user's.
    gsTelnetHost = txtEntry.Text();
    Unload();
}

} // namespace zorvane
