// The vendor and provider look-up against the stand-in: "UNSPECIFIED", the
// one-hit rule of each side, the two lists paging apart, and what OK, Close
// and the close box write.
#include "referral_form_env.h"

#include "zorvane/referral/frmVendors.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_vendors_test_cases {

using namespace zorvane;
using namespace referral_form_env;

using Lines = std::vector<std::string>;

// Each test fills the four referral globals, opens frmVendors modally through Show and then
// compares the globals with what OK, Close or the close box left in them.
class VendorLookUp : public ReferralForm {
protected:
    std::vector<std::string> Requests() { return env->Server().recorded("referral lists"); }
    // The modal hook must be registered before window.Show, because a modal Show only returns once
    // the form is unloaded. The flag fails the test when no modal form ever appeared.
    void Show(const std::function<void(frmVendors &)> &steps) {
        bool ran = false;
        Robot::Get().OnModal("frmVendors", [&](zor::Form &f) {
            ran = true;
            steps(dynamic_cast<frmVendors &>(f));
            // If the steps left the form open, unloading it here is what lets window.Show return.
            if (f.IsLoaded()) f.Unload();
        });
        frmVendors window;
        window.Show(zor::vbModal);
        EXPECT_TRUE(ran);
    }
    // Both helpers use the same order: vendor, vendor IEN, other provider, provider IEN. A whole
    // case can then be compared with one Lines value, which must have at least four entries.
    static void SetGlobals(const Lines &values) {
        gsRefVendor = values[0], gsRefVendorIEN = values[1];
        gsRefOtherProvider = values[2], gsRefOtherProviderIEN = values[3];
    }
    static Lines Globals() { return {gsRefVendor, gsRefVendorIEN, gsRefOtherProvider, gsRefOtherProviderIEN}; }
};

TEST_F(VendorLookUp, UnspecifiedAndOneHitMoveOn) {
    auto &r = Robot::Get();
    // Only the vendor side is seeded, so the vendor display button starts enabled and the provider
    // one disabled.
    SetGlobals({"unspecified", "7", "", ""});
    Show([&](frmVendors &w) {
        EXPECT_EQ(w.Caption(), "Primary Vendors/Other Providers");
        EXPECT_EQ(w.txtVendor.Text(), "unspecified");
        EXPECT_TRUE(w.cmdDisplay1.Enabled());
        EXPECT_FALSE(w.cmdDisplay2.Enabled());
        EXPECT_TRUE(w.txtVendor.HasFocus());
        // Answered without the server, in any case.
        r.Click(w.cmdDisplay1);
        EXPECT_TRUE(Requests().empty());
        // Rows joins a row's columns with "|".
        EXPECT_EQ(Rows(w.lvVendors), (Lines{"UNSPECIFIED|....|...."}));
        EXPECT_EQ(w.txtVendor.Text(), "UNSPECIFIED");
        EXPECT_TRUE(w.txtProvider.HasFocus());
        // One provider found: on to OK.
        r.Type(w.txtProvider, "bell");
        r.PressKey(w.txtProvider, zor::vbKeyReturn);
        // The request carries the typed text upper-cased, then 50, then an empty paging position.
        EXPECT_EQ(Requests().back(), "ZOR GETSIVRAPROV^BELL^50^^");
        EXPECT_EQ(w.txtProvider.Text(), "BELLWEATHER,OTIS DO");
        EXPECT_TRUE(w.cmdOK.HasFocus());
        r.Click(w.cmdOK);
    });
    // "UNSPECIFIED" is no vendor entry: no IEN.
    EXPECT_EQ(Globals(), (Lines{"UNSPECIFIED", "", "BELLWEATHER,OTIS DO", "2"}));
    // A vendor by the beginning of its employer number; an inactive one is
    // not offered.
    Show([&](frmVendors &w) {
        r.Retype(w.txtVendor, "8");
        r.Click(w.cmdDisplay1);
        // "8" begins both active employer numbers, so the list keeps two rows and the focus stays
        // in the vendor box. "81" below matches one vendor, which moves the focus on.
        EXPECT_EQ(Requests().back(), "ZOR GETVENDORS^8^50^^");
        EXPECT_EQ(Rows(w.lvVendors), (Lines{"MESA CARDIOLOGY ASSOCIATES|82-2000002|2", "VALLEY ORTHOPEDICS|81-1000001|1"}));
        EXPECT_TRUE(w.txtVendor.HasFocus());
        r.Retype(w.txtVendor, "81");
        r.PressKey(w.txtVendor, zor::vbKeyReturn);
        EXPECT_EQ(w.txtVendor.Text(), "VALLEY ORTHOPEDICS");
        EXPECT_TRUE(w.txtProvider.HasFocus());
        r.Click(w.cmdOK);
    });
    EXPECT_EQ(Globals(), (Lines{"VALLEY ORTHOPEDICS", "1", "BELLWEATHER,OTIS DO", "2"}));
}

