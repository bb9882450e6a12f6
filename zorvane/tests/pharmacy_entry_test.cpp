// The prescription entry window and the new pharmacy patient, opened as the
// chart's hidden " New RX" and " Edit RX" buttons open them, against the
// stand-in with the pharmacy fixture: patient 1 has two active
// prescriptions and a pharmacy record, patient 4 has none.
#include "sweep_env.h"
#include "pharmacy_env.h"

#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/frmNewRXPat.h"
#include "zorvane/pharmacy/rxentry.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_entry_test_cases {

using namespace zorvane;
using namespace pharmacy_env;

class EntryTest : public PharmacyTest {
protected:
    void SetUp() override {
        PharmacyTest::SetUp();
        rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
        ChartOpeners().AddRx = ShowAddRx;
        ChartOpeners().NewRXPat = ShowNewRXPat;
        OrdSIGOpener() = nullptr;
        ClearPrescriptionEntry();
        gsChosenDrug.clear();
        gsSIG.clear();
        // The entry frame of the edit mode shows for holders of ZORVANE.
        SetKeys({"ZORVANE"});
    }

    // The chart opens, the site's statuses are read, and `button` opens the
    // prescription window, inside which `inside` runs.
    void InEntry(bool edit, const std::function<void(frmAddRx &)> &inside) {
        InChart([&](frmChart &c) {
            ReadPharmacySiteParameters(false);
            InWindow<frmAddRx>(
                "frmAddRx",
                [&] { edit ? c.Meds().cmdEditRX_Click() : c.Meds().cmdNewRX_Click(); }, inside);
        });
    }

    // The drug chooser, scripted to pick `name` (or cancel when empty).
    void PickNext(const std::string &name) {
        Robot &r = Robot::Get();
        r.OnModal("frmChoose", [&r, name](zor::Form &f) {
            if (name.empty()) {
                r.Click(f, "cmdExit");
                return;
            }
            r.Retype(f, "txtEntry", name);
            r.Click(f, "cmdDisplay");
            if (!f.IsLoaded()) return; // one match closes it
            r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), name);
            r.Click(f, "cmdOK");
        });
    }

    void ChooseDrug(frmAddRx &w, const std::string &name) {
        PickNext(name);
        Robot::Get().Click(w.cmdDrug);
    }

    static std::vector<std::string> Items(zor::ComboBox &box) {
        std::vector<std::string> out;
        for (int i = 0; i < box.ListCount(); ++i)
            out.push_back(box.List(i));
        return out;
    }

    // The height at which row `index` of the list is hit in its first column.
    static float RowY(zor::ListView &list, int index) {
        for (float y = 0; y < 3000; y += 15) {
            zor::ListItem *row = list.HitTest(30, y);
            if (row && row->Index() == index) return y;
        }
        ADD_FAILURE() << "row " << index << " not found";
        return 0;
    }

    std::string Node(std::vector<std::string> subs) {
        return env->Server().globals().get("PS", subs);
    }
};

// The statuses in the order of their "B" index.
const std::vector<std::string> kStatuses = {"NURSING HOME", "OUTPATIENT"};

