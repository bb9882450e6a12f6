// Referral templates through the referral form against the stand-in: the
// template chosen in the server list chooser, its values, sections and
// history lines taken over, the error replies, malformed sections and the
// template's referral filed by Save.
#include "referral_form_env.h"

#include "zorvane/referral/frmLocations.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_template_test_cases {

using namespace zorvane;
using namespace referral_form_env;

using Lines = std::vector<std::string>;

class ReferralTemplates : public ReferralForm {
protected:
    void SetUp() override {
        ReferralForm::SetUp();
        ConnectReferralForm();
    }
    std::vector<std::string> Requests() { return env->Server().recorded("referral templates"); }
    std::string Node(const std::string &global, const varnix::Subs &subs) {
        return env->Server().globals().get(global, subs);
    }
    // "ZOR GETREFERRALDEF" answers `records` (joined as a counted reply),
    // or `raw` when given.
    void ServeTemplate(const Lines &records, const char *raw = nullptr) {
        std::string reply;
        for (const std::string &r : records)
            reply += r + "\x1e";
        if (raw) reply = raw;
        env->Server().registerProcedure("ZOR GETREFERRALDEF", [reply](varnix::Session &s, const varnix::Request &r) {
            s.server.record("referral templates", r.text);
            return reply;
        });
    }
    // The template button with the template of `name` chosen from the
    // whole list.
    static void ChooseTemplate(frmSivra &f, const std::string &name) {
        auto &r = Robot::Get();
        r.OnModal("frmLocations", [&r, name](zor::Form &d) {
            auto &c = dynamic_cast<frmLocations &>(d);
            r.Retype(c.txtEntry, "?");
            r.Click(c.cmdDisplay);
            r.ChooseRow(c.lvLocations, name);
            r.Click(c.cmdOK);
        });
        r.Click(f.cmdTemplate);
    }
    static bool Entry(frmSivra &f) {
        return f.cmdOkFindings.Visible() && f.txtFindings.Enabled() && !f.cmdAddFindings.Enabled();
    }
};

