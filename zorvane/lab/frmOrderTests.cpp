/*
 * Runs the lab ordering window. Tests read from the server for the user's pick list fill one list,
 * and double-click, Enter or drag moves them into a chosen list; other orders picked in a shared
 * chooser join them. Placing checks the required fields and builds one request of
 * semicolon-separated pieces. It then files that request through unsettled_, which looks first for
 * an earlier filing in doubt and, after a lost reply, searches the order file for the new entry. A
 * placed order empties both chosen lists and shows Print. Priority, provider, pick list and
 * location travel between this window and the chooser through globals.
 */
#include "zorvane/lab/frmOrderTests.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/chart/chart.h"
#include "zorvane/clinical/probentry.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/reports.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace zorvane {

namespace {

// Where placed orders stand, and what an order is called in messages.
const char *const kOrderFile = "LAB ORDER";
// This serves both as the key unsettled_ files under and as the wording in its messages.
const char *const kOrderPart = "the lab order";

constexpr long kFrameCaption = 0x000080; // dark red
constexpr long kValueText = 0xFF0000;    // blue
// What the sign or symptom may not hold: they would shift the order's pieces.
const std::string kRefusedInComments = "?;^";

// Compares case-insensitively, but the lengths must match: "CBC" equals "cbc", but "CBC" does not
// equal "cbc ".
bool SameLetters(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// This is the look of every label that shows a chosen value: bordered, centred and in blue text.
void ValueLabel(zor::Label &label) {
    label.SetBorderStyle(1);
    label.SetAlignment(zor::vbCenter);
    label.SetForeColor(kValueText);
}

// A test tube: the picture under the pointer while a test is dragged.
QImage TestTubeIcon() {
    // A 32 by 32 transparent image with a red rounded body under a white top and a rim line.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(200, 40, 40));
    p.drawRoundedRect(QRectF(11, 14, 10, 15), 5, 5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11, 3, 10, 12));
    p.drawLine(QPointF(8, 3), QPointF(24, 3));
    return icon;
}

} // namespace

