#include "zorvane/clinical/probentry.h"

#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

namespace zorvane {

void PlaceEntryBanner(zor::Form &form, zor::Label &panStatus) {
    PlaceBannerLabels(form, {
                                {"lblName", "Patient's Full Name", 120, 120, 3600},
                                {"lblSSN", "Social Security Number", 120, 390, 1560},
                                {"lblChartNo", "Chart Number", 1800, 390, 1920},
                                {"lblDOB", "Date of Birth", 120, 660, 1560},
                                {"lblSex", "Sex", 1800, 660, 600},
                                {"lblAge", "Age", 2520, 660, 1200},
                            });
    panStatus.SetBorderStyle(1);
    panStatus.SetAlignment(zor::vbCenter);
}

void ShowEntryBanner(zor::Form &form, zor::Label &panStatus) {
    ShowPatientBanner(form);
    panStatus.SetCaption(gsUserName + " in " + ServerFacility());
}

bool HoldsAnyOf(const std::string &text, const std::string &chars) {
    return text.find_first_of(chars) != std::string::npos;
}

bool SwallowRefusedKey(int &keyAscii, const std::string &refused) {
    if (keyAscii <= 0 || keyAscii > 255 ||
        refused.find(static_cast<char>(keyAscii)) == std::string::npos)
        return false;
    keyAscii = 0;
    zor::Beep();
    return true;
}

void DropRefusedCharacters(zor::TextBox &box, const std::string &refused) {
    const std::string text = box.Text();
    if (!HoldsAnyOf(text, refused)) return;
    const int caret = box.SelStart();
    std::string kept;
    int caretKept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (refused.find(text[i]) != std::string::npos) continue;
        if (static_cast<int>(i) < caret) ++caretKept;
        kept += text[i];
    }
    zor::Beep();
    box.SetText(kept);
    box.SetSelStart(caretKept);
}

void GuardEntryBox(zor::TextBox &box, const std::string &refused) {
    box.SetUpperCase(true);
    box.KeyPress = [refused](int &keyAscii) { SwallowRefusedKey(keyAscii, refused); };
    box.Change = [&box, refused] { DropRefusedCharacters(box, refused); };
}

int SendFilingRequest(const std::string &request) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    std::string reply;
    if (auto server = goServer.Get()) server->Execute(request, reply);
    gsChartDataReply = reply;
    zor::Screen::SetMousePointer(zor::vbDefault);
    return ReplyCount(gsChartDataReply);
}

} // namespace zorvane
