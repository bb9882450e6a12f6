// The patient options menu: a modal menu whose buttons are made at run time
// from gaOptionCaptions (gnOptionMode 4).
#pragma once

#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <string>
#include <vector>

namespace zorvane {

class frmOpt : public zor::Form {
public:
    frmOpt();

    zor::Label lblPatOpt{*this, "lblPatOpt", "Qorvel Zorvane"};
    zor::Frame panOptions{*this, "panOptions"};
    zor::Label lblOptions{panOptions, "lblOptions", "Patient Options"};
    zor::Label panStatus{panOptions, "panStatus"};
    zor::Image Image1{panOptions, "Image1"};
    zor::ControlArray<zor::CommandButton> cmdOption{"cmdOption"};

    void BuildOptionButtons();
    // Index (from 1) of the widest caption; 1 when there are fewer than two.
    int LongestCaption(const std::vector<std::string> &captions) const;
    void UnloadOptionButtons();

protected:
    void Form_Load() override;

private:
    void cmdOption_Click(int index);
};

} // namespace zorvane