// Lays out every control and wires the events; no data is read until Form_Load.
frmOrderTests::frmOrderTests() : Form("frmOrderTests") {
    // Every way of closing asks first about a filing in doubt.
    unsettled_.GuardClose(*this);
    SetCaption("Qorvel Zorvane - Order Lab Tests");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9510, 6825);

    PlaceCornerBanner(*this, zor::vbYellow);
    panStatus.Move(4095, 150, 3675, 270);
    ValueLabel(panStatus);
    cmdExit.Move(7920, 120, 1335, 375);
    // Escape clicks Exit.
    cmdExit.SetCancel(true);

    for (zor::Frame *f : {&Frame6, &Frame2, &Frame9, &Frame3, &Frame10, &Frame1, &Frame7, &Frame5,
                          &Frame8, &Frame4})
        f->SetForeColor(kFrameCaption);
    // Only the provider, location and sign/symptom frames are bold.
    for (zor::Frame *f : {&Frame9, &Frame8, &Frame4}) f->SetFontBold(true);
    Frame6.Move(120, 555, 1515, 720);
    DTPickerCollDt.Move(120, 240, 1245, 375);
    Frame2.Move(2760, 555, 2415, 1335);
    struct Option {
        const char *caption, *key;
        int top, width;
    };
    // Each as wide as the frame allows: the captions show whole in any font.
    const Option options[] = {{"&Send Patient", "ZORLOSP", 240, 2160},
                              {"La&b Collect", "ZORLOLC", 480, 2160},
                              {"&Ward Order Collection", "ZORLOWC", 720, 2160},
                              {"&Lab Accessioning", "ZORLOLA", 960, 2160}};
    // Option i stores i in nCollectionType, which PlaceOrder uses to index aCollectionCodes: 0 is
    // SP, 1 LC, 2 WC and 3 empty.
    for (int i = 0; i < 4; ++i) {
        zor::OptionButton &o = rbType.Add(i, Frame2, options[i].caption);
        o.Move(120, options[i].top, options[i].width, 255);
        o.SetKeyTag(options[i].key);
        o.Click = [this, i] { nCollectionType = static_cast<int16_t>(i); };
    }
    // Lab Collect and Lab Accessioning start disabled, and Form_Load keeps them so.
    rbType[1].SetEnabled(false);
    rbType[3].SetEnabled(false);

    Frame9.Move(5280, 495, 2535, 615);
    lblOrderingProvider.Move(75, 195, 2100, 285);
    cmdOrderingProvider.Move(2160, 200, 255, 280);
    Frame3.Move(5280, 1245, 2535, 630);
    lblPriority.Move(75, 240, 2145, 285);
    cmdPriority.Move(2160, 245, 255, 280);
    Frame10.Move(15, 1290, 2700, 585);
    lblPickList.Move(75, 225, 2190, 285);
    cmdPickList.Move(2280, 230, 255, 280);
    Frame8.Move(30, 5280, 3840, 675);
    lblLocation.Move(240, 240, 3390, 285);
    cmdLocation.Move(3480, 240, 255, 280);
    for (zor::Label *l : {&lblOrderingProvider, &lblPriority, &lblPickList, &lblLocation})
        ValueLabel(*l);
    struct Chooser {
        zor::CommandButton *button;
        const char *tip;
    };
    for (const Chooser &c : {Chooser{&cmdOrderingProvider, "Choose the Ordering Provider"},
                             Chooser{&cmdPriority, "Choose the Order Priority"},
                             Chooser{&cmdPickList, "Choose a Pick List"},
                             Chooser{&cmdLocation, "Choose the Location"}}) {
        // All four chooser buttons share one key tag.
        c.button->SetKeyTag("ZORLOLO");
        c.button->SetToolTipText(c.tip);
    }

    Frame1.Move(0, 1875, 3100, 3375);
    lvTests.Move(120, 240, 2880, 3015);
    lvTests.SetToolTipText("Pre-Defined Pick List of Frequently Ordered Lab Tests");
    Frame7.Move(3195, 1875, 3100, 3375);
    lvChosenTests.Move(120, 240, 2850, 3015);
    Frame5.Move(6345, 1875, 3100, 3375);
    cmdOtherOrders.Move(900, 210, 1335, 330);
    cmdOtherOrders.SetKeyTag("ZORLOOO");
    lvOtherOrders.Move(120, 555, 2880, 2700);
    const QImage tube = TestTubeIcon();
    // With HideSelection off, the selected row stays marked after the list loses the focus.
    for (zor::ListView *lv : {&lvTests, &lvChosenTests, &lvOtherOrders}) {
        lv->SetView(zor::lvwReport);
        lv->SetHideSelection(false);
        SetFullRowSelect(*lv);
    }
    // Only the two test lists drag; other orders are removed by double-click instead.
    lvTests.SetDragIcon(tube);
    lvChosenTests.SetDragIcon(tube);

    Frame4.Move(3900, 5280, 5535, 675);
    txtComments.Move(60, 240, 5400, 285);
    // The box holds at most 80 characters.
    txtComments.SetMaxLength(80);
    txtComments.SetForeColor(kValueText);
    txtComments.SetKeyTag("ZORLOCM");
    panOrder.Move(105, 6000, 9330, 270);
    ValueLabel(panOrder);
    cmdPrint.Move(3000, 6360, 1335, 375);
    // Print stays hidden until OrderPlaced shows it; Clear hides it again.
    cmdPrint.SetVisible(false);
    cmdPrint.SetDefault(true);
    cmdPrint.SetKeyTag("ZORLOPO");
    cmdPlaceOrder.Move(6480, 6360, 1335, 375);
    // Place Order shares Print's key tag.
    cmdPlaceOrder.SetKeyTag("ZORLOPO");
    cmdClearCancel.Move(7920, 6360, 1335, 375);
    cdlprinter.SetDialogTitle("Print Lab Order");

    // ---- events ----
    cmdExit.Click = [this] { Unload(); };
    cmdPlaceOrder.Click = [this] { PlaceOrder(); };
    cmdPrint.Click = [this] { Print(); };
    cmdClearCancel.Click = [this] { Clear(); };
    cmdOtherOrders.Click = [this] { ChooseOtherOrder(); };
    cmdPickList.Click = [this] { ChoosePickList(); };
    cmdLocation.Click = [this] { ChooseLocation(); };
    cmdPriority.Click = [this] {
        // The chooser is discarded first so a fresh one is built for the kind set next.
        zor::DiscardDefaultForm<frmChoose>();
        gnChooserKind = 33;
        zor::DefaultForm<frmChoose>().Show(zor::vbModal);
        // The label takes gsPriority whether the chooser was confirmed or cancelled.
        lblPriority.SetCaption(gsPriority);
    };
    cmdOrderingProvider.Click = [this] {
        zor::DiscardDefaultForm<frmChoose>();
        // Kind 2 chooses the provider; the label then shows gsChosenProvider.
        gnChooserKind = 2;
        zor::DefaultForm<frmChoose>().Show(zor::vbModal);
        lblOrderingProvider.SetCaption(gsChosenProvider);
    };

    // Typed or pasted, the separators of the order never enter the box.
    txtComments.KeyPress = [](int &KeyAscii) { SwallowRefusedKey(KeyAscii, kRefusedInComments); };
    // Change catches what KeyPress cannot, such as pasted text.
    txtComments.Change = [this] { DropRefusedCharacters(txtComments, kRefusedInComments); };

    for (zor::ListView *lv : {&lvTests, &lvChosenTests, &lvOtherOrders})
        lv->ColumnClick = [lv](zor::ColumnHeader &h) { SortListView(*lv, h); };

    // A press records whether it hit a row and arms a drag only then, so a press on empty space
    // neither drags nor lets the double-click move anything.
    lvTests.MouseDown = [this](int, int, float x, float y) { ListPressed(lvTests, bTestsHit, x, y); };
    lvChosenTests.MouseDown = [this](int, int, float x, float y) {
        ListPressed(lvChosenTests, bChosenHit, x, y);
    };
    // A drag starts only while armed and with the left button held; releasing the button disarms
    // it.
    lvTests.MouseMove = [this](int button, int, float, float) { DragMoved(lvTests, button); };
    lvChosenTests.MouseMove = [this](int button, int, float, float) {
        DragMoved(lvChosenTests, button);
    };
    lvTests.MouseUp = [this](int, int, float, float) { bDragArmed = false; };
    lvChosenTests.MouseUp = [this](int, int, float, float) { bDragArmed = false; };
    lvTests.DblClick = [this] {
        if (bTestsHit) MoveToChosen();
    };
    // Enter in the pick list moves its test: while the list has the focus,
    // Print (visible once an order is placed) is not the default button.
    lvTests.GotFocus = [this] { cmdPrint.SetDefault(false); };
    lvTests.LostFocus = [this] { cmdPrint.SetDefault(true); };
    // KeyAscii 13 is Enter. Zeroing it keeps the key from reaching any default button, and the
    // selected row counts as hit so MoveToChosen acts on it.
    lvTests.KeyPress = [this](int &KeyAscii) {
        if (KeyAscii != 13) return;
        KeyAscii = 0;
        zor::ListItem *row = lvTests.SelectedItem();
        if (!row) return;
        bTestsHit = true;
        lvTests.SetSelectedItem(row);
        MoveToChosen();
    };
    lvChosenTests.DblClick = [this] {
        // Moving back needs rows and a press that landed on one.
        if (lvChosenTests.ListItems().Count() > 0 && bChosenHit) MoveBackToTests(false);
    };
    for (zor::Control *c : std::initializer_list<zor::Control *>{&lvTests, &lvChosenTests, &Frame6}) {
        // Any drag over a target disarms, so the drag already under way is not started again.
        c->DragOver = [this](zor::Control &, float, float, int) { bDragArmed = false; };
        // A drop on Frame6 matches neither branch of Dropped and changes nothing.
        c->DragDrop = [this, c](zor::Control &source, float, float) { Dropped(*c, source); };
    }

    lvOtherOrders.MouseDown = [this](int, int, float x, float y) {
        // The press selects the row under the pointer, and the double-click removes that selected
        // row.
        zor::ListItem *row = lvOtherOrders.HitTest(x, y);
        bOtherOrdersHit = row != nullptr;
        if (row) lvOtherOrders.SetSelectedItem(row);
    };
    lvOtherOrders.DblClick = [this] {
        if (!bOtherOrdersHit) return;
        if (zor::ListItem *row = lvOtherOrders.SelectedItem())
            lvOtherOrders.ListItems().Remove(row->Index());
        // Resetting the hit flag means each removal needs a fresh press on a row.
        bOtherOrdersHit = false;
    };
}

