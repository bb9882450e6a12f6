/*
 * Gives the shared routines plain results from the general routine object's boxes and date
 * routines. Each call goes through goLib.Get(), which tries again to create the object while it is
 * still missing. A member's nonzero return code counts as failure and yields a fixed result: No
 * for a question, an empty string from VADT and ConvertDT, the text itself from DT, and false from
 * the checks.
 */
#include "zorvane/common/libcalls.h"

#include "platform/forms/msgbox.h"
#include "zorvane/common/globals.h"

namespace zorvane {

// Without the general routine object the boxes still reach the user, with
// the same captions.
void ErrMsg(const std::string &message) {
    if (auto lib = goLib.Get()) {
        lib->ErrMsg(message);
        return;
    }
    zor::MsgBox(message, zor::vbOKOnly | zor::vbCritical, "Error");
}

void InfoMsg(const std::string &message) {
    if (auto lib = goLib.Get()) {
        lib->InfoMsg(message);
        return;
    }
    zor::MsgBox(message, zor::vbOKOnly | zor::vbInformation, "Information");
}

int16_t GetYesOrNo(const std::string &prompt) {
    if (auto lib = goLib.Get()) {
        int16_t answer = zor::vbNo;
        // On a failed call the answer is No, whatever the routine left in answer.
        if (lib->GetYesOrNo(prompt, answer) == 0) return answer;
        return zor::vbNo;
    }
    return static_cast<int16_t>(
        zor::MsgBox(prompt, zor::vbYesNo | zor::vbQuestion | zor::vbDefaultButton2, "Confirm"));
}

std::string VADT(const std::string &text) {
    std::string out;
    if (auto lib = goLib.Get())
        if (lib->VADT(text, out) != 0) out.clear();
    return out;
}

std::string ConvertDT(const std::string &internal, const std::string &pattern) {
    std::string out;
    if (auto lib = goLib.Get())
        if (lib->ConvertDT(internal, pattern, out) != 0) out.clear();
    return out;
}

std::string DT(const std::string &text, const std::string &pattern) {
    // Starting from the text makes a missing object and a failed call both return it unchanged.
    std::string out = text;
    if (auto lib = goLib.Get())
        if (lib->DT(text, pattern, out) != 0) out = text;
    return out;
}

bool DateOK(const std::string &text) {
    zorlib::VBool ok = zorlib::kFalse;
    if (auto lib = goLib.Get())
        if (lib->DateOK(text, ok) != 0) ok = zorlib::kFalse;
    return ok != zorlib::kFalse;
}

bool TimeOK(const std::string &text) {
    zorlib::VBool ok = zorlib::kFalse;
    if (auto lib = goLib.Get())
        if (lib->TimeOK(text, ok) != 0) ok = zorlib::kFalse;
    return ok != zorlib::kFalse;
}

} // namespace zorvane
