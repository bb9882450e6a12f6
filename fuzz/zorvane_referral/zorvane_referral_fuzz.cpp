// A referral's "DATA" record converted into the current referral, in each
// of the modes that read it. The first byte chooses the mode.
#include "fuzz/common/fuzz_support.h"
#include "fuzz/common/zorvane_env.h"
#include "zorvane/referral/currentreferral.h"

using namespace zorfuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartZorvane();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartZorvane();
    if (size == 0) return 0;
    static const int16_t modes[] = {0, 2, 3, 4};
    zorvane::gnReferralMode = modes[data[0] & 3];
    const std::string record(View(data + 1, size - 1));
    zorvane::FormatReferralData(record);
    ZORFUZZ_CHECK(!zorvane::gbRefHasServiceCategories && !zorvane::gbRefHasDiagnoses &&
                  !zorvane::gbRefHasProcedures && !zorvane::gbRefHasComments);
    return 0;
}
