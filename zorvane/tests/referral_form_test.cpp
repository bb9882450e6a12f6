// The referral form end to end: opened from the chart's Add and Edit against
// the stand-in with the referral fixture; its add defaults and modify
// display, the type logic, the look-ups, the input rules, the change flag
// and the close question, the date dialog and the patient-type data.
#include "referral_form_env.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_form_test_cases {

using namespace zorvane;
using namespace referral_form_env;

TEST_F(ReferralForm, AddModeShowsTheDefaults) {
    // Leftovers from an earlier referral: the checks below show that Add empties the vendor and
    // the admission date and puts the type back to the first option, so a new referral inherits
    // none of them.
    gsRefVendor = "EARLIER VENDOR";
    gsRefExpAdmissionDate = "01/01/20";
    gnRefTypeIndex = 3;
    OpenForm(0, [&](frmSivra &f) {
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Add Referral");
        EXPECT_EQ(f.lblTitle.Caption(), "Add Referral");
        // The clock is fixed at 14 March 2026 in SetUp, so the initiated date defaults to that day
        // in two-digit-year form.
        EXPECT_EQ(f.txtInitDate.Text(), "03/14/26");
        // The payor list has eight entries, so index 7 is the last one.
        EXPECT_EQ(f.cbPayor.ListCount(), 8);
        EXPECT_EQ(f.cbPayor.Text(), "QORVEL");
        EXPECT_EQ(f.cbPayor.List(7), "WORKMAN'S COMPENSATION");
        // Option 0 is selected and gnRefTypeIndex follows it to 0, which gives the Outside Vendor
        // caption checked below.
        EXPECT_TRUE(f.rbRefType[0].Value());
        EXPECT_TRUE(f.rbPatType[1].Value());
        EXPECT_EQ(gnRefTypeIndex, 0);
        EXPECT_EQ(gnRefPatTypeIndex, 1);
        EXPECT_EQ(f.lblRefTo.Caption(), "&6. Outside Vendor Referred To");
        EXPECT_EQ(f.lblReferredTo.Caption(), "");
        EXPECT_EQ(gsRefVendor, "");
        EXPECT_EQ(gsRefExpAdmissionDate, "");
        // With no vendor chosen yet, the referred-to provider row stays hidden.
        EXPECT_FALSE(f.lblReferredToProv.Visible());
        EXPECT_FALSE(f.cmdRefToProvider.Visible());
        EXPECT_TRUE(f.cmdTemplate.Visible());
        EXPECT_TRUE(f.cmdPatType.Enabled());
        EXPECT_EQ(f.cmdPatType.Caption(), "Out Patient Data &Entry");
        // The provider defaults to gsUserName, which SetUp sets; its IEN comes back as "2".
        EXPECT_EQ(f.lblProvider.Caption(), "CLINICIAN,CASEY");
        EXPECT_EQ(gsChosenProviderIEN, "2");
        EXPECT_EQ(f.lblReqFacility.Caption(), "NORTHSIDE CLINIC");
        EXPECT_EQ(gsRefFromFacilityIEN, "1");
        EXPECT_EQ(f.lblName.Caption(), "REFERRAL,RUTH");
        // The visit, begin and end labels stay hidden until patient-type data is entered.
        EXPECT_TRUE(Visible({&f.lblVisit1, &f.lblVisit2, &f.lblBegin1, &f.lblBegin2, &f.lblEnd1,
                             &f.lblEnd2})
                        .empty());
        EXPECT_EQ(f.lvMedHXFindings.ListItems().Count(), 0);
        // The panel in its design state.
        EXPECT_TRUE(f.cmdEditFindings.Enabled());
        EXPECT_TRUE(f.txtFindings.Enabled());
        EXPECT_FALSE(f.cmdOkFindings.Visible());
        // The hidden buttons stay hidden.
        EXPECT_TRUE(Visible({&f.cmdFaceSheet, &f.cmdReferralLetter, &f.cmdHealthSummary}).empty());
        EXPECT_FALSE(f.bChanged);
        // gaRefDocuments is read from 1 to 12, and slot i holds field i-1 of
        // ReferralDocumentFields plus "^" with nothing after it; a chosen document carries "Y"
        // there instead, as in the Modify test.
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(gaRefDocuments[size_t(i)], ReferralDocumentFields()[size_t(i - 1)] + "^");
    });
}