TEST_F(EntryTest, AFreshWindowShowsTheDefaultsAndTheActivePrescriptions) {
    InEntry(false, [&](frmAddRx &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - New Prescription(s)");
        EXPECT_TRUE(w.frData.Visible());
        EXPECT_EQ(w.lblDrug.Caption(), "Press Drug Down Arrow to Begin");
        EXPECT_EQ(w.txtRXNo.Text(), "AUTO ASSIGN");
        EXPECT_TRUE(w.txtRXNo.Locked());
        EXPECT_EQ(w.txtNoOfRefills.Text(), "0");
        EXPECT_EQ(w.dtpRXAddIssueDate.Value(), rt::Date().Serial());
        EXPECT_EQ(gsRXEntryIssueDate, "JAN 1, 2006");
        EXPECT_EQ(w.lblProvider.Caption(), "CLINICIAN,CASEY");
        EXPECT_EQ(w.lblClerk.Caption(), "CLINICIAN,CASEY");
        EXPECT_EQ(w.sClerkIEN, "2");
        EXPECT_TRUE(w.optChronic[1].Value());
        EXPECT_EQ(gsRXEntryChronic, "N");
        EXPECT_EQ(Items(w.cbStatus), kStatuses);
        EXPECT_EQ(w.cbStatus.Text(), "OUTPATIENT");
        EXPECT_EQ(w.txtDaysSupply.Text(), "90") << "the status's days supply";
        // Fresh: the entry disabled, the drug button and Clear usable.
        for (zor::Control *c : std::initializer_list<zor::Control *>{
                 &w.cbStatus, &w.txtSIG, &w.txtQty, &w.txtDaysSupply, &w.txtNoOfRefills,
                 &w.txtRemarks, &w.txtExpandSig, &w.dtpRXAddIssueDate, &w.cmdSave,
                 &w.cmdPrintPrescription, &w.cmdSIG, &w.cmdClinic, &w.optChronic[0]})
            EXPECT_FALSE(c->Enabled()) << c->Name();
        EXPECT_TRUE(w.cmdDrug.Enabled());
        EXPECT_TRUE(w.cmdClear.Enabled());
        // The active prescriptions, the last of the arrays first, the row's
        // Tag its place in the arrays.
        EXPECT_EQ(Captions(w.lvOrdMedications),
                  (std::vector<std::string>{"RX#", "Drug", "SIG", "Status", "Qty", "Issued",
                                            "Last Fill", "Rem", "IEN"}));
        const auto rows = Rows(w.lvOrdMedications);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], "200002|IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN|ACTIVE|20|02/20/05|"
                           "|10|2");
        EXPECT_EQ(w.lvOrdMedications.ListItems()(1).Tag(), "2");
        EXPECT_EQ(w.lvOrdMedications.ListItems()(2).Tag(), "1");
        EXPECT_EQ(w.lvRXAddAllergy.ListItems().Count(), 2);
    });
}

TEST_F(EntryTest, ADrugChoiceFillsTheEntryWithItsFlags) {
    struct Case {
        const char *drug;
        const char *flag; // the controlled-drug flag
        bool notice;      // off the formulary
        const char *sig, *unit;
    };
    const Case cases[] = {
        {"CODEINE 30MG TAB", "1", false, "1 TAB PO Q4H PRN", "TAB"},
        {"DIAZEPAM 5MG TAB", "0", true, "1 TAB PO BID", "TAB"},
        {"PHENOBARBITAL 30MG TAB", "0", false, "1 TAB PO QHS", "TAB"},
        {"IBUPROFEN 400MG TAB", "0", false, "", ""},
        {"ZINC OXIDE OINTMENT", "0", true, "APPLY BID", "TUBE"},
    };
    InEntry(false, [&](frmAddRx &w) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.drug);
            if (k.notice)
                Robot::Get().ExpectMsgBox(std::string(k.drug) + "  PLEASE NOTE: " + k.drug +
                                          " is not currently on your medical center's "
                                          "formulary.\r\nProviders-please fill out a "
                                          "non-formulary drug request for Pharmacy if this is "
                                          "a new order.");
            ChooseDrug(w, k.drug);
            Robot::Get().CheckAllUsed(); // the notice once per choice
            EXPECT_EQ(w.lblDrug.Caption(), k.drug);
            EXPECT_EQ(gsControlledDrug, k.flag);
            EXPECT_EQ(gbNonFormulary, kFalse);
            EXPECT_EQ(w.txtSIG.Text(), k.sig);
            EXPECT_EQ(w.txtUnits.Text(), k.unit);
            // Filled: the entry enabled, but the expansion, number and units.
            for (zor::Control *c : std::initializer_list<zor::Control *>{
                     &w.cbStatus, &w.txtSIG, &w.txtQty, &w.txtDaysSupply, &w.txtNoOfRefills,
                     &w.txtRemarks, &w.dtpRXAddIssueDate, &w.cmdSave, &w.cmdPrintPrescription,
                     &w.cmdSIG, &w.cmdClinic, &w.cmdProvider, &w.cmdClerk, &w.optChronic[0]})
                EXPECT_TRUE(c->Enabled()) << c->Name();
            for (zor::Control *c :
                 std::initializer_list<zor::Control *>{&w.txtExpandSig, &w.txtRXNo, &w.txtUnits})
                EXPECT_FALSE(c->Enabled()) << c->Name();
        }
        // A choice begun and cancelled: Reset, Print Prescription as before.
        PickNext("");
        Robot::Get().Click(w.cmdDrug);
        EXPECT_EQ(w.lblDrug.Caption(), "");
        EXPECT_FALSE(w.cmdSave.Enabled());
        EXPECT_FALSE(w.txtSIG.Enabled());
        EXPECT_TRUE(w.cmdPrintPrescription.Enabled());
        // Clear answered No changes nothing; Yes makes the entry fresh.
        ChooseDrug(w, "CODEINE 30MG TAB");
        EXPECT_EQ(w.lblDrug.Caption(), "CODEINE 30MG TAB");
        Robot::Get().ExpectMsgBox("Are You Sure You Want To Clear Data?", zor::vbNo);
        Robot::Get().Click(w.cmdClear);
        EXPECT_EQ(w.lblDrug.Caption(), "CODEINE 30MG TAB");
        Robot::Get().ExpectMsgBox("Are You Sure You Want To Clear Data?", zor::vbYes);
        Robot::Get().Click(w.cmdClear);
        EXPECT_EQ(w.lblDrug.Caption(), "Press Drug Down Arrow to Begin");
        EXPECT_FALSE(w.cmdPrintPrescription.Enabled());
        EXPECT_EQ(Items(w.cbStatus), kStatuses) << "never doubled";
    });
}