// ---------------------------------------------------------------- loading

void frmOrderTests::Form_Load() {
    ReadsOfAction reads;
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    vsElasticLight1.SetActive(true);

    // Column widths are counted in widths of "X": 30 for names and comments, 10 for the IEN.
    const double x = TextWidth("X");
    auto column = [x](zor::ListView &lv, const char *caption, int width) {
        lv.ColumnHeaders().Add(-1, "", caption, static_cast<int>(std::lround(width * x)));
    };
    for (zor::ListView *lv : {&lvTests, &lvChosenTests}) {
        column(*lv, "Order", 30);
        column(*lv, "Required Specimen", 30);
        column(*lv, "Required Order Comment", 30);
    }
    column(lvOtherOrders, "Order", 30);
    column(lvOtherOrders, "IEN", 10);
    column(lvOtherOrders, "Required Order Comment", 30);

    sOtherOrder.clear();
    sOtherOrderIEN.clear();
    sOtherOrderComment.clear();
    txtComments.SetText("");
    // These codes are indexed by the collection option, the last being empty for Lab Accessioning.
    aCollectionCodes = {"SP", "LC", "WC", ""};

    // The default priority: ROUTINE.
    if (std::shared_ptr<vantor::IMFile> file = NewRecordSet(); !file) {
        ErrMsg("Unable To Create File Object!\r\nNo Ordering Priority Codes Obtained!");
    } else {
        // A start and finish of ROUTINE limit the B cross-reference read to that one name, whose
        // Priority field and IEN become the shared priority.
        file->put_File("URGENCY");
        file->put_XRef("B");
        file->put_Start("ROUTINE");
        file->put_Finish("ROUTINE");
        file->put_Field("Priority", ".01");
        int16_t opened = 0;
        file->OpenFile(opened);
        if (opened) {
            gsPriority = FieldValue(*file, "Priority");
            gsPriorityIEN = FieldValue(*file, "IEN");
            lblPriority.SetCaption(gsPriority);
            int16_t closed = 0;
            file->CloseFile(closed);
        } else if (ServerNotReached(*file)) {
            Unread("the default priority");
        } else {
            ErrMsg("Unable To Open Ordering Priority Codes File!");
        }
    }

    // The site's collection types open the two options to every user; Lab
    // Collect and Lab Accessioning are never offered.
    if (gnLabCollectTypes > 0)
        for (int i = 0; i < 4; ++i) rbType[i].SetEnabled(true);
    // Whatever the site allows, options 1 and 3 end disabled and unset, and Send Patient is chosen
    // with nCollectionType 0 to match.
    for (int i : {1, 3}) {
        rbType[i].SetEnabled(false);
        rbType[i].SetValue(false);
    }
    rbType[0].SetValue(true);
    nCollectionType = 0;

    // The collection date starts as today.
    DTPickerCollDt.SetValue(rt::Date().Serial());

    ReadPickList();

    // The banner shows even when the order screen could not be loaded.
    ShowEntryBanner(*this, panStatus);
}