TEST_F(ReferralForm, ModifyModeShowsTheReferral) {
    // RowOf gives row 2 for any number other than "2025-0022".
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Modify Referral");
        // The title carries the referral number, and the template button is offered only in Add.
        EXPECT_EQ(f.lblTitle.Caption(), "Modify Referral #2024-0021");
        EXPECT_FALSE(f.cmdTemplate.Visible());
        EXPECT_EQ(f.txtInitDate.Text(), "01/25/24");
        EXPECT_EQ(f.txtPriority.Text(), "2");
        EXPECT_EQ(f.txtPurpose.Text(), "HIP REPLACEMENT");
        EXPECT_EQ(f.txtNotes.Text(), "MORNINGS ONLY");
        EXPECT_EQ(f.txtWithinDays.Text(), "30");
        EXPECT_EQ(f.cbPayor.Text(), "MEDICAID");
        EXPECT_EQ(f.lblICDCategory.Caption(), "MUSCULOSKELETAL");
        EXPECT_EQ(f.lblCPTCategory.Caption(), "RADIOLOGY");
        // Type index 3 is the one that shows the referred-to provider row.
        EXPECT_TRUE(f.rbRefType[3].Value());
        EXPECT_EQ(gnRefTypeIndex, 3);
        EXPECT_EQ(f.lblReferredTo.Caption(), "MESA CARDIOLOGY ASSOCIATES");
        EXPECT_TRUE(f.lblReferredToProv.Visible());
        EXPECT_EQ(f.lblReferredToProv.Caption(), "BELLWEATHER,OTIS DO");
        EXPECT_TRUE(f.rbPatType[0].Value());
        EXPECT_EQ(f.cmdPatType.Caption(), "In Patient Data &Entry");
        // The admission date is the stored expected begin date.
        EXPECT_EQ(gsRefExpAdmissionDate, "01/30/24");
        EXPECT_EQ(f.lblVisit1.Caption(), "Length Of Stay");
        EXPECT_EQ(f.lblVisit2.Caption(), "3");
        EXPECT_EQ(f.lblBegin2.Caption(), "01/30/24");
        // The end is the admission date plus the stay: 01/30/24 plus 3 days is 2/2/24, shown
        // without leading zeros, unlike the begin label.
        EXPECT_EQ(f.lblEnd2.Caption(), "2/2/24");
        EXPECT_TRUE(f.lblEnd1.Visible());
        EXPECT_EQ(f.sMiscDocs, "LAST TWO CLINIC NOTES\r\nPHOTOS OF THE WOUND");
        EXPECT_EQ(gaRefDocuments[1], "POLVAN VISIT FORM^Y");
        EXPECT_EQ(gaRefDocuments[5], "FACE SHEET^Y");
        EXPECT_EQ(gaRefDocuments[2], "SPECIALTY CLINIC NOTES^");
        EXPECT_EQ(f.ckAdditionalInfo.Value(), zor::vbChecked);
        // Three entries are stored, but only entries 1 and 2 are compared, each as caret-separated
        // text.
        ASSERT_EQ(f.aStoredServiceCategories.size(), 3u);
        EXPECT_EQ(f.aStoredServiceCategories[1], "2^21,1");
        EXPECT_EQ(f.aStoredServiceCategories[2], "1^21,2");
        // Findings: only the comments with text.
        auto &rows = f.lvMedHXFindings.ListItems();
        // Two rows are listed. In the second column a comment's lines are joined with a space,
        // while the fourth column keeps the text with its CRLF line breaks.
        ASSERT_EQ(rows.Count(), 2);
        EXPECT_EQ(rows(1).Text(), "01/20/24");
        EXPECT_EQ(rows(1).SubItem(1), "PAIN AT NIGHT WALKS WITH A CANE");
        EXPECT_EQ(rows(1).SubItem(2), "1");
        EXPECT_EQ(rows(1).SubItem(3), "PAIN AT NIGHT\r\nWALKS WITH A CANE");
        EXPECT_EQ(rows(2).SubItem(2), "3");
        EXPECT_TRUE(f.cmdEditFindings.Enabled());
        EXPECT_FALSE(f.bChanged);
    });
}

