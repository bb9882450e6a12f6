// The behavioral-health lists' walks: the routine named in each request is
// spelled as that request has it (the server answers it under either
// spelling, so only the requests themselves tell).
#include "chart_bh_env.h"

#include "platform/forms/defaultform.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/frmAdm.h"
#include "zorvane/behavioral/frmGroup.h"

#include <set>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_walks_test_cases {

using namespace zorvane;
using namespace bh_env;

class BHWalks : public BHTest {
protected:
    void SetUp() override {
        BHTest::SetUp();
        gsDataViewStart = "01/01/20";
        gsDataViewEnd = "12/31/25";
        env->Server().registerProcedure(
            "WEX GENLIST", [this](varnix::Session &s, const varnix::Request &r) {
                const std::string xref = r.piece(5);
                if (xref.size() > 8 && rt::UCase(xref.substr(xref.size() - 8)) == "|ZORBHSC")
                    xrefs.insert(xref);
                return StandInRecordSet(s, r);
            });
    }
    void TearDown() override {
        zor::DiscardDefaultForm<frmAdm>();
        zor::DiscardDefaultForm<frmGroup>();
        BHTest::TearDown();
    }
    std::set<std::string> xrefs;
};

TEST_F(BHWalks, EachListNamesTheRoutineAsItsRequestSpellsIt) {
    auto &r = Robot::Get();
    // The chart's lists of the patient, then every patient's visits and
    // suicide forms a page at a time.
    InChart([&](frmChart &c) {
        VBool all = kFalse;
        int16_t max = 50;
        std::string start, end, key = "0", lastDate, lastIEN, back = "B";
        LoadBHVisitList(c.lvVisit, all, start, end, max, key, lastDate, lastIEN, back);
        LoadSuicideFormList(c.lvSuicide, all, start, end, max, key, lastDate, lastIEN, back);
    });
    frmAdm &adm = zor::DefaultForm<frmAdm>();
    adm.Show();
    r.Click(adm.cmdDisplay);
    adm.Unload();
    frmGroup &group = zor::DefaultForm<frmGroup>();
    group.Show();
    r.Click(group.cmdDisplay);
    group.Unload();
    EXPECT_EQ(xrefs,
              (std::set<std::string>{"SC:AD|ZORBHSC", "SC:ADM|ZorBHSC", "SC:MHCASE|ZORBHSC",
                                     "SC:MHGRP|ZORBHSC", "SC:MHRC|ZORBHSC", "SC:MHSUI|ZORBHSC",
                                     "SC:MHSUIV|ZORBHSC", "SC:MHTREAT|ZORBHSC"}));
}

} // namespace behavioral_walks_test_cases