void frmOrderTests::Form_Activate() {
    // This clears any press from an earlier activation so it cannot start a drag or move a row.
    bDragArmed = false;
    bTestsHit = false;
    bChosenHit = false;
}

void frmOrderTests::Form_Resize() {
    SyncWindowState(*this);
}

// Record 2 of the reply is the pick list's IEN and record 3 its name; a count of -1 means record 2
// holds the server's message instead.
void frmOrderTests::ReadPickList(bool sayUnread) {
    // The user's own pick list.
    const std::optional<std::string> pickList = ReadServer("ZOR GETPICKLIST");
    gsChartDataReply = pickList.value_or("");
    // Only an unreached server marks the tests unread; sayUnread decides whether both reads are
    // reported.
    if (!pickList && ServerNotReached()) {
        bTestsUnread = true;
        if (sayUnread) {
            Unread("your pick list");
            Unread("the tests of your pick list");
        }
        gsChartDataReply.clear();
        return;
    }
    bTestsUnread = false;
    if (ReplyCount(gsChartDataReply) != -1) {
        gsPickListIEN = ReplyRecord(gsChartDataReply, 2);
        gsPickListName = ReplyRecord(gsChartDataReply, 3);
        lblPickList.SetCaption(gsPickListName);
    } else {
        ErrMsg(ReplyRecord(gsChartDataReply, 2));
    }
    // The shared reply is emptied so later code does not read this one.
    gsChartDataReply.clear();
    // The tests are fetched whenever an IEN is known, including one kept from an earlier read
    // after an error reply.
    if (!gsPickListIEN.empty()) FetchOrderScreen(sayUnread);
}

void frmOrderTests::FetchOrderScreen(bool sayUnread) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> reply = ReadServer("ZOR ORDERSCREEN^" + gsPickListIEN);
    zor::Screen::SetMousePointer(zor::vbDefault);
    // gbDialogOK stays false unless GetTestData fills the list.
    gbDialogOK = kFalse;
    if (!reply && ServerNotReached()) {
        // The tests shown (and those chosen) stay.
        bTestsUnread = true;
        if (sayUnread) Unread("the tests of pick list " + gsPickListName);
        return;
    }
    bTestsUnread = false;
    gsChartDataReply = reply.value_or("");
    GetTestData();
}

// k=3 gives "3." followed by nine spaces, and k=12 gives "12." followed by seven, then the name;
// TestNumber and TestName read these back.
std::string frmOrderTests::PickListRowText(int k, const std::string &name) {
    const std::string number = rt::Format(double(k), "##.");
    return number + std::string(number.size() == 2 ? 9 : 7, ' ') + name;
}

int frmOrderTests::TestNumber(const std::string &rowText) {
    // Val reads the text before the first dot, so "12.       CBC" gives 12; text without a dot is
    // read whole.
    return static_cast<int>(rt::Val(rowText.substr(0, rowText.find('.'))));
}

std::string frmOrderTests::TestName(const std::string &rowText) {
    // The name is the text between the first and second dots, leading spaces included, which is
    // why callers apply LTrim; a name holding a dot is cut at it.
    const size_t first = rowText.find('.');
    if (first == std::string::npos) return std::string();
    const size_t second = rowText.find('.', first + 1);
    return rowText.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                 : second - first - 1);
}

