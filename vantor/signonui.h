// What the connection asks of the user: the sign-on dialogs and the
// library's message boxes. The Server uses the real dialogs; keeping them
// behind this seam keeps the connection logic free of window code.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vantor {

struct ServerDialogData {
    std::vector<std::string> servers; // list order, first shown first
    std::string server;               // out: the server text chosen
    std::string accessCode;           // in/out: kept when the dialog shows again
    std::string verifyCode;
    int serverPort = 8000;
    int telnetPort = 23;
    bool again = false; // shown again after a failed connection attempt
};

class SignOnUi {
public:
    virtual ~SignOnUi() = default;
    // False on Cancel.
    virtual bool ServerDialog(ServerDialogData &data) = 0;
    virtual bool CodeDialog(std::string &accessCode, std::string &verifyCode) = 0;
    // Index of the chosen division, or -1 when the dialog was closed without OK.
    virtual int DivisionDialog(const std::vector<std::string> &names) = 0;
    // The entries of the verify-code dialog; they come in holding the
    // previous attempt's entries. False on Cancel.
    virtual bool ChangeVerifyDialog(std::string &oldCode, std::string &newCode,
                                    std::string &again) = 0;
    // A message box with OK, or with OK and Cancel; true when OK was chosen.
    virtual bool Message(const std::string &text, bool withCancel) = 0;
};

// The library's own dialogs.
std::unique_ptr<SignOnUi> MakeDialogUi();

} // namespace vantor
