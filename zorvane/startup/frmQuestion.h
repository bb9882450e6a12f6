// The small box that asks for a text; the terminal windows ask it for the
// host to connect to (gnQuestionMode 0). OK stores the text in gsTelnetHost,
// Cancel leaves it as it was; the box unloads itself either way.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

namespace zorvane {

class frmQuestion : public zor::Form {
public:
    frmQuestion();

    zor::TextBox txtEntry{*this, "txtEntry"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "&Cancel"};

protected:
    void Form_Load() override;

private:
    void cmdOK_Click();
};

} // namespace zorvane