void frmOrderTests::GetTestData() {
    // Both lists are cleared, so tests already chosen are lost on every fetch.
    lvTests.ListItems().Clear();
    lvChosenTests.ListItems().Clear();
    const std::string reply = StripEndByte(gsChartDataReply);
    const int n = ReplyCount(reply);
    if (n == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    if (n <= 0) {
        ErrMsg("No Data Received!  Data: " + reply);
        return;
    }
    int k = 0;
    // Record 1 is the count, so records 2 to n+1 are read. Only TEST records become rows, numbered
    // 1, 2, 3 among those kept, with pieces 4 and 5 as specimen and required comment.
    for (int i = 2; i <= n + 1; ++i) {
        const std::string record = ReplyRecord(reply, i);
        if (GetPiece(record, "^", 1) != "TEST") continue;
        zor::ListItem &row =
            lvTests.ListItems().Add(-1, "", PickListRowText(++k, GetPiece(record, "^", 2)));
        row.SetSubItem(1, GetPiece(record, "^", 4));
        row.SetSubItem(2, GetPiece(record, "^", 5));
    }
    gbDialogOK = kTrue;
}

// ---------------------------------------------------------------- choosing

void frmOrderTests::AddOrder(int16_t nListView, const std::string &sOrder,
                             const std::string &sSpecimen, const std::string &sOrdCmtRqd) {
    // A non-zero nListView moves a row from the tests into the chosen list; zero moves it back.
    zor::ListView &target = nListView != 0 ? lvChosenTests : lvTests;
    zor::ListView &source = nListView != 0 ? lvTests : lvChosenTests;
    const int a = TestNumber(sOrder);
    zor::ListItemList &rows = target.ListItems();
    int at = -1;
    // The row goes before the first row with a higher number, keeping both lists in pick-list
    // order. For example, with rows 2 and 7, test 5 goes at index 2; with no higher row, -1
    // appends.
    for (int i = 1; i <= rows.Count(); ++i) {
        if (TestNumber(rows(i).Text()) > a) {
            at = i;
            break;
        }
    }
    zor::ListItem &row = rows.Add(at, "", sOrder);
    row.SetSubItem(1, sSpecimen);
    row.SetSubItem(2, sOrdCmtRqd);
    row.EnsureVisible();
    // The source's selected row is removed; callers take sOrder from that same row, so this
    // completes the move.
    if (zor::ListItem *moved = source.SelectedItem()) source.ListItems().Remove(moved->Index());
}

void frmOrderTests::MoveToChosen() {
    zor::ListItem *row = lvTests.SelectedItem();
    if (!row) return;
    const std::string text = row->Text();
    zor::ListItemList &chosen = lvChosenTests.ListItems();
    for (int i = 1; i <= chosen.Count(); ++i)
        if (chosen(i).Text() == text) return;
    // A test matching an other order by name is refused, so one order does not carry it twice.
    if (IsInOtherOrders(text)) {
        ErrMsg(TestName(text) + " Is A Duplicate Order!");
        return;
    }
    AddOrder(1, text, row->SubItem(1), row->SubItem(2));
}

void frmOrderTests::MoveBackToTests(bool byDrop) {
    zor::ListItem *row = lvChosenTests.SelectedItem();
    if (!row) return;
    const std::string text = row->Text();
    // Only a drop checks for a copy already in the tests; a double-click moves the row back
    // without checking.
    if (byDrop) {
        zor::ListItemList &tests = lvTests.ListItems();
        for (int i = 1; i <= tests.Count(); ++i)
            if (tests(i).Text() == text) return;
    }
    AddOrder(0, text, row->SubItem(1), row->SubItem(2));
}

bool frmOrderTests::IsInOtherOrders(const std::string &rowText) {
    const std::string name = rt::LTrim(TestName(rowText));
    zor::ListItemList &others = lvOtherOrders.ListItems();
    for (int i = 1; i <= others.Count(); ++i)
        if (SameLetters(others(i).Text(), name)) return true;
    return false;
}

bool frmOrderTests::IsNewOtherOrder() {
    // Either way round, one order never carries a test twice, whatever the
    // letters' case.
    if (lvOtherOrders.FindExactText(sOtherOrder) >= 0) return false;
    zor::ListItemList &chosen = lvChosenTests.ListItems();
    for (int i = 1; i <= chosen.Count(); ++i)
        if (SameLetters(rt::LTrim(TestName(chosen(i).Text())),
                        sOtherOrder))
            return false;
    return true;
}

void frmOrderTests::ChooseOtherOrder() {
    zor::DiscardDefaultForm<frmChoose>();
    gnChooserKind = 28;
    // gbDialogOK is cleared first so only a confirmed chooser counts.
    gbDialogOK = kFalse;
    frmChoose &dlg = zor::DefaultForm<frmChoose>();
    dlg.sValue = sOtherOrder;
    dlg.Show(zor::vbModal);
    // Cancel leaves the last choice in the chooser: it is not a new one.
    if (gbDialogOK == kFalse || dlg.sValue.empty()) return;
    // The choice is kept even when refused as a duplicate, so the next chooser opens on it.
    sOtherOrder = dlg.sValue;
    sOtherOrderIEN = dlg.sIEN;
    sOtherOrderComment = dlg.sItemValues;
    if (!IsNewOtherOrder()) {
        ErrMsg(sOtherOrder + " Is A Duplicate Order!");
        return;
    }
    zor::ListItem &row = lvOtherOrders.ListItems().Add(-1, "", sOtherOrder);
    row.SetSubItem(1, sOtherOrderIEN);
    row.SetSubItem(2, sOtherOrderComment);
}

void frmOrderTests::ChoosePickList() {
    zor::DiscardDefaultForm<frmChoose>();
    // Kind 35 is the pick list chooser; an empty name afterwards returns before anything is
    // fetched.
    gnChooserKind = 35;
    zor::DefaultForm<frmChoose>().Show(zor::vbModal);
    if (gsPickListName.empty()) return;
    lblPickList.SetCaption(gsPickListName);
    // Chosen or cancelled, the pick list is fetched afresh: the chosen
    // tests go.
    FetchOrderScreen();
}

void frmOrderTests::ChooseLocation() {
    // The location chosen here is this order's alone.
    const std::string location = gsChosenLocation, locationIEN = gsChosenLocationIEN;
    zor::DiscardDefaultForm<frmChoose>();
    gnChooserKind = 24;
    gbDialogOK = kFalse;
    zor::DefaultForm<frmChoose>().Show(zor::vbModal);
    // A cancelled chooser keeps the label: the shared location may be
    // another file's entry, chosen in another window.
    if (gbDialogOK != kFalse) lblLocation.SetCaption(gsChosenLocation);
    // The globals are restored for the other windows. This order's location lives only in the
    // label, which is what PlaceOrder reads.
    gsChosenLocation = location;
    gsChosenLocationIEN = locationIEN;
}

void frmOrderTests::ListPressed(zor::ListView &list, bool &hit, float x, float y) {
    // The hit flag and the drag arming are set together from whether a row lies under the pointer.
    hit = list.HitTest(x, y) != nullptr;
    bDragArmed = hit;
}

void frmOrderTests::DragMoved(zor::ListView &list, int button) {
    if (bDragArmed && (button & zor::vbLeftButton)) list.Drag(zor::vbBeginDrag);
}

void frmOrderTests::Dropped(zor::Control &target, zor::Control &source) {
    bDragArmed = false;
    // A drop back onto its own list does nothing.
    if (&target == &source) return;
    if (&target == &lvChosenTests && &source == &lvTests) {
        if (lvTests.ListItems().Count() > 0) MoveToChosen();
    } else if (&target == &lvTests && &source == &lvChosenTests) {
        MoveBackToTests(true);
    }
}

void frmOrderTests::ScrollTestsToTop() {
    // Scrolls to the first test only when a pick list is named and has rows.
    if (!gsPickListName.empty() && lvTests.ListItems().Count() > 0)
        lvTests.ListItems()(1).EnsureVisible();
}

void frmOrderTests::Clear() {
    // Clear resets the collection type, priority, location, sign/symptom and both chosen lists,
    // but keeps the provider, pick list and its tests.
    rbType[0].SetValue(true);
    nCollectionType = 0;
    panOrder.SetCaption("");
    txtComments.SetText("");
    gsPriority.clear();
    lblPriority.SetCaption("");
    cmdPrint.SetVisible(false);
    sLocationName.clear();
    lblLocation.SetCaption("");
    ScrollTestsToTop();
    lvChosenTests.ListItems().Clear();
    lvOtherOrders.ListItems().Clear();
    lvTests.SetFocus();
}

// ---------------------------------------------------------------- the order

std::string frmOrderTests::GetOrders() {
    // Joins the chosen tests' numbers with commas, for example "3,12"; with none chosen the result
    // is empty.
    std::string out;
    zor::ListItemList &rows = lvChosenTests.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        if (i > 1) out += ",";
        out += std::to_string(TestNumber(rows(i).Text()));
    }
    return out;
}

