// The face-sheet reply: the check, the split into sections and the rows of
// the list that shows them.
#include "fuzz/common/fuzz_support.h"
#include "fuzz/common/zorvane_env.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "zorvane/chart/facesheet.h"

using namespace zorfuzz;

namespace {
struct FaceForm : zor::Form {
    FaceForm() : zor::Form("frmFuzzFace") {}
    zor::ListView lvFace{*this, "lvFace"};
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartZorvane();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartZorvane();
    static FaceForm *form = new FaceForm;
    const std::string reply(View(data, size));
    zorvane::FaceSheetSections sections;
    const bool ok = zorvane::CheckFaceSheetReply(reply);
    // The split runs on what the check let through, and on anything else
    // too: it must hold whatever arrives.
    zorvane::SplitFaceSheet(reply, sections);
    // A section's count (up to 32767) decides its rows, items missing shown
    // empty; lists that long take the list view seconds to fill, so the
    // rows are shown only for lists of a size a face sheet has.
    size_t entries = 0;
    for (const auto *list : {&sections.aTribes, &sections.aMedicare, &sections.aMedicaid,
                             &sections.aPrivateInsurance, &sections.aOtherNames,
                             &sections.aOtherRegistrations, &sections.aHomeLocation,
                             &sections.aAdditionalInfo})
        entries += list->size();
    if (ok && entries <= 500) zorvane::ShowFaceSheetRows(sections, form->lvFace);
    for (const auto *list : {&sections.aTribes, &sections.aMedicare, &sections.aMedicaid,
                             &sections.aPrivateInsurance, &sections.aOtherNames,
                             &sections.aOtherRegistrations, &sections.aHomeLocation,
                             &sections.aAdditionalInfo})
        ZORFUZZ_CHECK(list->size() <= 32768); // counts are 16-bit
    zorvane::FaceSheetDate(reply);
    zorvane::FaceSheetDate(reply, true);
    return 0;
}
