// The trouble-shooting window: an inventory of the running program (every
// loaded window with each of its controls, then the remote procedures the
// program uses) for developers, which it can print.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <string>
#include <vector>

namespace zorvane {

class frmTroubleShoot : public zor::Form {
public:
    frmTroubleShoot();

    zor::CommandButton cmdPrintTrouble{*this, "cmdPrintTrouble", "&Print"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};
    zor::ControlArray<zor::Frame> frTroubleShoot{"frTroubleShoot"};
    zor::ListView *lvTroubleShoot = nullptr;
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // Prints every row in the list's order on the default printer. False
    // (after telling the user) when there is no printer or printing failed.
    bool PrintTrouble();
    void PrintTroubleHeading();

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    std::unique_ptr<zor::ListView> list_;
    int page_ = 1;
};

// The remote procedures the list names after the windows' controls.
const std::vector<std::string> &TroubleShootProcedures();

} // namespace zorvane