std::string frmOrderTests::GetOtherOrders() {
    // Joins the other orders' IENs, taken from column 1, with commas.
    std::string out;
    zor::ListItemList &rows = lvOtherOrders.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        if (i > 1) out += ",";
        out += rows(i).SubItem(1);
    }
    return out;
}

// The first missing value takes the focus and stops the check: provider, then location, then
// sign/symptom.
bool frmOrderTests::CheckOrderRequiredFields() {
    // The provider the window shows is the one that orders.
    if (!RequireValue(Frame9.Caption(), lblOrderingProvider.Caption())) {
        cmdOrderingProvider.SetFocus();
        return false;
    }
    if (!RequireValue("Location", lblLocation.Caption())) {
        cmdLocation.SetFocus();
        return false;
    }
    if (!RequireValue(Frame4.Caption(), txtComments.Text())) {
        txtComments.SetFocus();
        return false;
    }
    return true;
}

void frmOrderTests::PlaceOrder() {
    // With nothing chosen and the tests unread, one more read is tried: the pick list itself if no
    // IEN is known, otherwise its tests.
    if (lvChosenTests.ListItems().Count() == 0 && lvOtherOrders.ListItems().Count() == 0) {
        // Nothing could be chosen from a pick list that was not read: it is
        // read now, and while it still cannot be, that is why nothing is saved.
        if (bTestsUnread) {
            if (gsPickListIEN.empty())
                ReadPickList(false);
            else
                FetchOrderScreen(false);
            if (bTestsUnread) {
                TellUnreadBeforeSave({"the tests of your pick list"}, kOrderPart);
                return;
            }
        }
        ErrMsg("No Test Orders Selected!");
        lvTests.SetFocus();
        return;
    }
    // The collection date is read before the checks, since the request and the later search both
    // use it.
    const std::string orderDate = GetControlDate(DTPickerCollDt, false);
    if (!CheckOrderRequiredFields()) return;
    // Checked again here: the sign or symptom is one piece of the order.
    if (HoldsAnyOf(txtComments.Text(), kRefusedInComments)) {
        ErrMsg("The Sign/Symptom may not hold \"?\", \";\" or \"^\"!");
        txtComments.SetFocus();
        return;
    }
    sLocationName = lblLocation.Caption();
    const std::string comments = txtComments.Text();

    // After the "^" come ten pieces separated by ";": patient, tests, collection code, priority,
    // location, date, sign/symptom, other orders, provider IEN and pick list IEN. The clamp keeps
    // the code's index within 0 to 3.
    const std::string request = "ZOR ORDER LABS^" + gsPatientIEN + ";" + GetOrders() + ";" +
                                aCollectionCodes[size_t(std::clamp<int>(nCollectionType, 0, 3))] +
                                ";" + gsPriority + ";" + sLocationName + ";" + orderDate + ";" +
                                comments + ";" + GetOtherOrders() + ";" + gsChosenProviderIEN +
                                ";" + gsPickListIEN;
    // These are the values OrderOnServer matches a found entry against.
    const PlacedOrder order{gsPatientIEN, orderDate, comments, gsChosenProviderIEN};
    // An order whose placing was not settled is looked for first: the same
    // order found placed is not placed again.
    if (!unsettled_.BeginSave({kOrderPart})) return;
    if (unsettled_.TakeFound(kOrderPart, request)) {
        OrderPlaced("Lab Order " + foundNumber_ + " Placed");
        return;
    }
    FilingReply sent;
    // The number is shared between the search, which writes it, and the callback that keeps it in
    // foundNumber_.
    auto number = std::make_shared<std::string>();
    gsLastError.clear();
    // The pieces passed are the order's name, its request, a reader of the order file's last
    // entry, the sending step, the search after that entry, and what to keep when the order is
    // found.
    const Landing landing = unsettled_.File(
        {kOrderPart, request,
         // The entry the order makes is numbered above the last one now.
         [] { return LastEntryOf(kOrderFile); },
         [&] {
             // With no connection nothing is sent and the order is not filed. A lost reply leaves
             // the outcome unknown, and a positive count means it was filed.
             if (!ConnectionOpen()) return Landing::NotFiled;
             sent = SendFiling(request);
             gsChartDataReply = sent.reply;
             if (sent.lost) return Landing::Unknown;
             return ReplyCount(StripEndByte(sent.reply)) > 0 ? Landing::Filed : Landing::NotFiled;
         },
         [order, number](const std::string &last) { return OrderOnServer(order, last, *number); },
         [this, number] { foundNumber_ = *number; }});
    if (!sent.sent) {
        // Nothing went out: the order file's last entry could not be read
        // first, or there is no connection.
        TellLostFiling(kOrderPart, Landing::NotFiled, NotSentLead().c_str());
        return;
    }
    if (sent.lost) {
        // Found on the server after the lost reply, or not known.
        if (landing == Landing::Filed)
            OrderPlaced("Lab Order " + *number + " Placed");
        else
            TellLostFiling(kOrderPart, landing, kConnectionLostLead, unsettled_.PlacesInDoubt());
        return;
    }

    // The reply is read from the copy the sending step left in gsChartDataReply.
    const std::string reply = StripEndByte(gsChartDataReply);
    const int n = ReplyCount(reply);
    if (n == -1) {
        TellLostFiling(kOrderPart, Landing::NotFiled, ReplyRecord(reply, 2).c_str());
        return;
    }
    // No count placed nothing.
    if (n <= 0) {
        TellLostFiling(kOrderPart, Landing::NotFiled, ("No Data Returned! :" + reply).c_str());
        return;
    }
    // Record 2 is the confirmation; OrderPlaced takes its third space-separated word as the
    // number, so "Lab Order 1234 Placed" gives "1234".
    OrderPlaced(ReplyRecord(reply, 2));
}