TEST_F(ReferralForm, ModifyWithoutTypesSelectsNothing) {
    // These values are set first to show that modifying a referral with no stored types resets
    // them to -1 and empty rather than keeping them.
    gnRefTypeIndex = 2;
    gnRefPatTypeIndex = 0;
    gsRefExpAdmissionDate = "05/05/25";
    // RowOf maps "2025-0022" to row 1.
    OpenForm(RowOf("2025-0022"), [&](frmSivra &f) {
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(f.rbRefType[i].Value());
        EXPECT_FALSE(f.rbPatType[0].Value() || f.rbPatType[1].Value());
        EXPECT_EQ(gnRefTypeIndex, -1);
        EXPECT_EQ(gnRefPatTypeIndex, -1);
        EXPECT_EQ(gsRefExpAdmissionDate, "");
        // With no patient type, the data-entry button is disabled, and the payor has no selection.
        EXPECT_FALSE(f.cmdPatType.Enabled());
        EXPECT_EQ(f.cbPayor.ListIndex(), -1);
        EXPECT_FALSE(f.lblReferredToProv.Visible());
        // With no type, the referred-to button looks nothing up.
        Robot::Get().Click(f.cmdVendor);
        // No chooser handler is registered here, and the change flag stays clear.
        EXPECT_FALSE(f.bChanged);
    });
}

TEST_F(ReferralForm, CategoriesOffGreyTheirRows) {
    // The site-parameter call is answered with a record that turns categories off, as
    // gbRefUseCategories being false then shows.
    env->Server().registerProcedure("ZOR GETRCSITEPARAM", [](varnix::Session &, const varnix::Request &) {
        return "1" + RS + "1^^^^^^^0^0" + RS;
    });
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        EXPECT_FALSE(gbRefUseCategories);
        // The category rows turn grey (128,128,128) and their buttons are disabled.
        EXPECT_EQ(f.Label8.ForeColor(), zor::RGB(128, 128, 128));
        EXPECT_EQ(f.Label10.ForeColor(), zor::RGB(128, 128, 128));
        EXPECT_FALSE(f.cmdICD.Enabled());
        EXPECT_FALSE(f.cmdCPT.Enabled());
        // The stored referral's categories, shown in the Modify test, are blanked while categories
        // are off.
        EXPECT_EQ(f.lblICDCategory.Caption(), "");
        EXPECT_EQ(f.lblCPTCategory.Caption(), "");
    });
}

TEST_F(ReferralForm, TypesSwitchByMouseAndArrowsAndKeepTheirChoices) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        // A vendor and a provider under Dunmo.
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "VALLEY ORTHOPEDICS"); });
        r.Click(f.cmdVendor);
        EXPECT_EQ(gsRefVendorIEN, "1");
        EXPECT_EQ(f.lblReferredTo.Caption(), "VALLEY ORTHOPEDICS");
        ASSERT_TRUE(f.cmdRefToProvider.Visible());
        // The flag is cleared after the vendor choice so the provider choice can be shown to leave
        // it clear.
        f.bChanged = false;
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "BELLWEATHER,OTIS DO"); });
        r.Click(f.cmdRefToProvider);
        EXPECT_EQ(gsRefOtherProviderIEN, "2");
        EXPECT_EQ(f.lblReferredToProv.Caption(), "BELLWEATHER,OTIS DO");
        EXPECT_FALSE(f.bChanged); // the provider is no change

        // Choosing Facility marks a change, empties the referred-to label and hides the provider
        // row. The vendor is still kept: going back to type 3 below shows it and its provider
        // again.
        r.Click(f.rbRefType[1]);
        EXPECT_EQ(gnRefTypeIndex, 1);
        EXPECT_TRUE(f.bChanged);
        EXPECT_EQ(f.lblRefTo.Caption(), "&6. Qorvel Facility Referred To");
        EXPECT_EQ(f.lblReferredTo.Caption(), "");
        EXPECT_FALSE(f.lblReferredToProv.Visible());

        // The arrows move the focus, and the option with it.
        r.PressKey(f.rbRefType[1], zor::vbKeyRight);
        EXPECT_TRUE(f.rbRefType[2].HasFocus());
        EXPECT_TRUE(f.rbRefType[2].Value());
        EXPECT_EQ(gnRefTypeIndex, 2);
        EXPECT_EQ(f.lblRefTo.Caption(), "&6. In House Clinic Referred To");
        // Down moves forward like Right, from option 2 to option 3.
        r.PressKey(f.rbRefType[2], zor::vbKeyDown);
        EXPECT_EQ(gnRefTypeIndex, 3);
        EXPECT_EQ(f.lblReferredTo.Caption(), "VALLEY ORTHOPEDICS");
        EXPECT_TRUE(f.lblReferredToProv.Visible());
        EXPECT_EQ(f.lblReferredToProv.Caption(), "BELLWEATHER,OTIS DO");
        // Right from the last option goes to option 0, and Up from option 0 goes back to option 3.
        r.PressKey(f.rbRefType[3], zor::vbKeyRight); // wraps round
        EXPECT_EQ(gnRefTypeIndex, 0);
        r.PressKey(f.rbRefType[0], zor::vbKeyUp);
        EXPECT_EQ(gnRefTypeIndex, 3);
    });
}

