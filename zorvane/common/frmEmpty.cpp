#include "zorvane/common/frmEmpty.h"

#include "platform/forms/defaultform.h"

namespace zorvane {

frmEmpty &EmptyForm() {
    // Kept for reuse, and released with the other windows at the end.
    return zor::DefaultForm<frmEmpty>();
}

} // namespace zorvane