TEST_F(EntryTest, SaveAndPrintStopAtTheSameFirstFailure) {
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        ChooseDrug(w, "IBUPROFEN 400MG TAB");
        // Each failure in the table's order, for Save and then Print, with
        // its follow-up: a chooser (scripted by `pick`) or nothing. `breakIt`
        // makes the failure again before each button.
        auto both = [&](const std::string &message, const std::string &pick = "-",
                        const std::function<void()> &breakIt = {}) {
            for (zor::CommandButton *b : {&w.cmdSave, &w.cmdPrintPrescription}) {
                SCOPED_TRACE(b->Name() + ": " + message);
                if (breakIt) breakIt();
                r.ExpectMsgBox(message);
                if (pick != "-") PickNext(pick);
                r.Click(*b);
                r.CheckAllUsed();
            }
        };
        both("No SIG Entered!");
        // The server first gives no expansion: the expanded SIG stays empty.
        varnix::Server &server = env->Server();
        const varnix::Procedure expand = server.procedure("ZOR RX EXPAND SIG");
        server.registerProcedure("ZOR RX EXPAND SIG",
                                 [](varnix::Session &, const varnix::Request &) { return std::string(); });
        r.Type(w.txtSIG, "1 tab po^~ qd");
        EXPECT_EQ(w.txtSIG.Text(), "1 TAB PO QD") << "capitals; the separators refused";
        r.ExpectMsgBox("No Expanded SIG Returned!");
        r.Focus(w.txtQty); // leaving the SIG expands it
        EXPECT_EQ(w.txtExpandSig.Text(), "");
        // The failure puts the focus on the SIG, whose focus asks the server
        // again, and so does leaving it.
        for (zor::CommandButton *b : {&w.cmdSave, &w.cmdPrintPrescription}) {
            SCOPED_TRACE(b->Name());
            if (w.txtSIG.HasFocus()) {
                r.ExpectMsgBox("No Expanded SIG Returned!");
                r.Focus(w.txtQty);
            }
            r.ExpectMsgBox("No Expanded SIG Entered!");
            r.ExpectMsgBox("No Expanded SIG Returned!");
            r.Click(*b);
            r.CheckAllUsed();
        }
        server.registerProcedure("ZOR RX EXPAND SIG", expand);
        r.Focus(w.txtSIG);
        r.Focus(w.txtQty);
        EXPECT_EQ(w.txtExpandSig.Text(), "1 TABLET BY MOUTH EVERY DAY");
        both("No Quantity Entered!");
        r.Type(w.txtQty, "0a0x12");
        EXPECT_EQ(w.txtQty.Text(), "0012") << "digits only";
        r.Focus(w.txtDaysSupply);
        EXPECT_EQ(gsRXEntryQty, "12");
        EXPECT_EQ(w.txtDaysSupply.Text(), "12") << "the quantity's expansion";
        r.Retype(w.txtDaysSupply, "");
        both("Days Supply Not Entered!");
        testenv::Paste(w.txtDaysSupply, "3 0"); // the digits stay
        EXPECT_EQ(w.txtDaysSupply.Text(), "30");
        // No chooser empties the provider or the clinic once chosen (Clear
        // keeps the shared variables): their labels are emptied here as no
        // user can.
        gsChosenProvider = "PRESCRIBER-LONGNAME,PAULA";
        gsChosenProviderIEN = "20";
        both("No Provider Chosen!", "", [&] { w.lblProvider.SetCaption(""); });
        EXPECT_EQ(w.lblProvider.Caption(), "PRESCRIBER-LONGNAME,PAULA")
            << "a cancelled chooser leaves what the shared variables held";
        EXPECT_EQ(gsRXProviderIEN, "20");
        both("No Clinic Chosen!", "GENERAL MEDICINE", [&] { w.lblClinic.SetCaption(""); });
        EXPECT_EQ(w.lblClinic.Caption(), "GENERAL MEDICINE");
        EXPECT_EQ(gsChosenLocationIEN, "1");
        // The clerk is emptied as the user empties it: Clear in its chooser.
        const auto emptyClerk = [&] {
            r.OnModal("frmChoose", [&r](zor::Form &f) { r.Click(f, "cmdClear"); });
            r.Click(w.cmdClerk);
        };
        both("No Clerk Chosen!", "RECORDS,REX", emptyClerk);
        EXPECT_EQ(w.lblClerk.Caption(), "RECORDS,REX");
        EXPECT_EQ(w.sClerkIEN, "2");
        // Pasted text with a separator is refused before anything is sent.
        testenv::Paste(w.txtRemarks, "KEEP^COLD");
        both("The Remarks Holds A Character That Cannot Be Sent (^, ~ Or A Control Character)!");
        r.Retype(w.txtRemarks, "keep cold");
        EXPECT_EQ(w.txtRemarks.Text(), "KEEP COLD");

        // A whole entry: Print asks for the printer (Cancel prints nothing,
        // shows nothing); Save asks for a number and keeps the entry.
        r.AnswerPrintDialog(false);
        r.Click(w.cmdPrintPrescription);
        EXPECT_EQ(gsRXEntryIssueDate, "3060101");
        // The patient's own IBUPROFEN is a duplicate, kept: nothing filed.
        r.ExpectMsgBox("DUPLICATE DRUG!", zor::vbNo);
        r.ExpectMsgBox("Entered RX Will Not Be Filed!");
        r.Click(w.cmdSave);
        EXPECT_EQ(gsRXEntryNumber, "100000");
        EXPECT_EQ(w.lblDrug.Caption(), "IBUPROFEN 400MG TAB");
        EXPECT_EQ(w.txtQty.Text(), "0012");
    });
}

