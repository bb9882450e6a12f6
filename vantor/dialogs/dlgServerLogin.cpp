#include "vantor/dialogs/dlgServerLogin.h"

#include "vantor/dialogs/dialogunits.h"
#include "vantor/dialogs/dlgPort.h"

namespace vantor::dialogs {

namespace {
constexpr int kServerLimit = 100;
constexpr int kCodeLimit = 20;
} // namespace

dlgServerLogin::dlgServerLogin() : Form("dlgServerLogin") {
    SetCaption("Varnix Server Login");
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, DluX(296), DluY(82));

    imgLogo.Move(DluX(13), DluY(16), DluX(55), DluY(50));
    imgLogo.LoadPicture(":/vantor/server.png");
    lblServer.Move(DluX(90), DluY(3), DluX(115), DluY(8));
    cboServer.Move(DluX(90), DluY(12), DluX(116), DluY(12));
    lblAccessCode.Move(DluX(91), DluY(25), DluX(112), DluY(8));
    txtAccessCode.Move(DluX(90), DluY(34), DluX(115), DluY(14));
    lblVerifyCode.Move(DluX(93), DluY(48), DluX(112), DluY(8));
    txtVerifyCode.Move(DluX(90), DluY(57), DluX(115), DluY(14));
    cmdOK.Move(DluX(239), DluY(7), DluX(50), DluY(14));
    cmdCancel.Move(DluX(239), DluY(24), DluX(50), DluY(14));

    for (zor::TextBox *box : {&txtAccessCode, &txtVerifyCode}) {
        box->SetPasswordChar("*");
        box->SetMaxLength(kCodeLimit);
        KeepCapitals(*box);
    }
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);

    cboServer.GotFocus = [this] { cboServer_GotFocus(); };
    cboServer.KeyPress = [this](int &k) { cboServer_KeyPress(k); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
    mnuListenerSocket.Click = [this] { AskPort("Listener Socket", ServerPort); };
    mnuTelnetPort.Click = [this] { AskPort("Telnet Port", TelnetPort); };
}

void dlgServerLogin::Form_Load() {
    OK = false;
    ServerText.clear();
    cboServer.Clear();
    for (const std::string &server : Servers) cboServer.AddItem(server);
    if (cboServer.ListCount() > 0) cboServer.SetListIndex(0);
    txtAccessCode.SetText(AccessCode);
    txtVerifyCode.SetText(VerifyCode);
    // After a failed attempt the focus stays in the server box.
    focusMoved_ = ShownAgain;
    activated_ = false;
}

void dlgServerLogin::Form_Activate() {
    ZOrder(0);
    // Only when the dialog opens: coming back from the port dialog keeps
    // the focus where the user left it.
    if (activated_) return;
    activated_ = true;
    cboServer.SetFocus();
}

void dlgServerLogin::cboServer_GotFocus() {
    // The server is usually the one offered: go on to the codes.
    if (focusMoved_) return;
    focusMoved_ = true;
    txtAccessCode.SetFocus();
}

// Typed letters show in capitals; servers offered from the list keep
// their stored form, so the list of servers used before stays unique.
void dlgServerLogin::cboServer_KeyPress(int &keyAscii) {
    if (keyAscii > 0 && keyAscii < 256)
        keyAscii = std::toupper(static_cast<unsigned char>(keyAscii));
    if (keyAscii >= 32 && static_cast<int>(cboServer.Text().size()) >= kServerLimit &&
        cboServer.SelLength() == 0)
        keyAscii = 0;
}

void dlgServerLogin::cmdOK_Click() {
    ServerText = cboServer.Text().substr(0, kServerLimit);
    AccessCode = txtAccessCode.Text();
    VerifyCode = txtVerifyCode.Text();
    OK = true;
    Unload();
}

void dlgServerLogin::cmdCancel_Click() {
    OK = false;
    Unload();
}

void dlgServerLogin::AskPort(const std::string &caption, int &port) {
    dlgPort dialog;
    dialog.SetCaption(caption);
    dialog.Port = port;
    dialog.Show(zor::vbModal);
    if (dialog.OK) port = dialog.Port;
}

} // namespace vantor::dialogs
