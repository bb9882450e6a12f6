// A window that is never shown; its list view is the scratch list the list
// sorting and the chooser copy rows and column headers into.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"

namespace zorvane {

class frmEmpty : public zor::Form {
  public:
    frmEmpty() : Form("frmEmpty") {}
    zor::ListView ListView{*this, "ListView"};
};

// The program's one frmEmpty, made on first use.
frmEmpty &EmptyForm();

} // namespace zorvane
