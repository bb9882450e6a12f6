// The terminal control hosted on a window by program identifier: its
// properties, dispatch, persistence, size, painting, design mode, about box
// and property page.
#include "control_support.h"
#include "screen_support.h"

#include "platform/testing/robot.h"
#include "wextn/CWexTNPropPage.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWidget>

namespace {

using namespace wextn;
using namespace wextn::testing;
using zor::com::Variant;

// Each test gets a fresh window; RegisterWexTN registers the library only once per process.
class Control : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterWexTN());
        window = std::make_unique<TerminalWindow>();
    }
    void TearDown() override {
        // window is null only when SetUp stopped at its assertion.
        if (window) window->Discard();
    }
    // Shows the window and lets the control paint (and size itself).
    CWexTNCtrl &Show() {
        window->Show();
        Settle();
        return window->Control();
    }
    std::unique_ptr<TerminalWindow> window;
};

// Load alone creates the control. Colours are numbers whose low byte is red: the ForeColor
// 0xFF0000 paints blue, as RenditionColoursInThePicture checks.
TEST_F(Control, ANewControlHasTheDefaults) {
    window->Load();
    auto &tn = window->tnTelnet;
    EXPECT_EQ(Get(tn, DispidHost).ToString(), "");
    EXPECT_EQ(Get(tn, DispidPort).ToLong(), 23);
    EXPECT_EQ(Get(tn, DispidAutoSize).ToBool(), true);
    EXPECT_EQ(Get(tn, DispidColumns).ToLong(), 80);
    EXPECT_EQ(Get(tn, DispidRows).ToLong(), 24);
    EXPECT_EQ(Get(tn, DispidLines).ToLong(), 500);
    EXPECT_EQ(Get(tn, DispidSelectedForecolor).ToLong(), 0xFFFFFF);
    EXPECT_EQ(Get(tn, DispidSelectedBackcolor).ToLong(), 0);
    EXPECT_EQ(Get(tn, DispidBoldColor).ToLong(), 0);
    EXPECT_EQ(Get(tn, DispidRVBoldColor).ToLong(), 0xFFFFFF);
    EXPECT_EQ(Get(tn, DispidForeColor).ToLong(), 0xFF0000);
    EXPECT_EQ(Get(tn, DispidBackColor).ToLong(), 0xFFFFFF);
    EXPECT_EQ(Get(tn, DispidFont).ToString(), "Courier New");
    EXPECT_EQ(window->Control().Font().Size, 9);
    EXPECT_EQ(Get(tn, DispidLineCount).ToLong(), 0);
    EXPECT_EQ(Get(tn, DispidScreenText).ToString(), "");
    EXPECT_FALSE(Get(tn, DispidIsTextSelected).ToBool());
}

TEST_F(Control, PutsFloorsAndReadOnlyProperties) {
    window->Load();
    auto &tn = window->tnTelnet;
    // Lines below its floor is raised: putting 10 reads back 50, and the put still reports
    // success.
    EXPECT_EQ(Put(tn, DispidLines, 10), 0);
    EXPECT_EQ(Get(tn, DispidLines).ToLong(), 50);
    for (long id : {DispidIsTextSelected, DispidScreenText, DispidBufferText, DispidSelectedText,
                    DispidLineCount})
        EXPECT_EQ(Put(tn, id, Variant("x")), kCtlErrSetNotSupported) << id;
    EXPECT_EQ(Get(tn, DispidScreenText).ToString(), "");

    // Rows reaches the screen at once.
    EXPECT_EQ(Put(tn, DispidRows, 30), 0);
    // Both the screen bottom and the scroll region's bottom follow Rows.
    EXPECT_EQ(window->Control().Model().ScreenBottom, 30);
    EXPECT_EQ(window->Control().Model().ScrollBottom, 30);
    // A screen without a cell is refused.
    EXPECT_EQ(Put(tn, DispidColumns, 0), 0);
    EXPECT_EQ(Get(tn, DispidColumns).ToLong(), 80);
}

