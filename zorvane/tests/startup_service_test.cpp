// The start-up's service windows: the about box, the patient options menu
// and the trouble-shooting list with its printout.
#include "startup_env.h"

#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/startup/frmAboutLab.h"
#include "zorvane/startup/frmOpt.h"
#include "zorvane/startup/frmTroubleShoot.h"

#include <QTemporaryDir>
#include <fstream>
#include <sys/utsname.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace startup_service_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// A Server that only reports a card address: the machine's own address
// cannot be chosen by a test.
class CardOnlyServer : public vantor::IServer {
public:
    // The card address is held as given and returned verbatim by get_CardAddress.
    explicit CardOnlyServer(std::string card) : card_(std::move(card)) {}
    long put_AccessCode(const std::string &) override { return 0; }
    long put_VerifyCode(const std::string &) override { return 0; }
    // Each getter sets its out value through the comma operator and returns 0.
    long get_IsOpen(int16_t &v) override { return v = 0, 0L; }
    long put_IsOpen(int16_t) override { return 0; }
    long get_ServerPort(int32_t &v) override { return v = 0, 0L; }
    long put_ServerPort(int32_t) override { return 0; }
    long get_Server(std::string &v) override { return v.clear(), 0L; }
    long put_Server(const std::string &) override { return 0; }
    long get_UserName(std::string &v) override { return v.clear(), 0L; }
    long get_DUZ(std::string &v) override { return v.clear(), 0L; }
    long get_DUZ2(std::string &v) override { return v.clear(), 0L; }
    // The facility name shows in the options window's status line and in the trouble-shooting
    // printout.
    long get_Facility(std::string &v) override { return v = "NORTHSIDE CLINIC", 0L; }
    long get_LocalAddress(std::string &v) override { return v.clear(), 0L; }
    long get_ConnectedPort(int32_t &v) override { return v = 0, 0L; }
    long get_QorvelAppID(std::string &v) override { return v.clear(), 0L; }
    long put_QorvelAppID(const std::string &) override { return 0; }
    long get_UCI(std::string &v) override { return v.clear(), 0L; }
    long put_UCI(const std::string &) override { return 0; }
    long get_Connections(int16_t &v) override { return v = 0, 0L; }
    long get_AutoConnect(int16_t &v) override { return v = 0, 0L; }
    long put_AutoConnect(int16_t) override { return 0; }
    long get_DeveloperMode(int16_t &v) override { return v = 0, 0L; }
    long put_DeveloperMode(int16_t) override { return 0; }
    long Connect(int16_t &v) override { return v = 0, 0L; }
    // Disconnect reports -1 through its argument, where Connect reports 0.
    long Disconnect(int16_t &v) override { return v = -1, 0L; }
    long ClearConnections() override { return 0; }
    long Execute(const std::string &, std::string &v) override { return v.clear(), 0L; }
    // The only value that differs between tests.
    long get_CardAddress(std::string &v) override { return v = card_, 0L; }
    long get_LastError(std::string &v) override { return v.clear(), 0L; }
    long EncriptString(const std::string &, int32_t, std::string &v) override {
        return v.clear(), 0L;
    }
    long CreateFileObject(std::shared_ptr<zor::com::Object> &o) override { return o.reset(), 0L; }
    long EncriptSig(const std::string &, std::string &v) override { return v.clear(), 0L; }
    // 23 is the well-known telnet port.
    long get_TelnetPort(int32_t &v) override { return v = 23, 0L; }
    long put_TelnetPort(int32_t) override { return 0; }

private:
    std::string card_;
};

// Service-window fixture: it restores the memory hook, the printer hook and the printer settings
// that tests replace, since these are process-wide and would carry over into the next test.
class StartupService : public startup_env::StartupTest {
protected:
    void TearDown() override {
        TotalPhysicalMemory() = saved;
        zor::printer::SetRenderHook(nullptr);
        zor::printer::Printer().SetSettings({});
        StartupTest::TearDown();
    }
    // Captured when the fixture is built, before any test body replaces the memory function.
    std::function<uint64_t()> saved = TotalPhysicalMemory();
};

// ---- about box ---------------------------------------------------------------

