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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartZorvane();
    static FaceForm *form = new FaceForm;
    const std::string reply(View(data, size));
    zorvane::FaceSheetSections sections;
    const bool ok = zorvane::CheckFaceSheetReply(reply);
    // The split runs on what the check let through, and on anything else
    // too: it must hold whatever arrives.
    zorvane::SplitFaceSheet(reply, sections);
    if (ok) zorvane::ShowFaceSheetRows(sections, form->lvFace);
    for (const auto *list : {&sections.aTribes, &sections.aMedicare, &sections.aMedicaid,
                             &sections.aPrivateInsurance, &sections.aOtherNames,
                             &sections.aOtherRegistrations, &sections.aHomeLocation,
                             &sections.aAdditionalInfo})
        ZORFUZZ_CHECK(list->size() <= reply.size() + 1);
    zorvane::FaceSheetDate(reply);
    zorvane::FaceSheetDate(reply, true);
    return 0;
}