TEST_F(Control, PutsIgnoredWhileConnectedExceptTheBoldColours) {
    window->Load();
    auto &tn = window->tnTelnet;
    // Connected is set directly, with no socket, and cleared again before the test ends.
    window->Control().Connected = true;
    EXPECT_EQ(Put(tn, DispidPort, 2323), 0);
    EXPECT_EQ(Put(tn, DispidHost, "elsewhere"), 0);
    EXPECT_EQ(Put(tn, DispidBoldColor, 0x0000FF), 0);
    EXPECT_EQ(Put(tn, DispidRVBoldColor, 0x00FF00), 0);
    // While connected, the Port and Host puts reported 0 yet changed nothing.
    EXPECT_EQ(Get(tn, DispidPort).ToLong(), 23);
    EXPECT_EQ(Get(tn, DispidHost).ToString(), "");
    EXPECT_EQ(Get(tn, DispidBoldColor).ToLong(), 0x0000FF);
    EXPECT_EQ(Get(tn, DispidRVBoldColor).ToLong(), 0x00FF00);
    window->Control().Connected = false;
}

TEST_F(Control, APropertyBagRoundTripKeepsEveryProperty) {
    window->Load();
    CWexTNCtrl &a = window->Control();
    a.SetHost("10.0.0.7");
    a.SetPort(2300);
    a.SetAutoSize(false);
    a.SetRows(30);
    a.SetColumns(100);
    a.SetLines(900);
    a.SetSelectedForecolor(0x112233);
    a.SetSelectedBackcolor(0x445566);
    a.SetBoldColor(0x778899);
    a.SetRVBoldColor(0xAABBCC);
    a.SetForeColor(0x000080);
    a.SetBackColor(0xC0C0C0);
    zor::FontSpec font;
    font.Name = "Liberation Mono";
    font.Size = 11;
    font.Bold = true;
    a.SetFont(font);

    zor::com::PropertyBag bag;
    a.SaveProperties(bag);
    EXPECT_EQ(bag.Version, 0x00010000);
    std::vector<std::string> names;
    for (const auto &item : bag.Items())
        names.push_back(item.first);
    // SaveProperties writes these 13 names in this fixed order.
    EXPECT_EQ(names,
              (std::vector<std::string>{"BackColor", "ForeColor", "Font", "Host", "Port",
                                        "AutoSize", "Rows", "Columns", "Lines", "SelectedForecolor",
                                        "SelectedBackcolor", "BoldColor", "RVBoldColor"}));

    // A window designed with these values gets them in its control.
    TerminalWindow other;
    // The values are written into the other window's design properties before Load, so its control
    // starts from them.
    for (const auto &item : bag.Items())
        other.tnTelnet.DesignProperties().Write(item.first, item.second);
    other.Load();
    CWexTNCtrl &b = other.Control();
    EXPECT_EQ(b.Host(), "10.0.0.7");
    EXPECT_EQ(b.Port(), 2300);
    EXPECT_FALSE(b.AutoSize());
    EXPECT_EQ(b.Rows(), 30);
    EXPECT_EQ(b.Columns(), 100);
    EXPECT_EQ(b.Lines(), 900);
    EXPECT_EQ(b.SelectedForecolor(), 0x112233);
    EXPECT_EQ(b.SelectedBackcolor(), 0x445566);
    EXPECT_EQ(b.BoldColor(), 0x778899);
    EXPECT_EQ(b.RVBoldColor(), 0xAABBCC);
    EXPECT_EQ(b.ForeColor(), 0x000080);
    EXPECT_EQ(b.BackColor(), 0xC0C0C0);
    EXPECT_EQ(b.Font().Name, "Liberation Mono");
    EXPECT_EQ(b.Font().Size, 11);
    EXPECT_TRUE(b.Font().Bold);
    // The saved Rows reaches the new control's screen, not just its property.
    EXPECT_EQ(b.Model().ScreenBottom, 30);
    // other is local, and TearDown discards only window.
    other.Discard();
}