TEST_F(EntryTest, EditModeLoadsARowChosenAnywhereOnIt) {
    InEntry(true, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Edit Prescription(s)");
        EXPECT_FALSE(w.frData.Visible());
        // A press right of the first column, on row 2 (prescription 200001).
        const float y = RowY(w.lvOrdMedications, 2);
        r.ClickAt(w.lvOrdMedications, 4000, y);
        EXPECT_TRUE(w.bRowChosen);
        EXPECT_EQ(w.nChosenRow, 2);
        r.DblClick(w.lvOrdMedications);
        EXPECT_TRUE(w.frData.Visible());
        EXPECT_EQ(w.txtRXNo.Text(), "200001");
        EXPECT_EQ(w.lblDrug.Caption(), "AMOXICILLIN 500MG CAPSULES FOR ORAL USE, BOTTLE");
        EXPECT_EQ(w.txtSIG.Text(), "TAKE ONE CAPSULE BY MOUTH THREE TIMES DAILY");
        EXPECT_EQ(w.txtQty.Text(), "30");
        EXPECT_EQ(w.txtDaysSupply.Text(), "10");
        EXPECT_EQ(w.txtNoOfRefills.Text(), "3");
        EXPECT_EQ(w.txtRemarks.Text(), "KEEP COLD");
        EXPECT_EQ(w.cbStatus.Text(), "NURSING HOME");
        EXPECT_EQ(Items(w.cbStatus), kStatuses);
        EXPECT_EQ(w.lblProvider.Caption(), "PRESCRIBER-LONGNAME,PAULA");
        EXPECT_EQ(gsRXProviderIEN, "20");
        EXPECT_EQ(w.lblClinic.Caption(), "GENERAL MEDICINE");
        EXPECT_EQ(w.lblClerk.Caption(), "RECORDS,REX");
        EXPECT_EQ(w.sClerkIEN, "2");
        EXPECT_TRUE(w.optChronic[1].Value()) << "N";
        EXPECT_EQ(w.dtpRXAddIssueDate.Value(), rt::DateSerial(2005, 1, 10)->Serial());
        EXPECT_FALSE(w.cmdClear.Enabled());

        // Enter loads the selected row; an empty chronic value shows Yes.
        r.ChooseRow(w.lvOrdMedications, 1);
        r.PressKey(w.lvOrdMedications, 13);
        EXPECT_EQ(w.txtRXNo.Text(), "200002");
        EXPECT_TRUE(w.optChronic[0].Value());
        EXPECT_EQ(w.lblClinic.Caption(), "");
        EXPECT_EQ(w.cbStatus.Text(), "NURSING HOME") << "no status: the first";
    });
}

