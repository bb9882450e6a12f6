/*
 * Drives the terminal control through its dispatch interface and runs the telnet window around it.
 * The terminal helpers wrap property puts and method calls by dispatch id and turn the status into
 * a bool. The window takes the host and port from the server object at load but waits until its
 * first activation to connect. It reconnects on the Reconnect menu or when frmQuestion returns a
 * changed host, and disconnects on unload.
 */
#include "zorvane/startup/frmTelnet.h"

#include "platform/forms/defaultform.h"
#include "vantor/iserver.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/startup/frmQuestion.h"

namespace zorvane {

namespace terminal {

namespace {
// All four helpers go through this one call, and their callers compare its status with kOk.
long Invoke(zor::OleControl &control, long dispid, zor::com::InvokeKind kind,
            std::vector<zor::com::Variant> args, zor::com::Variant &result) {
    return control.Invoke(dispid, kind, args, result);
}
} // namespace

bool PutHost(zor::OleControl &control, const std::string &host) {
    zor::com::Variant ignored;
    return Invoke(control, DispidHost, zor::com::InvokeKind::PropertyPut, {zor::com::Variant(host)},
                  ignored) == zor::com::kOk;
}

bool PutPort(zor::OleControl &control, long port) {
    zor::com::Variant ignored;
    return Invoke(control, DispidPort, zor::com::InvokeKind::PropertyPut, {zor::com::Variant(port)},
                  ignored) == zor::com::kOk;
}

// Success needs both a good call status and a true return value; a failed call counts as false
// without reading the result.
bool Connect(zor::OleControl &control) {
    zor::com::Variant result;
    return Invoke(control, DispidConnect, zor::com::InvokeKind::Method, {}, result) ==
               zor::com::kOk &&
           result.ToBool();
}

// Its status is not checked, so ConnectTelnet can call it before every connection whether or not a
// session is open.
void Disconnect(zor::OleControl &control) {
    zor::com::Variant ignored;
    Invoke(control, DispidDisconnect, zor::com::InvokeKind::Method, {}, ignored);
}

} // namespace terminal

std::string ServerHostAddress() {
    std::string text;
    if (auto server = goServer.Get()) server->get_Server(text);
    // A server text may carry options after a blank ("127.0.0.1 PORT=9300"):
    // the host is what stands before it, as the connection itself takes it.
    return GetPiece(text, " ", 1);
}

long ServerTelnetPort() {
    int32_t port = 0;
    if (auto server = goServer.Get()) server->get_TelnetPort(port);
    return port;
}

frmTelnet::frmTelnet() : Form("frmTelnet") {
    SetCaption("Telnet Session");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9480, 6510);
    Telnet.Move(420, 255, 8700, 5505);

    mnuClose.Click = [this] { Unload(); };
    mnuReconnect.Click = [this] { ConnectTelnet(); };
    mnuNewHost.Click = [this] { mnuNewHost_Click(); };
}

void frmTelnet::Form_Load() {
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    gsTelnetHost = ServerHostAddress();
    // The port is set only here, once per load. If the control refuses it, every later connect in
    // this window reports failure without trying.
    bPortRefused = !terminal::PutPort(Telnet, ServerTelnetPort());
    bConnectPending = true;
}

void frmTelnet::Form_Activate() {
    vsElasticLight1.SetActive(true);
    // Cleared before connecting: connecting lets waiting events run (and
    // "Unable To Connect!" waits for the user), and an activation among them
    // must not connect a second time.
    if (bConnectPending) {
        bConnectPending = false;
        ConnectTelnet();
    }
}

void frmTelnet::ConnectTelnet() {
    // Dropping any open session first lets Reconnect and New Host reuse the one control.
    terminal::Disconnect(Telnet);
    terminal::PutHost(Telnet, gsTelnetHost);
    if (bPortRefused || !terminal::Connect(Telnet)) InfoMsg("Unable To Connect!");
}

void frmTelnet::mnuNewHost_Click() {
    const std::string before = gsTelnetHost;
    // Mode 0 makes frmQuestion edit gsTelnetHost.
    gnQuestionMode = 0;
    {
        // The box lives in this block, so it is destroyed as soon as the modal Show returns,
        // before the host is compared.
        frmQuestion question;
        question.Show(zor::vbModal);
    }
    // Cancel, or OK with unchanged text, leaves the current session alone.
    if (gsTelnetHost != before) ConnectTelnet();
}

void frmTelnet::Form_Resize() {
    SyncWindowState(*this);
}

void frmTelnet::Form_Unload(int & /*Cancel*/) {
    // Ends the session together with the window.
    terminal::Disconnect(Telnet);
}

void ShowTelnet() {
    zor::DefaultForm<frmTelnet>().Show();
}

} // namespace zorvane