TEST_F(ReferralForm, LookUpsStartCancelAndClear) {
    auto &r = Robot::Get();
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        // The vendor list starts whole and leaves the inactive vendor out.
        r.OnModal("frmChoose", [&](zor::Form &d) {
            auto &dlg = dynamic_cast<frmChoose &>(d);
            EXPECT_EQ(dlg.sFile, "VENDOR");
            EXPECT_EQ(dlg.sIEN, "2");
            // The list has two rows, and FindExactText returns -1 for the inactive vendor.
            EXPECT_EQ(dlg.lvItems.ListItems().Count(), 2);
            EXPECT_EQ(dlg.lvItems.FindExactText("OLD TOWN CLINIC"), -1);
            r.Click(dlg.cmdExit);
        });
        r.Click(f.cmdVendor);
        // Leaving without a choice empties the vendor and its provider.
        EXPECT_EQ(gsRefVendor, "");
        EXPECT_EQ(gsRefVendorIEN, "");
        EXPECT_EQ(gsRefOtherProvider, "");
        EXPECT_EQ(gsRefOtherProviderIEN, "");
        EXPECT_EQ(f.lblReferredToProv.Caption(), "");
        // Leaving the chooser still counts as a change, because it emptied the vendor.
        EXPECT_TRUE(f.bChanged);

        // DRG: Cancel keeps it, a choice takes it.
        r.OnModal("frmChoose", [&](zor::Form &d) {
            EXPECT_EQ(dynamic_cast<frmChoose &>(d).sIEN, "1");
            r.Click(d, "cmdExit");
        });
        r.Click(f.cmdDRG);
        // Exit leaves the DRG IEN as it was, and choosing SPINAL FUSION then replaces both the
        // name and the IEN.
        EXPECT_EQ(gsRefDRGIEN, "1");
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "SPINAL FUSION"); });
        r.Click(f.cmdDRG);
        EXPECT_EQ(gsRefDRG, "SPINAL FUSION");
        EXPECT_EQ(gsRefDRGIEN, "2");

        // Categories start with their name; Cancel keeps it, Clear empties it.
        r.OnModal("frmChoose", [&](zor::Form &d) {
            EXPECT_EQ(dynamic_cast<frmChoose &>(d).sFile, "SIVRA ICD DIAGNOSTIC CATEGORY");
            r.Click(d, "cmdExit");
        });
        // Exit from the ICD chooser keeps both the category and its IEN.
        r.Click(f.cmdICD);
        EXPECT_EQ(gsRefICDCategory, "MUSCULOSKELETAL");
        EXPECT_EQ(gsRefICDCategoryIEN, "1");
        r.OnModal("frmChoose", [&](zor::Form &d) { r.Click(d, "cmdClear"); });
        r.Click(f.cmdCPT);
        EXPECT_EQ(gsRefCPTCategory, "");
        EXPECT_EQ(gsRefCPTCategoryIEN, "");
        EXPECT_EQ(f.lblCPTCategory.Caption(), "");

        // In-house: the clinic stops; leaving without a choice keeps the clinic.
        r.Click(f.rbRefType[2]);
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "OPTOMETRY"); });
        r.Click(f.cmdVendor);
        // OPTOMETRY comes back as clinic IEN "2". A later Exit keeps the clinic, unlike the vendor
        // above, which Exit emptied.
        EXPECT_EQ(gsRefToClinicIEN, "2");
        r.OnModal("frmChoose", [&](zor::Form &d) { r.Click(d, "cmdExit"); });
        r.Click(f.cmdVendor);
        EXPECT_EQ(gsRefToClinic, "OPTOMETRY");
        EXPECT_EQ(f.lblReferredTo.Caption(), "OPTOMETRY");
    });
}

