// A window with one button that opens another window, as a chart button
// does: each click is a user action of its own, so that an opening is swept
// as the user takes it.
//
//     opener_env::frmOpener opener(ShowAddMeas);
//     opener.Show();
//     opener_env::Open(opener, "frmAddMeas", [&](zor::Form &f) { ... });
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/testing/robot.h"

#include <functional>
#include <string>

namespace opener_env {

class frmOpener : public zor::Form {
public:
    explicit frmOpener(std::function<void()> open) : Form("frmOpener") {
        Move(0, 0, 3000, 1200);
        cmdOpen.Move(120, 120, 1500, 375);
        cmdOpen.Click = [open] { open(); };
    }
    zor::CommandButton cmdOpen{*this, "cmdOpen", "&Open"};
};

// Opens the window `name` with a click and runs `inside` on it; the window
// is closed afterwards as the user closes it.
inline void Open(frmOpener &opener, const std::string &name,
                 const std::function<void(zor::Form &)> &inside) {
    auto &r = zor::robot::Robot::Get();
    r.OnModal(name, [&](zor::Form &f) {
        inside(f);
        if (f.IsLoaded()) r.CloseWindow(f);
    });
    r.Click(opener.cmdOpen);
}

} // namespace opener_env