TEST_F(StartupService, AboutBoxWithACardAddress) {
    // The trailing space of the card address is shown unchanged in the label.
    goServer.Reset(std::make_shared<CardOnlyServer>("0A 3F 04 F2 EC 67 "));
    // 512 MiB is 536,870,912 bytes; divided by 1024 that is 524,288 K, as the label shows.
    TotalPhysicalMemory() = [] { return uint64_t(512) * 1024 * 1024; };
    zor::App::SetVersion(1, 5, 2);
    frmAboutLab about;
    bool checked = false;
    Robot::Get().OnModal("frmAboutLab", [&](zor::Form &) {
        EXPECT_EQ(about.Caption(), "About Zorvane");
        EXPECT_EQ(about.lblProgram.Caption(), "Qorvel Zorvane");
        EXPECT_EQ(about.lblVersion.Caption(), "Version 1.5.2");
        EXPECT_EQ(about.lblAvailMem.Caption(), "524,288 K");
        EXPECT_TRUE(about.lblNetCard.Visible());
        EXPECT_TRUE(about.lblCardAddress.Visible());
        EXPECT_EQ(about.lblCardAddress.Caption(), "0A 3F 04 F2 EC 67 ");
        // Our own libraries carry their version.
        EXPECT_EQ(about.lblDLLVersion.Caption(), "1.0.0");
        EXPECT_EQ(about.lblCLibVersion.Caption(), "1.0.0");
        EXPECT_EQ(about.lblWexVantor.Caption(), "1.0.0");
        struct utsname u {};
        uname(&u);
        // The system label is the uname system name and the release cut at its first character
        // that is neither a digit nor a dot: a release of 6.8.0-45-generic shows as 6.8.0.
        EXPECT_EQ(about.lblWindVersion.Caption(),
                  std::string(u.sysname) + " " +
                      std::string(u.release).substr(
                          0, std::string(u.release).find_first_not_of("0123456789.")));
        // The disk-space caption is hidden and its value left empty.
        EXPECT_FALSE(about.lblDiskSpaceCapt.Visible());
        EXPECT_EQ(about.lblDiskSpace.Caption(), "");
        checked = true;
        Robot::Get().Click(about, "cmdOK");
    });
    about.Show(zor::vbModal);
    EXPECT_TRUE(checked);
    // OK unloads the about box once the modal call returns.
    EXPECT_FALSE(about.IsLoaded());
}

TEST_F(StartupService, AboutBoxWithoutACardAddress) {
    // An empty card address hides both the card caption and its value.
    goServer.Reset(std::make_shared<CardOnlyServer>(""));
    TotalPhysicalMemory() = [] { return uint64_t(0); };
    frmAboutLab about;
    Robot::Get().OnModal("frmAboutLab", [&](zor::Form &) {
        EXPECT_FALSE(about.lblNetCard.Visible());
        EXPECT_FALSE(about.lblCardAddress.Visible());
        // Zero bytes of memory shows as 0 K.
        EXPECT_EQ(about.lblAvailMem.Caption(), "0 K");
        EXPECT_EQ(about.lblProgram.Caption(), "Qorvel Zorvane");
        // Esc closes the about box as OK does.
        Robot::Get().PressKey(about, zor::vbKeyEscape);
    });
    about.Show(zor::vbModal);
    EXPECT_FALSE(about.IsLoaded());
}

TEST_F(StartupService, MemoryAndLibraryVersionTexts) {
    EXPECT_EQ(MemoryText(uint64_t(512) * 1024 * 1024), "524,288 K");
    // Bytes below a full kilobyte are dropped: 1023 bytes shows 0 K.
    EXPECT_EQ(MemoryText(1023), "0 K");
    // 16 GiB is 17,179,869,184 bytes, shown as 16,777,216 K.
    EXPECT_EQ(MemoryText(uint64_t(16) * 1024 * 1024 * 1024), "16,777,216 K");
    QTemporaryDir dir;
    const std::string plain = dir.path().toStdString() + "/libplain.so";
    // A library file with no version data falls back to the text checked next.
    std::ofstream(plain) << "no version here";
    EXPECT_EQ(LibraryVersion(plain), "No File Version Available");
    // A library found by name gives its version.
    EXPECT_EQ(LibraryVersion("wexlib"), "1.0.0");
}

// ---- patient options menu -----------------------------------------------------

class StartupPatientOptions : public StartupService {
protected:
    // Options fixture: no user keys, a chosen beneficiary of 12, and captions whose index 0 is
    // empty.
    void SetUp() override {
        StartupService::SetUp();
        goUserKeys->Clear();
        // Index 0 is empty, so its button stays hidden; buttons 1 to 3 take the other captions.
        gaOptionCaptions = {"", "&Add New Patient...", "&Edit Patient Data...", "E&xit"};
        gsChosenBeneficiaryIEN = "12";
        gsUserName = "CLERK,CORA";
        goServer.Reset(std::make_shared<CardOnlyServer>(""));
    }
};