TEST_F(ReferralForm, InputRules) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        struct Case {
            zor::TextBox *box;
            std::string start, typed, expected;
        };
        // Each case retypes the start text and then types key by key, so every key passes the
        // box's filter. Priority drops "a" and "." and takes only two characters. Days refuses a
        // digit that would pass 365: 36 then 6 stays 36, 36 then 5 gives 365, 99 then 9 stays 99.
        // A carriage return is dropped, and letters are upper-cased.
        const Case cases[] = {
            {&f.txtPurpose, "", "knee pain", "KNEE PAIN"},
            {&f.txtNotes, "", "call first", "CALL FIRST"},
            {&f.txtPriority, "", "1a.2", "12"},
            {&f.txtPriority, "", "123", "12"},
            {&f.txtWithinDays, "36", "6", "36"},
            {&f.txtWithinDays, "36", "5", "365"},
            {&f.txtWithinDays, "", "4x\r0", "40"},
            {&f.txtWithinDays, "", "9999", "99"},
            {&f.txtInitDate, "", "t-1", "T-1"},
        };
        for (const Case &c : cases) {
            r.Retype(*c.box, c.start);
            r.Type(*c.box, c.typed);
            EXPECT_EQ(c.box->Text(), c.expected) << c.box->Name() << " " << c.typed;
        }
        // 85 characters go in, but the box keeps 80, upper-cased.
        std::string long80(85, 'a');
        r.Retype(f.txtPurpose, long80);
        EXPECT_EQ(f.txtPurpose.Text(), std::string(80, 'A'));
        // The initiated date takes its form when the focus leaves it.
        r.Focus(f.txtPriority);
        // The "T-1" typed by the last case becomes the day before 14 March once the focus leaves
        // the box.
        EXPECT_EQ(f.txtInitDate.Text(), "03/13/26");
        r.Retype(f.txtInitDate, "NOT A DATE");
        r.Focus(f.txtPriority);
        // Text that is not a date is left exactly as typed.
        EXPECT_EQ(f.txtInitDate.Text(), "NOT A DATE");
    });
}

TEST_F(ReferralForm, ChangesAndTheCloseQuestion) {
    auto &r = Robot::Get();
    // The payor, the patient type and the referred-to provider are no change.
    OpenForm(0, [&](frmSivra &f) {
        r.Choose(f.cbPayor, "MEDICARE");
        r.Click(f.rbPatType[0]);
        EXPECT_EQ(f.cmdPatType.Caption(), "In Patient Data &Entry");
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "VALLEY ORTHOPEDICS"); });
        r.Click(f.cmdVendor); // shows the provider row
        // The vendor choice counts as a change, so the flag is cleared here to test the provider
        // and the second payor on their own.
        f.bChanged = false;
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "ARCHER,NAOMI MD"); });
        r.Click(f.cmdRefToProvider);
        r.Choose(f.cbPayor, "VA");
        EXPECT_FALSE(f.bChanged);
        // With the flag clear, Exit closes the form; no message box is expected.
        r.Click(f.cmdExit); // no question
        EXPECT_FALSE(f.IsLoaded());
    });
    // Typing asks; No closes without a request.
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        r.Type(f.txtNotes, "X");
        EXPECT_TRUE(f.bChanged);
        // The filing requests are counted first so the No answer can be shown to file nothing.
        const int filed = env->Server().requestCount("WEX FILER");
        r.ExpectMsgBox("Data Changed. Save?", zor::vbNo);
        r.Click(f.cmdExit);
        EXPECT_FALSE(f.IsLoaded());
        // gbDataChanged is set after the No answer, even though nothing was filed.
        EXPECT_TRUE(gbDataChanged);
        EXPECT_EQ(env->Server().requestCount("WEX FILER"), filed);
    });
    // Yes without a filing leaves the form open with the entries.
    OpenForm(0, [&](frmSivra &f) {
        r.Type(f.txtPurpose, "X");
        // Yes runs the save checks. The missing priority stops the save, and the form stays open
        // with its entries.
        r.ExpectMsgBox("Data Changed. Save?", zor::vbYes);
        r.ExpectMsgBox("Priority Not Entered!");
        // The close box asks the same question as Exit.
        r.CloseWindow(f);
        EXPECT_TRUE(f.IsLoaded());
        EXPECT_EQ(f.txtPurpose.Text(), "X");
    });
}