TEST_F(VendorLookUp, EachListPagesFromItsOwnPosition) {
    auto &r = Robot::Get();
    // A page limit of 1 gives each list one real row and a "..MORE" row 2. The limit lasts for the
    // whole test.
    env->Server().globals().set("ZORRCSP", {"PAGE LIMIT"}, "1");
    SetGlobals({"", "", "", ""});
    Show([&](frmVendors &w) {
        r.Type(w.txtVendor, "?");
        r.Click(w.cmdDisplay1);
        EXPECT_EQ(w.txtVendor.Text(), "");
        EXPECT_EQ(Rows(w.lvVendors), (Lines{"MESA CARDIOLOGY ASSOCIATES|82-2000002|2", "..MORE|....|...."}));
        r.Type(w.txtProvider, "?");
        r.Click(w.cmdDisplay2);
        EXPECT_EQ(Rows(w.lvProviders), (Lines{"ARCHER,NAOMI MD|1", "..MORE|...."}));
        // The vendors' next page with the box's text of the moment.
        r.Type(w.txtVendor, "zzz");
        // The next-page request sent with "ZZZ" finds no vendors, and this message is expected for
        // it.
        r.ExpectMsgBox("No Vendors Returned! :0");
        r.ChooseRow(w.lvVendors, 2);
        r.DblClick(w.lvVendors);
        // The 1 is the vendor list's own position after its first page. The provider request below
        // also sends 1, counted from its own list.
        EXPECT_EQ(Requests().back(), "ZOR GETVENDORS^ZZZ^50^1^");
        r.Retype(w.txtVendor, "");
        // Return on the list pages just as a double-click on the "..MORE" row does.
        r.PressKey(w.lvVendors, zor::vbKeyReturn);
        EXPECT_EQ(Requests().back(), "ZOR GETVENDORS^^50^1^");
        EXPECT_EQ(Rows(w.lvVendors),
                  (Lines{"MESA CARDIOLOGY ASSOCIATES|82-2000002|2", "VALLEY ORTHOPEDICS|81-1000001|1"}));
        r.ChooseRow(w.lvProviders, 2);
        r.DblClick(w.lvProviders);
        EXPECT_EQ(Requests().back(), "ZOR GETSIVRAPROV^^50^1^");
        EXPECT_EQ(Rows(w.lvProviders), (Lines{"ARCHER,NAOMI MD|1", "BELLWEATHER,OTIS DO|2"}));
        // A row chosen goes into its box.
        r.ChooseRow(w.lvVendors, 2);
        r.DblClick(w.lvVendors);
        EXPECT_EQ(w.txtVendor.Text(), "VALLEY ORTHOPEDICS");
        EXPECT_TRUE(w.txtProvider.HasFocus());
        r.ChooseRow(w.lvProviders, 1);
        r.PressKey(w.lvProviders, zor::vbKeyReturn);
        EXPECT_EQ(w.txtProvider.Text(), "ARCHER,NAOMI MD");
        EXPECT_TRUE(w.cmdOK.HasFocus());
        r.Click(w.cmdOK);
    });
    EXPECT_EQ(Globals(), (Lines{"VALLEY ORTHOPEDICS", "1", "ARCHER,NAOMI MD", "1"}));
}

TEST_F(VendorLookUp, WhatOkCloseAndTheCloseBoxWrite) {
    auto &r = Robot::Get();
    // Nonempty start values let "nothing written" be told apart from "cleared".
    const Lines start = {"OLD VENDOR", "9", "OLD PROVIDER", "8"};
    struct Case {
        const char *what;
        std::function<void(frmVendors &)> steps;
        Lines after;
    };
    // The page limit is set inside the steps, so each list shows one entry and then "..MORE".
    // Typing "?" also empties the boxes, as the earlier test shows.
    auto list = [&](frmVendors &w) {
        env->Server().globals().set("ZORRCSP", {"PAGE LIMIT"}, "1");
        r.Retype(w.txtVendor, "?");
        r.Click(w.cmdDisplay1);
        r.Retype(w.txtProvider, "?");
        r.Click(w.cmdDisplay2);
    };
    const Case cases[] = {
        {"both boxes emptied, no row",
         [&](frmVendors &w) {
             r.Retype(w.txtVendor, "");
             r.Retype(w.txtProvider, "");
             r.Click(w.cmdOK);
         },
         {"", "", "", ""}},
        {"text and no row keep the globals", [&](frmVendors &w) { r.Click(w.cmdOK); }, start},
        {"a selected row wins over an emptied box",
         [&](frmVendors &w) {
             list(w);
             r.ChooseRow(w.lvVendors, 1);
             r.Retype(w.txtVendor, "");
             r.Retype(w.txtProvider, "");
             r.Click(w.cmdOK);
         },
         {"MESA CARDIOLOGY ASSOCIATES", "2", "", ""}},
        {"a selected \"..MORE\" row is never taken",
         [&](frmVendors &w) {
             list(w);
             r.ChooseRow(w.lvVendors, 2);
             r.ChooseRow(w.lvProviders, 2);
             // "?" emptied the boxes: text again, as a user would type.
             r.Type(w.txtVendor, "m");
             r.Type(w.txtProvider, "a");
             r.Click(w.cmdOK);
         },
         start},
        {"Close writes nothing",
         [&](frmVendors &w) {
             list(w);
             r.ChooseRow(w.lvVendors, 1);
             r.Click(w.cmdExit);
         },
         start},
        {"the close box writes nothing",
         [&](frmVendors &w) {
             list(w);
             r.ChooseRow(w.lvProviders, 1);
             r.CloseWindow(w);
         },
         start},
    };
    // Each case starts again from the start globals, so no case depends on what the one before it
    // wrote.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetGlobals(start);
        Show(c.steps);
        EXPECT_EQ(Globals(), c.after);
    }
}

} // namespace referral_vendors_test_cases