void frmOrderTests::OrderPlaced(const std::string &confirmation) {
    // Print later asks the server for the lines of this number.
    sOrderNumber = GetPiece(confirmation, " ", 3);
    cmdPrint.SetVisible(true);
    panOrder.SetCaption(confirmation);
    lvChosenTests.ListItems().Clear();
    lvOtherOrders.ListItems().Clear();
    ScrollTestsToTop();
    lvTests.SetFocus();
}

Landing frmOrderTests::OrderOnServer(const PlacedOrder &order, const std::string &last, std::string &number) {
    EntryQuery query;
    query.file = kOrderFile;
    query.fields = {{"NUMBER", ".01"}, {"PATIENT", ".02"}, {"DATE", ".03"}, {"PROVIDER", ".07"}, {"SIGN", ".08"}};
    // The server-side screen on the patient is added only for a whole entry number; the matching
    // below applies either way.
    if (IsWholeEntryNumber(order.patient)) query.screen = "WEXV(WEXFILE,.02)=" + order.patient;
    const auto entries = EntriesAfter(query, last);
    // When the entries cannot be read, whether the order landed stays unknown.
    if (!entries) return Landing::Unknown;
    // A match needs the same patient, date, sign/symptom text and provider; the first match's
    // NUMBER is the placed order's number.
    for (const EntryValues &e : *entries)
        if (e.at("PATIENT-P") == order.patient && e.at("DATE-P") == order.date && e.at("SIGN") == order.sign &&
            e.at("PROVIDER-P") == order.provider) {
            number = e.at("NUMBER");
            return Landing::Filed;
        }
    return Landing::NotFiled;
}

