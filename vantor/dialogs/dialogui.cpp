// The sign-on's questions asked with the library's own dialogs.
#include "vantor/signonui.h"

#include "platform/forms/msgbox.h"
#include "vantor/dialogs/dlgChangeVerifyCode.h"
#include "vantor/dialogs/dlgFacility.h"
#include "vantor/dialogs/dlgLogin.h"
#include "vantor/dialogs/dlgServerLogin.h"

namespace vantor {

namespace {

// Answers the sign-on's questions with modal dialogs. Each method copies the caller's values into
// a new dialog, shows it modally and, only on OK, copies the edited fields back, so a cancel
// leaves the arguments as they were. DialogUi holds no state of its own, and MakeDialogUi hands
// each caller a fresh one to own.
const char *kMessageCaption = "Vantor";

class DialogUi : public SignOnUi {
public:
    bool ServerDialog(ServerDialogData &data) override {
        dialogs::dlgServerLogin dialog;
        // data.again only sets ShownAgain here, and data.server is only written back, taken from
        // the typed server text rather than from the list passed in.
        dialog.Servers = data.servers;
        dialog.ServerPort = data.serverPort;
        dialog.TelnetPort = data.telnetPort;
        dialog.AccessCode = data.accessCode;
        dialog.VerifyCode = data.verifyCode;
        dialog.ShownAgain = data.again;
        dialog.Show(zor::vbModal);
        if (!dialog.OK) return false;
        data.server = dialog.ServerText;
        data.accessCode = dialog.AccessCode;
        data.verifyCode = dialog.VerifyCode;
        data.serverPort = dialog.ServerPort;
        data.telnetPort = dialog.TelnetPort;
        return true;
    }

    bool CodeDialog(std::string &accessCode, std::string &verifyCode) override {
        dialogs::dlgLogin dialog;
        dialog.AccessCode = accessCode;
        dialog.VerifyCode = verifyCode;
        dialog.Show(zor::vbModal);
        if (!dialog.OK) return false;
        accessCode = dialog.AccessCode;
        verifyCode = dialog.VerifyCode;
        return true;
    }

    int DivisionDialog(const std::vector<std::string> &names) override {
        dialogs::dlgFacility dialog;
        dialog.Names = names;
        dialog.Show(zor::vbModal);
        // Chosen is returned without an OK check, so whatever the dialog holds when it closes is
        // the answer.
        return dialog.Chosen;
    }

    bool ChangeVerifyDialog(std::string &oldCode, std::string &newCode,
                            std::string &again) override {
        dialogs::dlgChangeVerifyCode dialog;
        dialog.OldCode = oldCode;
        dialog.NewCode = newCode;
        dialog.NewCodeAgain = again;
        dialog.Show(zor::vbModal);
        if (!dialog.OK) return false;
        oldCode = dialog.OldCode;
        newCode = dialog.NewCode;
        again = dialog.NewCodeAgain;
        return true;
    }

    bool Message(const std::string &text, bool withCancel) override {
        // True only when the box answers OK; with withCancel false, only an OK button is asked
        // for.
        return zor::MsgBox(text, withCancel ? zor::vbOKCancel : zor::vbOKOnly, kMessageCaption) ==
               zor::vbOK;
    }
};

} // namespace

std::unique_ptr<SignOnUi> MakeDialogUi() { return std::make_unique<DialogUi>(); }

} // namespace vantor