TEST_F(ReferralForm, TheDateDialog) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        // No field had the focus yet: it goes back to the button.
        r.OnModal("frmDate", [&](zor::Form &d) { r.Click(d, "cmdCancel"); });
        r.Click(f.cmdDate);
        EXPECT_TRUE(f.cmdDate.HasFocus());
        // "T+7": the box shows the day while the calendar opens on it.
        r.Retype(f.txtInitDate, "T+7");
        r.OnModal("frmDate", [&](zor::Form &d) {
            auto &dlg = dynamic_cast<frmDate &>(d);
            // While the dialog is open, the box already shows the day seven days after 14 March,
            // in four-digit-year form.
            EXPECT_EQ(f.txtInitDate.Text(), "03/21/2026");
            EXPECT_EQ(dlg.Calendar1.Day(), 21);
            r.Click(dlg.cmdCancel);
        });
        r.Click(f.cmdDate);
        EXPECT_EQ(f.txtInitDate.Text(), "03/21/2026");
        // Cancel leaves gbDialogOK false, but the box keeps the expanded date.
        EXPECT_FALSE(gbDialogOK);
        // No date: today; a picked day comes back in the box's form.
        r.Retype(f.txtInitDate, "XYZ");
        r.OnModal("frmDate", [&](zor::Form &d) {
            auto &dlg = dynamic_cast<frmDate &>(d);
            EXPECT_EQ(dlg.Calendar1.Day(), 14);
            // Three Right presses move from the 14th to the 17th, which OK writes back as
            // 03/17/2026.
            for (int i = 0; i < 3; ++i) r.PressKey(dlg.Calendar1, zor::vbKeyRight);
            r.Click(dlg.cmdOK);
        });
        r.Click(f.cmdDate);
        EXPECT_EQ(f.txtInitDate.Text(), "03/17/2026");
        // A double-click picks; the close box writes nothing.
        r.OnModal("frmDate", [&](zor::Form &d) { r.DblClick(dynamic_cast<frmDate &>(d).Calendar1); });
        r.Click(f.cmdDate);
        // A double-click acts as OK and sets gbDialogOK; the day is unchanged because the calendar
        // opened on the 17th.
        EXPECT_TRUE(gbDialogOK);
        EXPECT_EQ(f.txtInitDate.Text(), "03/17/2026");
        r.OnModal("frmDate", [&](zor::Form &d) { r.CloseWindow(d); });
        r.Click(f.cmdDate);
        EXPECT_FALSE(gbDialogOK);
        EXPECT_EQ(f.txtInitDate.Text(), "03/17/2026");
        // After the close box, the focus returns to the initiated date, the field last typed in.
        EXPECT_TRUE(f.txtInitDate.HasFocus());
        // The field last in it has the focus again.
        r.Focus(f.txtPriority);
        r.OnModal("frmDate", [&](zor::Form &d) { r.Click(d, "cmdOK"); });
        r.Click(f.cmdDate);
        // After OK, the focus goes back to the priority box, the last field focused before the
        // button.
        EXPECT_TRUE(f.txtPriority.HasFocus());
    });
}

