// The referral save end to end: the checks, and what reaches the stand-in's
// globals for a new referral, a modified one and its findings lines.
#include "referral_form_env.h"

using namespace zorvane;
using namespace referral_form_env;

namespace {

class ReferralSave : public ReferralForm {
protected:
    void SetUp() override {
        ReferralForm::SetUp();
        ConnectReferralForm();
    }
    std::string Node(const std::string &global, const varnix::Subs &subs) {
        return env->Server().globals().get(global, subs);
    }
    int Filings() { return env->Server().requestCount("WEX FILER"); }
};

TEST_F(ReferralSave, TheChecksInOrderFileNothing) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        const int before = Filings();
        struct Step {
            std::function<void()> set;
            std::string message;
            zor::Control *focus;
        };
        const Step steps[] = {
            {[&] { f.txtInitDate.SetText(""); }, "Initiated Date Not Entered!", &f.txtInitDate},
            {[&] { f.txtInitDate.SetText("XYZ"); }, "Initiated Date Is Not A Proper Date!", &f.txtInitDate},
            {[&] { f.txtInitDate.SetText("T"); }, "Purpose Of Referral Not Entered!", &f.txtPurpose},
            {[&] { f.txtPurpose.SetText("KNEE"); }, "Priority Not Entered!", &f.txtPriority},
            {[&] { f.txtPriority.SetText("00"); }, "Priorities Must Be Between 1 and 99!", &f.txtPriority},
            {[&] {
                 f.txtPriority.SetText("1");
                 r.OnModal("frmChoose", [&](zor::Form &d) { r.Click(d, "cmdExit"); });
             },
             "ICD Category Was Not Chosen!", nullptr},
            {[&] {
                 gsRefICDCategory = "MUSCULOSKELETAL", gsRefICDCategoryIEN = "1";
                 r.OnModal("frmChoose", [&](zor::Form &d) { r.Click(d, "cmdExit"); });
             },
             "CPT Category Was Not Chosen!", nullptr},
            {[&] { gsRefCPTCategory = "SURGERY", gsRefCPTCategoryIEN = "1"; }, "Primary Vendor Was Not Chosen!",
             &f.rbRefType[0]},
            {[&] {
                 gsRefVendor = "VALLEY ORTHOPEDICS", gsRefVendorIEN = "1";
                 r.Click(f.cmdAddFindings);
             },
             "Click OK or Cancel to continue!", &f.cmdOkFindings},
            {[&] {
                 r.Click(f.cmdCancelFindings);
                 f.txtPurpose.SetText("KNEE^HIP");
             },
             "Purpose Of Referral", &f.txtPurpose},
        };
        for (const Step &s : steps) {
            s.set();
            r.ExpectMsgBox(s.message);
            r.Click(f.cmdSave);
            ASSERT_TRUE(f.IsLoaded()) << s.message;
            if (s.focus) {
                EXPECT_TRUE(s.focus->HasFocus()) << s.message;
            }
        }
        EXPECT_EQ(f.txtInitDate.Text(), "03/14/26");
        EXPECT_EQ(Filings(), before);
    });
}

TEST_F(ReferralSave, AModifiedReferralIsFiledInPlace) {
    auto &r = Robot::Get();
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        r.Retype(f.txtPurpose, "HIP REVISION");
        r.Retype(f.txtNotes, "");
        // In-house: the vendor goes, the other provider stays.
        r.Click(f.rbRefType[2]);
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "OPTOMETRY"); });
        r.Click(f.cmdVendor);
        // A stored line edited, one removed, one added.
        r.ChooseRow(f.lvMedHXFindings, 1);
        r.Click(f.cmdEditFindings);
        r.Retype(f.txtFindings, "PAIN DAY AND NIGHT");
        r.Click(f.cmdOkFindings);
        r.ChooseRow(f.lvMedHXFindings, 2);
        r.Click(f.cmdDeleteFindings);
        r.Click(f.cmdAddFindings);
        r.Type(f.txtFindings, "new line");
        r.Click(f.cmdOkFindings);
        ASSERT_EQ(f.lvMedHXFindings.ListItems().Count(), 2);
        EXPECT_EQ(f.lvMedHXFindings.ListItems()(1).SubItem(2), "1");
        EXPECT_EQ(f.lvMedHXFindings.ListItems()(1).Text(), "03/14/26");
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    const std::string zero = Node("SIVRAREF", {"21", "0"});
    EXPECT_EQ(Node("SIVRAREF", {"21", "12"}), "HIP REVISION");
    EXPECT_EQ(varnix::Subs{}.size(), 0u);
    auto piece = [](const std::string &t, int n) {
        size_t s = 0;
        for (int i = 1; i < n; ++i) s = t.find('^', s) + 1;
        return t.substr(s, t.find('^', s) - s);
    };
    EXPECT_EQ(piece(zero, 4), "N");
    EXPECT_EQ(piece(zero, 7), "");  // vendor emptied by the type
    EXPECT_EQ(piece(zero, 9), "2"); // other provider kept
    EXPECT_EQ(piece(zero, 2), "2024-0021");
    // An in-patient keeps its expected dates.
    const std::string eleven = Node("SIVRAREF", {"21", "11"});
    EXPECT_EQ(piece(eleven, 5), "3240130");
    EXPECT_EQ(piece(eleven, 7), "3240202");
    EXPECT_EQ(piece(eleven, 9), "3");
    // Findings: 1 rewritten, 3 deleted, one new.
    EXPECT_EQ(Node("SIVRACOM", {"1", "1", "1", "0"}), "PAIN DAY AND NIGHT");
    EXPECT_EQ(Node("SIVRACOM", {"3", "0"}), "");
    EXPECT_EQ(Node("SIVRACOM", {"4", "1", "1", "0"}), "NEW LINE");
    EXPECT_EQ(piece(Node("SIVRACOM", {"4", "0"}), 3), "21");
}

TEST_F(ReferralSave, ANewReferralTakesTheNextNumbers) {
    auto &r = Robot::Get();
    for (const char *expected : {"5051012642", "5051012643"}) {
        OpenForm(0, [&](frmSivra &f) {
            r.Type(f.txtPurpose, "knee");
            r.Type(f.txtPriority, "2");
            gsRefICDCategory = "MUSCULOSKELETAL", gsRefICDCategoryIEN = "1";
            gsRefCPTCategory = "SURGERY", gsRefCPTCategoryIEN = "1";
            r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "VALLEY ORTHOPEDICS"); });
            r.Click(f.cmdVendor);
            r.Click(f.cmdSave);
            EXPECT_FALSE(f.IsLoaded());
        });
        EXPECT_EQ(gsRefNumber, expected);
        const std::string zero = Node("SIVRAREF", {gsReferralIEN, "0"});
        EXPECT_NE(zero.find(expected), std::string::npos) << zero;
    }
    // The snapshot of the patient and the coverage at today.
    const std::string exp = Node("SIVRAREF", {gsReferralIEN, "51"});
    EXPECT_EQ(exp.substr(0, exp.find('^')), "REFERRAL,RUTH");
    EXPECT_NE(exp.find("Y^N^Y"), std::string::npos) << exp;
    EXPECT_NE(exp.find("505101"), std::string::npos) << exp;
}

} // namespace
