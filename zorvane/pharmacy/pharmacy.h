// The pharmacy windows the chart opens: their openers and the visit
// medications' text measure, set once at program start.
#pragma once

namespace zorvane {

void ConnectPharmacy();

} // namespace zorvane