TEST_F(Control, DispatchAsTheProgramCallsIt) {
    window->Load();
    auto &tn = window->tnTelnet;
    EXPECT_EQ(Put(tn, DispidHost, "127.0.0.1"), 0);
    EXPECT_EQ(Put(tn, DispidPort, 2323L), 0); // a 32-bit number
    EXPECT_EQ(Get(tn, DispidHost).ToString(), "127.0.0.1");
    EXPECT_EQ(Get(tn, DispidPort).ToLong(), 2323);
    // A number that does not fit 16 bits is refused and the port kept.
    EXPECT_EQ(Put(tn, DispidPort, 40000L), zor::com::kErrOverflow);
    EXPECT_EQ(Put(tn, DispidPort, -40000L), zor::com::kErrOverflow);
    EXPECT_EQ(Get(tn, DispidPort).ToLong(), 2323);
    EXPECT_EQ(Put(tn, DispidPort, Variant("twenty")), zor::com::kErrTypeMismatch);
    // No member has dispid 99.
    EXPECT_EQ(Put(tn, 99, 1), zor::com::kErrMemberNotFound);
}

TEST_F(Control, AnUnregisteredClassIsReportedOnceAndItsCallsAnswerAnError) {
    auto &robot = zor::robot::Robot::Get();
    robot.ExpectMsgBox("WexTN.NoSuchCtrl.1");
    TerminalWindow missing("WexTN.NoSuchCtrl.1");
    missing.Load();
    // The create error is reported once per window, even after Unload and a second Load.
    EXPECT_EQ(robot.MessageBoxes().size(), 1u);
    EXPECT_NE(missing.tnTelnet.CreateError().find("WexTN.NoSuchCtrl.1"), std::string::npos);
    // Puts to the missing object answer nonzero rather than failing the process.
    EXPECT_NE(Put(missing.tnTelnet, DispidPort, 23), 0);
    EXPECT_FALSE(missing.tnTelnet.Object());
    missing.Unload();
    missing.Load(); // loading again reports nothing more
    EXPECT_EQ(robot.MessageBoxes().size(), 1u);
    missing.Discard();
}

TEST_F(Control, AutoSizeAsksForItsCellsAndTheBar) {
    CWexTNCtrl &tn = Show();
    const TerminalPicture &p = tn.Picture();
    ASSERT_GT(p.CellWidth, 0);
    // Width is 80 cells plus the bar plus 4 pixels; height is 24 rows plus half a cell.
    const int width = 80 * p.CellWidth + tn.ScrollBarWidth + 4;
    const int height = 24 * p.CellHeight + p.CellHeight / 2;
    EXPECT_EQ(tn.Window()->width(), width);
    EXPECT_EQ(tn.Window()->height(), height);
    // The host measures the control at 15 units per pixel.
    EXPECT_EQ(window->tnTelnet.Width(), width * 15);
    EXPECT_EQ(window->tnTelnet.Height(), height * 15);
    // The scroll bar stands at the right edge, the whole range, at the bottom.
    ASSERT_NE(tn.ScrollBar(), nullptr);
    // The bar is inset 2 pixels at top and bottom.
    EXPECT_EQ(tn.ScrollBar()->geometry(),
              QRect(width - tn.ScrollBarWidth, 2, tn.ScrollBarWidth, height - 4));
    EXPECT_EQ(tn.ScrollBar()->minimum(), 1);
    // The range runs from 1 to Lines (500 by default), and the value at the maximum shows the
    // bottom.
    EXPECT_EQ(tn.ScrollBar()->maximum(), 500);
    EXPECT_EQ(tn.ScrollBar()->value(), 500);
    // With the Part's figures: 8 by 14 cells and a 16-pixel bar ask 660 by 343.
    EXPECT_EQ(80 * 8 + 16 + 4, 660);
    EXPECT_EQ(24 * 14 + 14 / 2, 343);
}