TEST_F(EntryTest, NewModeCopiesARowOnEnterOnly) {
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        r.ClickAt(w.lvOrdMedications, 4000, RowY(w.lvOrdMedications, 1));
        EXPECT_FALSE(w.bRowChosen) << "a press chooses nothing in the new mode";
        r.DblClick(w.lvOrdMedications);
        EXPECT_EQ(w.txtRXNo.Text(), "AUTO ASSIGN");
        r.ChooseRow(w.lvOrdMedications, 1);
        r.PressKey(w.lvOrdMedications, 13);
        EXPECT_EQ(w.txtRXNo.Text(), "200002");
        EXPECT_EQ(w.lblDrug.Caption(), "IBUPROFEN 400MG TAB");
        EXPECT_TRUE(w.frData.Visible());
    });
}

TEST_F(EntryTest, NoStatusListMeansNoStatus) {
    InChart([&](frmChart &c) {
        gaRXPatientStatusList.assign(1, std::string());
        InWindow<frmAddRx>("frmAddRx", [&] { c.Meds().cmdNewRX_Click(); }, [&](frmAddRx &w) {
            EXPECT_EQ(w.cbStatus.ListCount(), 0);
            ChooseDrug(w, "CODEINE 30MG TAB");
            Robot::Get().ExpectMsgBox("No Patient Status Chosen!");
            Robot::Get().Click(w.cmdSave);
        });
    });
}

TEST_F(EntryTest, ANewPharmacyPatientIsFiledUnderThePatientsNumber) {
    gsPatientIEN = "4";
    InChart([&](frmChart &c) {
        ReadPharmacySiteParameters(false);
        Robot &r = Robot::Get();
        // Cancel: no record, no entry window.
        r.OnModal("frmNewRXPat", [&](zor::Form &f) { r.Click(f, "cmdCancel"); });
        c.Meds().cmdNewRX_Click();
        EXPECT_EQ(Node({"55", "4", "0"}), "");
        // Continue untouched: CAP 0, the default status, no narrative; then
        // the entry window opens in the new mode.
        bool entry = false;
        r.OnModal("frmNewRXPat", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmNewRXPat &>(f);
            EXPECT_EQ(Items(d.cbStatus), kStatuses);
            EXPECT_EQ(d.cbStatus.Text(), "OUTPATIENT");
            EXPECT_TRUE(d.optCap[0].Value());
            r.Click(d.cmdContinue);
            EXPECT_FALSE(d.IsLoaded());
        });
        r.OnModal("frmAddRx", [&](zor::Form &f) {
            entry = true;
            EXPECT_EQ(gnRXAction, 4);
            f.Unload();
        });
        c.Meds().cmdNewRX_Click();
        EXPECT_TRUE(entry);
        EXPECT_EQ(Node({"55", "4", "0"}), "4^0^1");
        EXPECT_EQ(gbPharmacyPatient, kTrue);
    });
}

