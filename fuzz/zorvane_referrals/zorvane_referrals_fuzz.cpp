// The chart's referral list: the site parameters, the first page of
// "ZOR GETREFERRALS" and, when it ends in a "..MORE" row, the next page
// read in its place. The input holds the three replies cut at NUL bytes
// (list, next page, site parameters); the transport never hands on a NUL.
#include "fuzz/common/fuzz_support.h"
#include "fuzz/common/zorvane_env.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_specials.h"

using namespace zorfuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartZorvane();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartZorvane();
    static zorvane::frmChart *chart = new zorvane::frmChart;
    std::vector<std::string> parts = Split(View(data, size), '\0');
    parts.resize(3);
    ServerAnswers(parts[2] + '\x04');
    chart->GetSiteParameters();
    ServerAnswers(parts[0] + '\x04');
    chart->LoadRefs();
    auto &rows = chart->lvSpecials.ListItems();
    int more = 0;
    for (int i = 1; i <= rows.Count(); ++i)
        if (rows(i).Text() == "..MORE") more = i;
    if (more > 0) {
        ServerAnswers(parts[1] + '\x04');
        chart->GetMore(more);
    }
    // Edit and Display act only on a row whose IEN column is an entry number.
    for (int i = 1; i <= rows.Count() && i <= 64; ++i) {
        chart->lvSpecials.SetSelectedItem(&rows(i));
        const std::string ien = chart->Specials().SelectedReferralIEN();
        for (char c : ien) ZORFUZZ_CHECK((c >= '0' && c <= '9') || c == '.');
    }
    return 0;
}
