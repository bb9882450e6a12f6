#include "zorvane/common/frmEmpty.h"

namespace zorvane {

frmEmpty &EmptyForm() {
    static frmEmpty *form = new frmEmpty; // lives as long as the program's windows
    return *form;
}

} // namespace zorvane