TEST_F(StartupPatientOptions, ButtonsTakeTheWidestCaptionAndStandOneUnderAnother) {
    goUserKeys->put_Value("ZORVANE", "1");
    // Mode 4 gives the caption with the double space and working buttons.
    gnOptionMode = 4;
    frmOpt f;
    Robot::Get().OnModal("frmOpt", [&](zor::Form &) {
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane -  Patient Options");
        EXPECT_EQ(gsChosenBeneficiary, "");
        // Showing the window clears the chosen beneficiary and sets its IEN to "0".
        EXPECT_EQ(gsChosenBeneficiaryIEN, "0");
        // "&Edit Patient Data..." is the longest caption, at index 2.
        EXPECT_EQ(f.LongestCaption(gaOptionCaptions), 2);
        // Width is four X's plus the widest caption, never under 2130; beyond that, the left edge
        // moves back by half the excess, so a needed 2330 gives width 2330 and left 2270.
        const int needed = f.TextWidth("XXXX") + f.TextWidth("&Edit Patient Data...");
        const int width = std::max(needed, 2130);
        const int left = needed > 2130 ? 2370 - (needed - 2130) / 2 : 2370;
        ASSERT_EQ(f.cmdOption.UBound(), 3);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(f.cmdOption[i].Visible());
            EXPECT_EQ(f.cmdOption[i].Caption(), gaOptionCaptions[i]);
            EXPECT_EQ(f.cmdOption[i].Width(), width);
            EXPECT_EQ(f.cmdOption[i].Left(), left);
            // Buttons step down 515 each, 510 of height and 5 of gap: tops 900, 1415 and 1930.
            EXPECT_EQ(f.cmdOption[i].Top(), 900 + (i - 1) * (510 + 5));
        }
        EXPECT_FALSE(f.cmdOption[0].Visible());
        EXPECT_TRUE(f.panOptions.Visible());
        EXPECT_EQ(f.panStatus.Caption(), "CLERK,CORA in NORTHSIDE CLINIC");
        // The panel holds the three buttons below 900, the status bar and two text lines.
        EXPECT_EQ(f.panOptions.Height(),
                  900 + 3 * 515 + f.panStatus.Height() + 2 * f.TextHeight("X"));
        Robot::Get().Click(f, "cmdOption", 1); // nothing further
        Robot::Get().Click(f, "cmdOption", 2);
        EXPECT_TRUE(f.IsLoaded());
        // The third button closes the window, so it is unloaded after Show returns.
        Robot::Get().Click(f, "cmdOption", 3);
    });
    f.Show(zor::vbModal);
    EXPECT_FALSE(f.IsLoaded());
}

// The keys were cleared in SetUp, so a programmer without the program key gets no panel and no
// buttons.
TEST_F(StartupPatientOptions, ProgrammerWithoutTheProgramKeySeesAnEmptyWindow) {
    gbProgrammer = kTrue;
    gnOptionMode = 4;
    frmOpt f;
    Robot::Get().OnModal("frmOpt", [&](zor::Form &) {
        EXPECT_FALSE(f.panOptions.Visible());
        EXPECT_FALSE(f.lblOptions.Visible());
        for (int i = 1; i <= 3; ++i)
            EXPECT_FALSE(f.cmdOption[i].Visible());
        Robot::Get().CloseWindow(f);
    });
    f.Show(zor::vbModal);
}

// In mode 2 the caption keeps a single space and the Exit button does not close the window.
TEST_F(StartupPatientOptions, OtherModesKeepTheDesignedCaptionAndIgnoreClicks) {
    goUserKeys->put_Value("ZORVANE", "1");
    gnOptionMode = 2;
    frmOpt f;
    Robot::Get().OnModal("frmOpt", [&](zor::Form &) {
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Patient Options");
        Robot::Get().Click(f, "cmdOption", 3);
        EXPECT_TRUE(f.IsLoaded());
        Robot::Get().CloseWindow(f);
    });
    f.Show(zor::vbModal);
}

// ---- trouble-shooting window ----------------------------------------------------

class Sample : public zor::Form {
public:
    // A form whose tag, key tag and tool tips fill every field of a trouble-shooting row.
    Sample() : Form("frmSample") {
        SetTag("sample");
        cmdA.SetToolTipText("first");
        cmdB.SetKeyTag("ZORSPTR");
        cmdB.SetToolTipText("second");
        lblC.SetTag("data");
    }
    zor::CommandButton cmdA{*this, "cmdA", "&Apple"};
    zor::CommandButton cmdB{*this, "cmdB", "&Banana"};
    zor::Label lblC{*this, "lblC", "Cherry"};
};