TEST_F(ReferralTemplates, ATemplateFillsTheFormSectionsAndFindings) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        // One match of the typed name is taken at once.
        r.OnModal("frmLocations", [&](zor::Form &d) {
            auto &c = dynamic_cast<frmLocations &>(d);
            EXPECT_EQ(c.Caption(), "Referral Template");
            EXPECT_EQ(c.txtEntry.Text(), "");
            r.Type(c.txtEntry, "knee");
            r.Click(c.cmdDisplay);
        });
        r.Click(f.cmdTemplate);
        EXPECT_EQ(gsRefTemplateName, "KNEE CONSULT");
        EXPECT_EQ(Requests(), (Lines{"ZOR GETREFERRALDEF^1^"}));
        EXPECT_TRUE(f.bChanged);
        EXPECT_EQ(f.lblProvider.Caption(), "NURSE,NORA");
        EXPECT_EQ(gsChosenProviderIEN, "4");
        EXPECT_EQ(f.lblReqFacility.Caption(), "NORTHSIDE CLINIC");
        EXPECT_EQ(f.lblICDCategory.Caption(), "MUSCULOSKELETAL");
        EXPECT_EQ(f.lblCPTCategory.Caption(), "SURGERY");
        EXPECT_EQ(f.txtPriority.Text(), "2");
        EXPECT_EQ(f.txtPurpose.Text(), "KNEE PAIN EVALUATION");
        EXPECT_EQ(f.txtNotes.Text(), "CALL BEFORE SCHEDULING");
        EXPECT_EQ(f.cbPayor.Text(), "MEDICAID");
        EXPECT_TRUE(f.rbRefType[0].Value());
        EXPECT_EQ(f.lblReferredTo.Caption(), "VALLEY ORTHOPEDICS");
        EXPECT_TRUE(f.lblReferredToProv.Visible());
        EXPECT_EQ(f.lblReferredToProv.Caption(), "ARCHER,NAOMI MD");
        EXPECT_TRUE(f.rbPatType[1].Value());
        EXPECT_EQ(Visible({&f.lblVisit1, &f.lblVisit2, &f.lblBegin1, &f.lblEnd1}), (Lines{"lblVisit1", "lblVisit2"}));
        EXPECT_EQ(f.lblVisit1.Caption(), "# Of Visits");
        EXPECT_EQ(f.lblVisit2.Caption(), "3");
        // The sections, sized from 1 to their counts.
        EXPECT_TRUE(gbRefHasServiceCategories);
        EXPECT_EQ(gaRefServiceCategories, (Lines{"", "ORTHOPEDICS", "PHYSICAL THERAPY"}));
        EXPECT_EQ(gaRefServiceCategoryIENs, (Lines{"", "1", "4"}));
        EXPECT_TRUE(gbRefHasDiagnoses);
        EXPECT_EQ(gaRefDxIEN, (Lines{"", "1", "2"}));
        EXPECT_EQ(gaRefDxCode, (Lines{"", "M17.11", "M25.561"}));
        EXPECT_EQ(gaRefDxText, (Lines{"", "PRIMARY OSTEOARTHRITIS, RIGHT KNEE", "PAIN IN RIGHT KNEE"}));
        EXPECT_EQ(gaRefDxNarrative, (Lines{"", "RIGHT KNEE", ""}));
        EXPECT_EQ(gaRefDxStatus, (Lines{"", "FINAL", "PROVISIONAL"}));
        EXPECT_TRUE(gbRefHasProcedures);
        EXPECT_EQ(gaRefPxCode, (Lines{"", "27447"}));
        EXPECT_EQ(gaRefPxText, (Lines{"", "TOTAL KNEE ARTHROPLASTY"}));
        EXPECT_EQ(gaRefPxStatus, (Lines{"", "PROVISIONAL"}));
        // The history lines wait in the findings panel; Save and the
        // template button refuse until OK or Cancel.
        EXPECT_EQ(f.txtFindings.Text(), "PAIN FOR TWO YEARS\r\nFAILED INJECTIONS\r\nXRAY: BONE ON BONE");
        EXPECT_TRUE(Entry(f));
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.Click(f.cmdSave);
        EXPECT_TRUE(f.IsLoaded());
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.Click(f.cmdTemplate);
        EXPECT_TRUE(f.cmdOkFindings.HasFocus());
        r.Click(f.cmdCancelFindings);
        // The same template again applies nothing.
        r.OnModal("frmLocations", [&](zor::Form &d) {
            auto &c = dynamic_cast<frmLocations &>(d);
            EXPECT_EQ(c.txtEntry.Text(), "KNEE CONSULT");
            r.Click(c.cmdDisplay);
        });
        r.Click(f.cmdTemplate);
        EXPECT_EQ(Requests().size(), 1u);
        EXPECT_EQ(f.txtFindings.Text(), "");
        // Closing the chooser applies nothing either.
        r.OnModal("frmLocations", [&](zor::Form &d) { r.Click(dynamic_cast<frmLocations &>(d).cmdExit); });
        r.Click(f.cmdTemplate);
        EXPECT_EQ(Requests().size(), 1u);
        EXPECT_TRUE(gbRefHasDiagnoses);
    });
}