TEST_F(Control, WithoutAutoSizeTheHostsSizeStays) {
    window->tnTelnet.DesignProperties().Write("AutoSize", false);
    CWexTNCtrl &tn = Show();
    // 400 by 200 pixels is the 6000 by 3000 set in the window's constructor, at 15 units per
    // pixel.
    EXPECT_EQ(tn.Window()->width(), 400);
    EXPECT_EQ(tn.Window()->height(), 200);
    ASSERT_NE(tn.ScrollBar(), nullptr);
    EXPECT_EQ(tn.ScrollBar()->geometry(),
              QRect(400 - tn.ScrollBarWidth, 2, tn.ScrollBarWidth, 196));

    // The resizer moves and sizes the control with its window.
    window->Move(0, 0, 24000, 14400);
    Settle();
    EXPECT_GT(window->tnTelnet.Left(), 120);
    EXPECT_GT(tn.Window()->width(), 400);
    // The bar follows the new width, its last pixel column being the control's last.
    EXPECT_EQ(tn.ScrollBar()->geometry().right(), tn.Window()->width() - 1);
}

TEST_F(Control, RenditionColoursInThePicture) {
    CWexTNCtrl &tn = Show();
    tn.SetBoldColor(0x0000FF);   // red
    tn.SetRVBoldColor(0x00FF00); // green
    // Four characters and two spaces fill columns 1 to 6, so "tail" sat in columns 7 to 10 before
    // it was erased.
    tn.Model().ProcessText(Bytes("N^[7mR^[0m^[1mB^[7mX^[0m  tail^[4D^[K"));
    const QImage &image = *tn.Picture().ScreenBitmap();
    const TerminalPicture &p = tn.Picture();
    const QColor blue(0, 0, 255), white(255, 255, 255), red(255, 0, 0), green(0, 255, 0);
    struct Expect {
        int column;
        QColor text, back;
    };
    // Column 1 is plain and column 2 swaps ForeColor and BackColor. Column 3 draws its text in
    // BoldColor, and column 4 draws RVBoldColor on the swapped background.
    for (const Expect &e : {Expect{1, blue, white}, Expect{2, white, blue}, Expect{3, red, white},
                            Expect{4, green, blue}}) {
        SCOPED_TRACE(e.column);
        EXPECT_EQ(CellBackground(image, p, e.column, 1), e.back);
        EXPECT_TRUE(CellHasColour(image, p, e.column, 1, e.text));
    }
    // "tail" was erased in BackColor.
    for (int column = 7; column <= 10; ++column) {
        EXPECT_FALSE(CellHasColour(image, p, column, 1, blue)) << column;
        EXPECT_EQ(CellBackground(image, p, column, 1), white) << column;
    }
}

// A tab is one cell of the screen, as every character is: the text after it
// is painted in the cells the screen holds it in, the same pixels as the
// text written there by itself or one character at a time.
TEST_F(Control, EachCharacterIsPaintedInItsOwnCell) {
    CWexTNCtrl &tn = Show();
    const std::string name = "WINTERBOURNE";
    // Row 1 gets its text through a tab, row 2 by moving to column 7, and row 3 one character per
    // move.
    tn.Model().ProcessText("name:\t" + name);
    tn.Model().ProcessText(Bytes("^[2;1Hname:^[2;7H" + name));
    std::string oneByOne = Bytes("^[3;1Hname:");
    for (size_t i = 0; i < name.size(); ++i)
        oneByOne += Bytes("^[3;" + std::to_string(7 + i) + "H") + name[i];
    tn.Model().ProcessText(oneByOne + Bytes("^[10;1H")); // the caret out of the way
    Settle();
    // The screen text keeps the tab itself as the character in column 6.
    EXPECT_EQ(tn.ScreenText().substr(0, 18), "name:\t" + name);

    const TerminalPicture &p = tn.Picture();
    // grab gives what the window paints, not the picture's bitmap.
    const QImage shown = tn.Window()->grab().toImage();
    auto row = [&](int r) {
        // Each row is cut past the 2-pixel margin, 80 cells wide.
        return shown.copy(2, (r - 1) * p.CellHeight + 2, 80 * p.CellWidth, p.CellHeight);
    };
    EXPECT_EQ(row(1), row(2));
    EXPECT_EQ(row(1), row(3));
    // The name ends in column 18; the tab's cell and column 19 stay blank.
    const QColor blue(0, 0, 255);
    EXPECT_FALSE(CellHasColour(shown, p, 6, 1, blue));
    for (int column = 7; column <= 18; ++column)
        EXPECT_TRUE(CellHasColour(shown, p, column, 1, blue)) << column;
    EXPECT_FALSE(CellHasColour(shown, p, 19, 1, blue));
}