TEST_F(EntryTest, NewPharmacyPatientChoicesRefusalAndCancel) {
    gsPatientIEN = "3"; // has a record: its number is taken
    InChart([&](frmChart &c) {
        (void)c;
        ReadPharmacySiteParameters(false);
        Robot &r = Robot::Get();
        gbPharmacyPatient = kFalse;
        gbDialogOK = kFalse;
        InWindow<frmNewRXPat>("frmNewRXPat", ShowNewRXPat, [&](frmNewRXPat &d) {
            r.Click(d.optCap[1]);
            r.Choose(d.cbStatus, "NURSING HOME");
            r.Type(d.txtNarrative, "lives^alone");
            EXPECT_EQ(d.txtNarrative.Text(), "LIVESALONE");
            r.ExpectMsgBox("already exists");
            r.Click(d.cmdContinue);
            EXPECT_TRUE(d.IsLoaded()) << "the dialog stays";
            EXPECT_EQ(gbPharmacyPatient, kFalse);
            r.Click(d.cmdCancel);
        });
        EXPECT_EQ(gbDialogOK, kFalse);

        // With choices, under a free number.
        gsPatientIEN = "4";
        InWindow<frmNewRXPat>("frmNewRXPat", ShowNewRXPat, [&](frmNewRXPat &d) {
            r.Click(d.optCap[1]);
            r.Choose(d.cbStatus, "NURSING HOME");
            r.Type(d.txtNarrative, "lives alone");
            r.Click(d.cmdContinue);
        });
        EXPECT_EQ(Node({"55", "4", "0"}), "4^1^2^LIVES ALONE");
        EXPECT_EQ(gbDialogOK, kTrue);

        // A patient that does not exist is refused too.
        gsPatientIEN = "99";
        gbPharmacyPatient = kFalse;
        InWindow<frmNewRXPat>("frmNewRXPat", ShowNewRXPat, [&](frmNewRXPat &d) {
            r.ExpectMsgBox("is not an entry of VA PATIENT");
            r.Click(d.cmdContinue);
            EXPECT_TRUE(d.IsLoaded());
        });
        EXPECT_EQ(Node({"55", "99", "0"}), "");

    });
}

// Statuses the dialog could not read as it opened are read again by
// Continue: while the server stays away the record is said not saved;
// once it is back it is filed with the site's default status, never
// without a status for want of the server.
TEST_F(EntryTest, ANewPharmacyPatientReadsTheStatusesItCouldNotReadBeforeFiling) {
    gsPatientIEN = "4";
    varnix::Server &server = env->Server();
    Robot &r = Robot::Get();
    InChart([&](frmChart &) {
        gaRXPatientStatusList.clear();
        gsDefaultPatientStatus.clear();
        gbPharmacyPatient = kFalse;
        server.goAway();
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        InWindow<frmNewRXPat>("frmNewRXPat", ShowNewRXPat, [&](frmNewRXPat &d) {
            EXPECT_EQ(d.cbStatus.ListCount(), 0);
            r.Type(d.txtNarrative, "lives alone");
            const size_t from = r.MessageBoxes().size();
            r.Click(d.cmdContinue);
            ASSERT_GT(r.MessageBoxes().size(), from);
            EXPECT_NE(
                r.MessageBoxes().back().Text.find("Not saved:\r\n  the patient's pharmacy record"),
                std::string::npos)
                << r.MessageBoxes().back().Text;
            EXPECT_TRUE(d.IsLoaded());
            EXPECT_EQ(Node({"55", "4", "0"}), "");
            ASSERT_TRUE(server.comeBack());
            r.Click(d.cmdContinue);
            EXPECT_FALSE(d.IsLoaded());
        });
        r.OnAnyMsgBox(nullptr);
    });
    EXPECT_EQ(Node({"55", "4", "0"}), "4^0^1^LIVES ALONE") << "the default status, OUTPATIENT";
    EXPECT_EQ(gbPharmacyPatient, kTrue);
}