// One form, the templates one after another: each replaces the values it
// carries; what a template leaves empty keeps or clears as its rule says.
TEST_F(ReferralTemplates, TheDataRecordByTypePayorProviderAndPatientType) {
    struct Case {
        const char *name;
        bool categories;
        int type;
        const char *refTo, *referredTo;
        bool providerShown;
        const char *provider, *providerIEN, *payor, *icd, *icdIEN;
        int patType;
        const char *visit1, *visit2;
    };
    const Case cases[] = {
        {"KNEE CONSULT", true, 0, "&6. Outside Vendor Referred To", "VALLEY ORTHOPEDICS", true, "NURSE,NORA", "4",
         "MEDICAID", "MUSCULOSKELETAL", "1", 1, "# Of Visits", "3"},
        // In-house: no clinic in a template; no provider: the user; payor
        // "9" keeps the payor; the referred-to provider stays as it was.
        {"EYE CLINIC", true, 2, "&6. In House Clinic Referred To", "", true, "CLINICIAN,CASEY", "2", "MEDICAID",
         "CIRCULATORY", "2", 1, "# Of Visits", "2"},
        // In-patient at another facility; an empty payor keeps the payor.
        {"HIP STAY", true, 1, "&6. Qorvel Facility Referred To", "NORTHSIDE CLINIC", true, "NURSE,NORA", "4",
         "MEDICAID", "", "", 0, "Length Of Stay", "4"},
        // "OUTPATIENT" is out-patient.
        {"OTHER VENDOR", true, 3, "&6. Outside Vendor Referred To", "MESA CARDIOLOGY ASSOCIATES", true,
         "NURSE,NORA", "4", "PRIVATE", "", "", 1, nullptr, nullptr},
        // Categories off: the template's are ignored.
        {"KNEE CONSULT", false, 0, "&6. Outside Vendor Referred To", "VALLEY ORTHOPEDICS", true, "NURSE,NORA", "4",
         "MEDICAID", "", "", 1, "# Of Visits", "3"},
        // Nothing but a name: the type and patient type stay.
        {"NAME ONLY", true, 0, "&6. Outside Vendor Referred To", "", true, "CLINICIAN,CASEY", "2", "MEDICAID", "",
         "", 1, nullptr, nullptr},
    };
    OpenForm(0, [&](frmSivra &f) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (c.categories ? "" : " without categories"));
            gbRefUseCategories = c.categories;
            if (!c.categories) gsRefTemplateName.clear();
            ChooseTemplate(f, c.name);
            if (Entry(f)) Robot::Get().Click(f.cmdCancelFindings);
            EXPECT_EQ(gnRefTypeIndex, c.type);
            EXPECT_TRUE(f.rbRefType[c.type].Value());
            EXPECT_EQ(f.lblRefTo.Caption(), c.refTo);
            EXPECT_EQ(f.lblReferredTo.Caption(), c.referredTo);
            EXPECT_EQ(f.lblReferredToProv.Visible(), c.providerShown);
            EXPECT_EQ(f.lblProvider.Caption(), c.provider);
            EXPECT_EQ(gsChosenProviderIEN, c.providerIEN);
            EXPECT_EQ(f.cbPayor.Text(), c.payor);
            EXPECT_EQ(f.lblICDCategory.Caption(), c.icd);
            EXPECT_EQ(gsRefICDCategoryIEN, c.icdIEN);
            EXPECT_EQ(gnRefPatTypeIndex, c.patType);
            EXPECT_TRUE(f.rbPatType[c.patType].Value());
            EXPECT_EQ(f.cmdPatType.Caption(), c.patType == 0 ? "In Patient Data &Entry" : "Out Patient Data &Entry");
            EXPECT_EQ(f.lblVisit1.Visible(), c.visit1 != nullptr);
            if (c.visit1) {
                EXPECT_EQ(f.lblVisit1.Caption(), c.visit1);
                EXPECT_EQ(f.lblVisit2.Caption(), c.visit2);
            }
        }
        // A template without sections drops the earlier template's.
        EXPECT_FALSE(gbRefHasDiagnoses || gbRefHasProcedures || gbRefHasServiceCategories || gbRefHasComments);
        EXPECT_EQ(gsRefDRG, "");
    });
}

TEST_F(ReferralTemplates, ErrorRepliesShowTheirMessageWithTheSectionsCleared) {
    auto &r = Robot::Get();
    struct Case {
        const char *what;
        Lines records;
        const char *raw;
        const char *message;
    };
    const Case cases[] = {
        {"empty", {}, "", "No Data Returned! (Referral Def)"},
        {"count 0", {"0"}, nullptr, "No Data Is Available From The Server!"},
        {"error form", {"-1", "The template is being edited."}, nullptr, "The template is being edited."},
    };
    OpenForm(0, [&](frmSivra &f) {
        r.Type(f.txtPurpose, "mine");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            ServeTemplate(c.records, c.raw);
            gbRefHasServiceCategories = gbRefHasDiagnoses = gbRefHasProcedures = gbRefHasComments = true;
            gsRefTemplateName.clear();
            r.ExpectMsgBox(c.message);
            ChooseTemplate(f, "HIP STAY");
            r.CheckAllUsed();
            EXPECT_FALSE(gbRefHasServiceCategories || gbRefHasDiagnoses || gbRefHasProcedures || gbRefHasComments);
            EXPECT_EQ(f.txtPurpose.Text(), "MINE");
            EXPECT_EQ(gnRefPatTypeIndex, 1);
        }
    });
}