TEST_F(Control, AFirstDrawingInReverseFillsThePictureWithForeColor) {
    CWexTNCtrl &tn = Show();
    tn.Model().ProcessText(Bytes("^[7mR"));
    const QImage &image = *tn.Picture().ScreenBitmap();
    // Column 40 row 12 is far from the written R, so finding ForeColor there shows the whole
    // picture was filled.
    EXPECT_EQ(CellBackground(image, tn.Picture(), 40, 12), QColor(0, 0, 255));
}

TEST_F(Control, ARepaintShowsTheLastPictureWithItsRendition) {
    CWexTNCtrl &tn = Show();
    tn.SetRVBoldColor(0x00FF00);
    tn.Model().ProcessText(Bytes("^[2;3H^[1;7mRB^[0m plain ^[1mbold^[0m"));
    Settle();
    // Covered and shown again: the window paints from the picture.
    const QImage shown = tn.Window()->grab().toImage();
    const TerminalPicture &p = tn.Picture();
    // Column 3 row 2 holds reverse bold: a ForeColor background with RVBoldColor text.
    EXPECT_EQ(CellBackground(shown, p, 3, 2), QColor(0, 0, 255));
    EXPECT_TRUE(CellHasColour(shown, p, 3, 2, QColor(0, 255, 0)));
    // "RB" takes columns 3 and 4 and " plain " takes 5 to 11, so column 15 is the last letter of
    // "bold", drawn in the default BoldColor 0, black.
    EXPECT_TRUE(CellHasColour(shown, p, 15, 2, QColor(0, 0, 0)));
    EXPECT_EQ(CellBackground(shown, p, 15, 2), QColor(255, 255, 255));
    const QRect area(2, 2, 80 * p.CellWidth, 24 * p.CellHeight);
    // The painted area matches the picture's bitmap pixel for pixel.
    EXPECT_EQ(shown.copy(area), p.ScreenBitmap()->copy(area));
}

TEST_F(Control, ABandScrollMovesOneRow) {
    CWexTNCtrl &tn = Show();
    tn.Model().ProcessText(Bytes("top^[3;1H^[7mthird row^[0m^[4;1Hfourth"));
    const TerminalPicture &p = tn.Picture();
    // copy() makes a deep copy, so before keeps the old pixels while the bitmap changes.
    const QImage before = p.ScreenBitmap()->copy();
    tn.Model().ProcessText(Bytes("^[2;4r^[2;1H^D"));
    const QImage &after = *p.ScreenBitmap();
    const int w = 80 * p.CellWidth;
    auto row = [&](const QImage &image, int r) {
        return image.copy(2, (r - 1) * p.CellHeight + 2, w, p.CellHeight);
    };
    // Rows 2 to 4 move up one: each takes the row below, and row 4 takes the old blank row 5. Row
    // 5 lies outside the band and stays.
    EXPECT_EQ(row(after, 2), row(before, 3));
    EXPECT_EQ(row(after, 3), row(before, 4));
    EXPECT_EQ(row(after, 4), row(before, 5)); // the cleared row
    EXPECT_EQ(row(after, 5), row(before, 5));
}

TEST_F(Control, DesignModeShowsTheVersionAndTheRuler) {
    window->tnTelnet.SetDesignMode(true);
    CWexTNCtrl &tn = Show();
    tn.Model().ProcessText("hidden");
    Settle();
    const QImage shown = tn.Window()->grab().toImage();
    const TerminalPicture &p = tn.Picture();
    const QColor blue(0, 0, 255);
    // Text on the first row and on the fourth (the ruler, 80 digits long).
    EXPECT_TRUE(CellHasColour(shown, p, 1, 1, blue));
    EXPECT_TRUE(CellHasColour(shown, p, 80, 4, blue));
    // Column 80 is blank on row 1, so the first row's text is shorter than the 80-digit ruler.
    EXPECT_FALSE(CellHasColour(shown, p, 80, 1, blue));
    EXPECT_FALSE(CellHasColour(shown, p, 3, 12, blue));
}