// The new pharmacy patient's save with the connection cut at each of its
// requests, before the server runs it and after (its reply lost).
TEST_F(EntryTest, ANewPharmacyPatientWithACutConnection) {
    gsPatientIEN = "4";
    const std::string store = env->Server().globals().snapshot();
    sweep_env::SaveSweep sweep({"the patient's pharmacy record"});
    InChart([&](frmChart &) {
        ReadPharmacySiteParameters(false);
        sweep.Run([&](sweep_env::SaveSweep &s) {
            sweep_env::Rewind(env->Server().globals(), store);
            SignedOnForTheCase();
            gbPharmacyPatient = kFalse;
            InWindow<frmNewRXPat>("frmNewRXPat", ShowNewRXPat, [&](frmNewRXPat &d) {
                Robot::Get().Type(d.txtNarrative, "lives alone");
                s.AtSave(
                    env->Server(), [&] { Robot::Get().Click(d.cmdContinue); },
                    [&] { return d.IsLoaded(); },
                    [&] {
                        return std::map<std::string, int>{
                            {"the patient's pharmacy record", Node({"55", "4", "0"}).empty() ? 0 : 1}};
                    },
                    sweep_env::Look{
                        .none = "the chart lists nothing of the pharmacy record, and its New RX "
                                "button, the only way to the window, is hidden"});
            });
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// The record's reply lost while the server cannot be reached: the dialog
// says it may have been saved; once the server can be reached, Continue
// connects again by itself and finds it.
TEST_F(EntryTest, APharmacyRecordThatMayHaveBeenSavedIsLookedForFirst) {
    gsPatientIEN = "4";
    Robot &r = Robot::Get();
    const std::string store = env->Server().globals().snapshot();
    InChart([&](frmChart &) {
        ReadPharmacySiteParameters(false);
        int n = 0;
        InWindow<frmNewRXPat>("frmNewRXPat", ShowNewRXPat, [&](frmNewRXPat &d) {
            n = sweep_env::RequestNumberOf(
                env->Server(), "WEX FILER", "WEX FILER^PHARMACY PATIENT^",
                {"WEX GETDE", "WEX GENLIST", "WEX FILER", "WEX DESTRUCTOR"}, [&] { r.Click(d.cmdContinue); });
        });
        ASSERT_GT(n, 0);
        sweep_env::Rewind(env->Server().globals(), store);
        gbPharmacyPatient = kFalse;
        InWindow<frmNewRXPat>("frmNewRXPat", ShowNewRXPat, [&](frmNewRXPat &d) {
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            sweep_env::CutForGood(env->Server(), n);
            r.Click(d.cmdContinue);
            env->Server().setRefuseCallback(false);
            zorvane::testenv::SetCallbackWait(30000);
            ASSERT_TRUE(d.IsLoaded());
            const std::string text = r.MessageBoxes().back().Text;
            EXPECT_NE(text.find("May have been saved:\r\n  the patient's pharmacy record"), std::string::npos)
                << text;
            const int filings = env->Server().requestCount("WEX FILER");
            r.Click(d.cmdContinue);
            EXPECT_FALSE(d.IsLoaded());
            EXPECT_EQ(env->Server().requestCount("WEX FILER"), filings) << "not filed again";
        });
        EXPECT_EQ(gbPharmacyPatient, kTrue);
    });
}

// The record's reply lost and the dialog closed anyway while the server
// cannot be reached: no list of the chart shows the pharmacy record, so the
// message sends the user to none of its tabs.
TEST_F(EntryTest, APharmacyRecordInDoubtNamesNoTabOfTheChart) {
    gsPatientIEN = "4";
    Robot &r = Robot::Get();
    InChart([&](frmChart &) {
        ReadPharmacySiteParameters(false);
        gbPharmacyPatient = kFalse;
        InWindow<frmNewRXPat>("frmNewRXPat", ShowNewRXPat, [&](frmNewRXPat &d) {
            ASSERT_TRUE(
                sweep_env::LoseReplyAndServer(*env, "WEX FILER", [&] { r.Click(d.cmdContinue); }));
            ASSERT_TRUE(d.IsLoaded());
            std::string closing;
            r.OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
                if (m.Prompt.find("Close anyway?") == std::string::npos) return m.DefaultAnswer;
                closing = m.Prompt;
                return int(zor::vbYes);
            });
            r.Click(d.cmdCancel);
            r.OnAnyMsgBox(nullptr);
            env->Server().setRefuseCallback(false);
            zorvane::testenv::SetCallbackWait(30000);
            EXPECT_FALSE(d.IsLoaded());
            EXPECT_NE(closing.find("May have been saved:\r\n  the patient's pharmacy record"),
                      std::string::npos)
                << closing;
            EXPECT_NE(closing.find("Look at the patient's record before entering it again."),
                      std::string::npos)
                << closing;
            EXPECT_EQ(closing.find("tab"), std::string::npos) << closing;
        });
    });
    EXPECT_EQ(Node({"55", "4", "0"}), "4^0^1") << "it was filed";
}

} // namespace pharmacy_entry_test_cases