TEST_F(ReferralTemplates, RowsOutsideTheirSectionAreDropped) {
    ServeTemplate({"9",
                   "DXS`9`EARLY`ROW``F",   // before its count record
                   "DXC`1",
                   "DXS`1`M17.11`KNEE``F",
                   "DXS`2`M25.561`PAIN``P", // beyond the count
                   "SVCD`3`IMAGING",        // no count record
                   "",                      // an empty record
                   "HXC`0",                 // a count of 0
                   "HXS`LOST LINE",
                   "PXC`",                  // an empty count
                   "PXC`1",                 // past the reply's count
                   "PXS`1`29881`SCOPE``P"});
    OpenForm(0, [&](frmSivra &f) {
        gbRefHasProcedures = true;
        ChooseTemplate(f, "HIP STAY");
        EXPECT_TRUE(gbRefHasDiagnoses);
        EXPECT_EQ(gaRefDxIEN, (Lines{"", "1"}));
        EXPECT_EQ(gaRefDxStatus, (Lines{"", "FINAL"}));
        EXPECT_FALSE(gbRefHasServiceCategories);
        EXPECT_FALSE(gbRefHasComments);
        EXPECT_FALSE(gbRefHasProcedures);
        EXPECT_EQ(f.txtFindings.Text(), "");
        EXPECT_FALSE(Entry(f));
    });
}

TEST_F(ReferralTemplates, SaveFilesTheTemplatesReferralWhole) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        ChooseTemplate(f, "KNEE CONSULT");
        r.Click(f.cmdOkFindings);
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    ASSERT_FALSE(gsReferralIEN.empty());
    const std::string zero = Node("SIVRAREF", {gsReferralIEN, "0"});
    auto piece = [](const std::string &t, int n) {
        size_t s = 0;
        for (int i = 1; i < n; ++i)
            s = t.find('^', s) + 1;
        return t.substr(s, t.find('^', s) - s);
    };
    EXPECT_EQ(piece(zero, 4), "C") << zero;
    EXPECT_EQ(piece(zero, 6), "4");
    EXPECT_EQ(piece(zero, 7), "1");
    EXPECT_EQ(piece(zero, 9), "1");
    EXPECT_EQ(piece(zero, 11), "3");
    EXPECT_EQ(piece(zero, 12), "1");
    EXPECT_EQ(piece(zero, 13), "1");
    EXPECT_EQ(piece(zero, 14), "O");
    EXPECT_EQ(piece(Node("SIVRAREF", {gsReferralIEN, "11"}), 11), "3");
    EXPECT_EQ(Node("SIVRAREF", {gsReferralIEN, "12", "1", "0"}), "KNEE PAIN EVALUATION");
    EXPECT_EQ(Node("SIVRAREF", {gsReferralIEN, "15", "1", "0"}), "CALL BEFORE SCHEDULING");
    EXPECT_EQ(Node("SIVRAREF", {gsReferralIEN, "21", "1", "0"}), "1");
    EXPECT_EQ(Node("SIVRAREF", {gsReferralIEN, "21", "2", "0"}), "4");
    // Both diagnoses and the procedure, on this referral.
    EXPECT_EQ(piece(Node("SIVRADX", {"1", "0"}), 3), gsReferralIEN);
    EXPECT_EQ(piece(Node("SIVRADX", {"2", "0"}), 1), "2");
    EXPECT_EQ(piece(Node("SIVRAPX", {"1", "0"}), 1), "2");
    // The template's narrative is filed as a provider narrative, and the
    // referral comes back with its text.
    EXPECT_EQ(Node("ZORPN", {piece(Node("SIVRADX", {"1", "0"}), 6), "0"}), "RIGHT KNEE");
    std::string reply;
    if (auto server = goServer.Get())
        server->Execute("ZOR GETREFERRALDATA^" + gsReferralIEN + "^ ", reply);
    EXPECT_NE(reply.find("DXS`1`M17.11`PRIMARY OSTEOARTHRITIS, RIGHT KNEE`RIGHT KNEE`P"),
              std::string::npos)
        << reply;
    // The confirmed history lines as one findings comment.
    EXPECT_EQ(Node("SIVRACOM", {"4", "1", "3", "0"}), "XRAY: BONE ON BONE");
    EXPECT_EQ(piece(Node("SIVRACOM", {"4", "0"}), 3), gsReferralIEN);
}

} // namespace referral_template_test_cases