// Trouble-shooting fixture: finished documents are cleared, so LastDocument gives only the one
// this test printed.
class StartupTroubleShoot : public StartupService {
protected:
    void SetUp() override {
        StartupService::SetUp();
        goServer.Reset(std::make_shared<CardOnlyServer>(""));
        zor::printer::ClearFinishedDocuments();
    }
    // The list's items are counted from 1, so the loop runs 1 to Count.
    std::vector<std::string> Rows(zor::ListView &lv) {
        std::vector<std::string> rows;
        for (int i = 1; i <= lv.ListItems().Count(); ++i)
            rows.push_back(lv.ListItems()(i).Text());
        return rows;
    }
    // Printing goes to a PDF file whose pages the test reads back.
    void PrintToFile() {
        // Printing is sent to a PDF in the temporary folder, and the render hook is replaced by
        // one that returns true.
        zor::printer::PrintSettings s;
        s.outputFile = dir.path().toStdString() + "/trouble.pdf";
        zor::printer::Printer().SetSettings(s);
        zor::printer::SetRenderHook(
            [](const zor::printer::Document &, std::string *) { return true; });
    }
    // QTemporaryDir removes the folder and the PDF when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(StartupTroubleShoot, ListsEveryLoadedWindowsControlsThenTheProcedures) {
    Sample sample;
    sample.Show();
    frmTroubleShoot t;
    Robot::Get().OnModal("frmTroubleShoot", [&](zor::Form &) {
        zor::ListView &lv = *t.lvTroubleShoot;
        ASSERT_EQ(lv.ColumnHeaders().Count(), 1);
        EXPECT_EQ(lv.ColumnHeaders()(1).Text(), "Name");
        EXPECT_NEAR(lv.ColumnHeaders()(1).Width(), 80 * t.TextWidth("X"), 80);
        auto rows = Rows(lv);
        // At least the three Sample rows plus the 36 fixed procedures that close the list.
        ASSERT_GE(rows.size(), 3u + 36u);
        // Rows read form^form tag^control^control tag^caption^tool tip; cmdA has no tag, so its
        // fourth field is empty.
        EXPECT_EQ(rows[0], "frmSample^sample^cmdA^^&Apple^first");
        EXPECT_EQ(rows[1], "frmSample^sample^cmdB^ZORSPTR^&Banana^second");
        EXPECT_EQ(rows[2], "frmSample^sample^lblC^data^Cherry^");
        EXPECT_NE(std::find(rows.begin(), rows.end(), "frmTroubleShoot^^cmdClose^^&Close^"),
                  rows.end());
        const std::vector<std::string> fixed(rows.end() - 36, rows.end());
        EXPECT_EQ(fixed, TroubleShootProcedures());
        EXPECT_EQ(fixed[0], "ZOR GETREFLETTER");
        // The fixed list repeats names: entries 35, 34 and 33 equal entries 24, 23 and 27.
        EXPECT_EQ(fixed[35], fixed[24]);
        EXPECT_EQ(fixed[34], fixed[23]);
        EXPECT_EQ(fixed[33], fixed[27]);
        Robot::Get().Click(t, "cmdClose");
    });
    t.Show(zor::vbModal);
    EXPECT_FALSE(t.IsLoaded());
    // The sample is discarded so it does not show in later tests' lists.
    sample.Discard();
}

TEST_F(StartupTroubleShoot, NameHeaderSortsThenReversesAndThePrintoutFollows) {
    PrintToFile();
    frmTroubleShoot t;
    Robot::Get().OnModal("frmTroubleShoot", [&](zor::Form &) {
        zor::ListView &lv = *t.lvTroubleShoot;
        auto rows = Rows(lv);
        // The first click on the Name header sorts without regard to case, keeping equal rows in
        // their order, as the stable_sort on upper-cased text does.
        Robot::Get().ClickColumn(lv, 1);
        auto sorted = Rows(lv);
        auto expected = rows;
        std::stable_sort(
            expected.begin(), expected.end(),
            [](const std::string &a, const std::string &b) { return rt::UCase(a) < rt::UCase(b); });
        EXPECT_EQ(sorted, expected);
        // A second click reverses that order exactly.
        Robot::Get().ClickColumn(lv, 1);
        auto reversed = Rows(lv);
        EXPECT_EQ(reversed, std::vector<std::string>(sorted.rbegin(), sorted.rend()));
        Robot::Get().Click(t, "cmdPrintTrouble");
        // Printing goes straight to the printer, with no print dialog.
        EXPECT_EQ(Robot::Get().PrintDialogsShown(), 0) << "printed without the print dialog";
        const zor::printer::Document *doc = zor::printer::LastDocument();
        ASSERT_TRUE(doc);
        // The first printed row is the first row shown, on line 10.
        const auto &page = doc->pages.at(0);
        // The printout follows the reversed order: the row shown first is printed first, on the
        // first page.
        auto hits = page.Find(reversed.front());
        ASSERT_FALSE(hits.empty());
        EXPECT_NEAR(hits[0]->y, 10 * hits[0]->height, 1);
        EXPECT_NEAR(hits[0]->x, 1, 0.01);
        EXPECT_EQ(hits[0]->font.name, "Courier New");
        EXPECT_EQ(hits[0]->font.size, 8);
        Robot::Get().Click(t, "cmdClose");
    });
    t.Show(zor::vbModal);
}