TEST_F(ReferralForm, PatientTypeData) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        // Out-patient: the checks in order, then the values.
        r.OnModal("frmPatType", [&](zor::Form &d) {
            auto &p = dynamic_cast<frmPatType &>(d);
            EXPECT_EQ(p.Caption(), "Outpatient Data Entry");
            EXPECT_FALSE(p.frInPatient.Visible());
            // A bad end date is set first to show the order of the checks: the number of visits is
            // checked before the end date.
            r.Retype(p.txtEnd, "XYZ");
            r.ExpectMsgBox("Number Of Visits Not Entered!");
            r.Click(p.cmdOK);
            EXPECT_TRUE(p.txtNoOfVisits.HasFocus());
            // The visits box keeps only digits, so "2a-5" becomes 25.
            r.Type(p.txtNoOfVisits, "2a-5");
            EXPECT_EQ(p.txtNoOfVisits.Text(), "25");
            r.Retype(p.txtBegin, "t");
            r.Focus(p.txtNoOfVisits);
            // "t" becomes today, 03/14/26, once the focus leaves the begin box.
            EXPECT_EQ(p.txtBegin.Text(), "03/14/26");
            r.ExpectMsgBox("Expected End Date Is Not A Proper Date!");
            r.Click(p.cmdOK);
            EXPECT_TRUE(p.txtEnd.HasFocus());
            // An OK that fails a check writes nothing to the globals; only the final OK copies the
            // values and updates the labels.
            EXPECT_EQ(gsRefVisits, "");
            r.Retype(p.txtEnd, "04/01/26");
            r.Click(p.cmdOK);
        });
        r.Click(f.cmdPatType);
        EXPECT_EQ(gsRefVisits, "25");
        EXPECT_EQ(gsRefExpBeginDOS, "03/14/26");
        EXPECT_EQ(gsRefExpEndDOS, "04/01/26");
        EXPECT_EQ(f.lblVisit1.Caption(), "# Of Visits");
        EXPECT_EQ(f.lblVisit2.Caption(), "25");
        EXPECT_EQ(f.lblEnd2.Caption(), "04/01/26");
        EXPECT_TRUE(f.bChanged);

        // In-patient: Cancel writes nothing, the labels still show.
        r.Click(f.rbPatType[0]);
        r.OnModal("frmPatType", [&](zor::Form &d) {
            auto &p = dynamic_cast<frmPatType &>(d);
            EXPECT_EQ(p.Caption(), "Inpatient Data Entry");
            EXPECT_FALSE(p.frOutpatient.Visible());
            r.Type(p.txtLengthOfStay, "3");
            r.Click(p.cmdCancel);
        });
        // Cancel writes no stay, and the labels still show the earlier out-patient values.
        r.Click(f.cmdPatType);
        EXPECT_EQ(gsRefEstLOS, "");
        EXPECT_TRUE(f.lblVisit1.Visible());
        EXPECT_EQ(f.lblVisit1.Caption(), "# Of Visits");
        // The close box writes nothing either.
        r.OnModal("frmPatType", [&](zor::Form &d) {
            // The control is addressed by its name here, which does not need the cast used
            // elsewhere.
            r.Type(d, "txtLengthOfStay", "9");
            r.CloseWindow(d);
        });
        r.Click(f.cmdPatType);
        EXPECT_EQ(gsRefEstLOS, "");
        // Admission date and stay: the end follows.
        r.OnModal("frmPatType", [&](zor::Form &d) {
            auto &p = dynamic_cast<frmPatType &>(d);
            // The admission date is checked before the length of stay, and each failing OK reports
            // only the first problem.
            r.Retype(p.txtAdmDate, "bad");
            r.ExpectMsgBox("Expected Admission Date Is Not A Proper Date!");
            r.Click(p.cmdOK);
            r.Retype(p.txtAdmDate, "01/30/24");
            r.ExpectMsgBox("Length Of Stay Not Entered!");
            r.Click(p.cmdOK);
            r.Type(p.txtLengthOfStay, "3");
            r.Click(p.cmdOK);
        });
        r.Click(f.cmdPatType);
        EXPECT_EQ(gsRefExpAdmissionDate, "01/30/24");
        EXPECT_EQ(gsRefEstLOS, "3");
        EXPECT_EQ(f.lblVisit1.Caption(), "Length Of Stay");
        EXPECT_EQ(f.lblBegin2.Caption(), "01/30/24");
        // 01/30/24 plus a stay of 3 days gives the end label 2/2/24.
        EXPECT_EQ(f.lblEnd2.Caption(), "2/2/24");
    });
}

TEST_F(ReferralForm, RecordSetsAreReleasedAndAFailingOneClosesTheForm) {
    auto &r = Robot::Get();
    // Destructor requests are counted before the form opens, so the difference counts only those
    // sent while it was open and closed with no steps.
    const int before = env->Server().requestCount("WEX DESTRUCTOR");
    OpenForm(0, [&](frmSivra &) {});
    EXPECT_EQ(env->Server().requestCount("WEX DESTRUCTOR") - before, 4);

    // The referral record refused: the message, and no form.
    InChart([&](frmChart &c) {
        // Referred Care is clicked before the calls are replaced, so the tab loads with the normal
        // replies.
        r.Click(c.cmdReferredCare);
        // Both record calls now answer "-1" with REFUSED, so Add shows the not-open message and
        // the form never loads.
        for (const char *name : {"WEX GETDE", "WEX GENLIST"})
            env->Server().registerProcedure(name, [](varnix::Session &, const varnix::Request &) {
                return "-1" + RS + "REFUSED" + RS;
            });
        r.ExpectMsgBox("SIVRA REFERRAL is not open!");
        r.Click(c.Specials().cmdAdd);
        EXPECT_FALSE(r.IsLoaded("frmSivra"));
    });
}

} // namespace referral_form_test_cases