void frmOrderTests::Print() {
    // Cancel prints nothing and says nothing.
    cdlprinter.SetCancelError(true);
    cdlprinter.SetFlags(0x100004);
    // Printing happens only when the dialog returns true, and the focus moves to Clear/Cancel
    // either way.
    if (cdlprinter.ShowPrinter()) PrintLabOrder();
    cmdClearCancel.SetFocus();
}

void frmOrderTests::PrintLabOrder() {
    ReadsOfAction reads("lab order " + sOrderNumber);
    const std::optional<std::string> read = ReadServer("ZOR PRINT LAB ORDER^" + sOrderNumber);
    if (!read && ServerNotReached()) {
        Unread("lab order " + sOrderNumber);
        return;
    }
    const std::string reply = StripEndByte(read.value_or(""));
    const int n = ReplyCount(reply);
    if (n == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    // Records 2 to n are the lines: fewer than one line is no order.
    if (reply.empty() || n < 2) {
        ErrMsg("No Order Data Found!");
        return;
    }
    auto &p = zor::printer::Printer();
    report::ReportJob job("The lab order");
    p.SetPaperSize(1);
    p.Print(" ");
    report::SetFont("Courier New", 10);
    const double h = p.TextHeight("X");
    // Rows per page are the page height in lines less 3; for example, a height of 15000 with lines
    // of 250 gives 57.
    report::PageBreaker pages(p.ScaleHeight() / h - 3, 10, nullptr);
    for (int i = 2; i <= n; ++i) {
        report::PrintAt(1, pages.Y(), ReplyRecord(reply, i));
        pages.RowDone();
    }
    job.Finish();
}

// ---------------------------------------------------------------- the chart's road

void ShowOrderTests() {
    // The default window is discarded before and after, so each opening starts fresh and none is
    // left behind.
    zor::DiscardDefaultForm<frmOrderTests>();
    zor::DefaultForm<frmOrderTests>().Show(zor::vbModal);
    zor::DiscardDefaultForm<frmOrderTests>();
}

void ConnectOrderTests() {
    // Registers this as the chart's way to open the lab ordering window.
    ChartOpeners().OrderTests = ShowOrderTests;
}

} // namespace zorvane