TEST_F(Control, ThePropertyPageChecksAndApplies) {
    window->Load();
    CWexTNCtrl &tn = window->Control();
    auto &robot = zor::robot::Robot::Get();
    robot.OnModal("CWexTNPropPage", [&](zor::Form &f) {
        EXPECT_EQ(robot.Get<zor::TextBox>(f, "txtPort").Text(), "23");
        robot.Retype(f, "txtPort", "0");
        robot.ExpectMsgBox("port");
        robot.Click(f, "cmdOK");
        EXPECT_TRUE(f.IsLoaded());
        robot.Retype(f, "txtPort", "2323");
        robot.Retype(f, "txtLines", "20000");
        robot.ExpectMsgBox("lines");
        robot.Click(f, "cmdApply");
        EXPECT_TRUE(f.IsLoaded());
        EXPECT_EQ(tn.Port(), 23); // nothing applied yet
        // The colour chooser's choice goes through the put of the property chosen.
        auto &page = dynamic_cast<CWexTNPropPage &>(f);
        robot.Choose(f, "cboColor", "BoldColor");
        // A colour choice is put at once, before OK.
        page.SetColourOfChoice(0x0000FF);
        EXPECT_EQ(tn.BoldColor(), 0x0000FF);
        EXPECT_EQ(page.ColourOfChoice(), 0x0000FF);
        robot.Retype(f, "txtLines", "800");
        robot.Retype(f, "txtHost", "host.example.org.too.long");
        robot.Retype(f, "txtRows", "x30"); // digits only
        robot.Retype(f, "txtColumns", "90");
        robot.Click(f, "chkAutoSize");
        robot.Click(f, "cmdOK");
    });
    tn.ShowPropertyPages();
    robot.CheckAllUsed();
    // The host is cut to its first 15 characters.
    EXPECT_EQ(tn.Host(), "host.example.or");
    EXPECT_EQ(tn.Port(), 2323);
    EXPECT_EQ(tn.Lines(), 800);
    // "x30" keeps only its digits, giving 30.
    EXPECT_EQ(tn.Rows(), 30);
    EXPECT_EQ(tn.Columns(), 90);
    // AutoSize started true, so one click on chkAutoSize turns it off.
    EXPECT_FALSE(tn.AutoSize());

    // While connected the page's values are refused by the puts.
    tn.Connected = true;
    robot.OnModal("CWexTNPropPage", [&](zor::Form &f) {
        robot.Retype(f, "txtPort", "4000");
        // OK still closes the page; the Port put is what refuses the value.
        robot.Click(f, "cmdOK");
    });
    tn.ShowPropertyPages();
    EXPECT_EQ(tn.Port(), 2323);
    tn.Connected = false;
}

TEST_F(Control, TheAboutBox) {
    window->Load();
    auto &robot = zor::robot::Robot::Get();
    robot.OnModal("frmAboutWexTN", [&](zor::Form &f) {
        EXPECT_EQ(f.Caption(), "About WexTN Control");
        EXPECT_EQ(robot.Get<zor::Label>(f, "lblVersion").Caption(),
                  "Qorvel TelNet Control  Version 1.0");
        robot.Click(f, "cmdOK");
    });
    // The handler closes the dialog with cmdOK, so Call returns 0 once the modal form has gone.
    EXPECT_EQ(Call(window->tnTelnet, DispidAboutBox), 0);
    robot.CheckAllUsed();
}

} // namespace

namespace {

TEST_F(Control, FocusBeforeTheFirstPaintMakesNoCaretUntilThePaint) {
    window->Load();
    CWexTNCtrl &tn = window->Control();
    // Focus before any paint leaves the caret hidden.
    tn.FocusIn();
    EXPECT_FALSE(tn.Picture().CaretShown);
    window->Show();
    Settle();
    EXPECT_FALSE(tn.Picture().FirstPaint);
    // The first paint clears FirstPaint and shows the caret for the focus gained earlier.
    EXPECT_TRUE(tn.Picture().CaretShown);
}

} // namespace