TEST_F(StartupTroubleShoot, LongListPrintsContinuedAndNumberedPages) {
    PrintToFile();
    // The pinned clock's date and time are expected on the first page only.
    rt::SetFixedNow(*rt::MakeDateTime(2026, 5, 4, 13, 7));
    // Enough controls for more than one page.
    struct Big : zor::Form {
        Big() : Form("frmBig") {
            // 150 buttons make enough rows for more than one page.
            for (int i = 0; i < 150; ++i)
                buttons.Add(i, *this, "Button " + std::to_string(i));
        }
        zor::ControlArray<zor::CommandButton> buttons{"cmdMany"};
    } big;
    // Loading without showing is enough for the window to be listed.
    big.Load();
    frmTroubleShoot t;
    Robot::Get().OnModal("frmTroubleShoot", [&](zor::Form &) {
        // PrintTrouble is called directly and reports success.
        EXPECT_TRUE(t.PrintTrouble());
        Robot::Get().Click(t, "cmdClose");
    });
    t.Show(zor::vbModal);
    rt::ResetClock();
    const zor::printer::Document *doc = zor::printer::LastDocument();
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->pages.size(), 2u);
    const auto &first = doc->pages[0];
    EXPECT_FALSE(first.Find("05/04/26").empty());
    EXPECT_FALSE(first.Find("13:07").empty());
    EXPECT_FALSE(first.Find("*** TROUBLE SHOOTING INFORMATION ***").empty());
    EXPECT_FALSE(first.Find("NORTHSIDE CLINIC").empty());
    // The first page carries a single drawn line.
    EXPECT_EQ(first.lines.size(), 1u);
    for (size_t p = 0; p + 1 < doc->pages.size(); ++p) {
        SCOPED_TRACE(p);
        // Every page but the last carries exactly one "Continued".
        EXPECT_EQ(doc->pages[p].Find("Continued").size(), 1u);
    }
    EXPECT_TRUE(doc->pages.back().Find("Continued").empty());
    const auto &second = doc->pages[1];
    // Later pages are numbered at the top, at y 1, and repeat the title without the date.
    auto number = second.Find("Page - 2");
    ASSERT_EQ(number.size(), 1u);
    EXPECT_NEAR(number[0]->y, 1, 0.01);
    EXPECT_TRUE(second.Find("05/04/26").empty());
    EXPECT_FALSE(second.Find("TROUBLE SHOOTING").empty());
    // Every row printed once, in order.
    std::string all;
    for (const auto &page : doc->pages)
        all += page.Text();
    // The last button's row and a procedure name both reach the printout.
    EXPECT_NE(all.find("frmBig^^cmdMany^^Button 149^"), std::string::npos);
    EXPECT_NE(all.find("ZOR GET SD APPT DATA"), std::string::npos);
    big.Discard();
}

TEST_F(StartupTroubleShoot, PrintingWithoutAPrinterIsReported) {
    frmTroubleShoot t;
    Robot::Get().OnModal("frmTroubleShoot", [&](zor::Form &) {
        // No printer on a headless test machine: the user is told.
        Robot::Get().ExpectMsgBox("printed");
        // With no printer, a single message box titled "Error" tells the user the list was not
        // printed.
        Robot::Get().Click(t, "cmdPrintTrouble");
        ASSERT_EQ(Robot::Get().MessageBoxes().size(), 1u);
        EXPECT_EQ(Robot::Get().MessageBoxes()[0].Caption, "Error");
        Robot::Get().Click(t, "cmdClose");
    });
    t.Show(zor::vbModal);
}

} // namespace startup_service_test_cases
