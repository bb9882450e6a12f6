#include "platform/testing/robot.h"

#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/environment.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/menu.h"
#include "platform/forms/runtime_p.h"

#include <QApplication>
#include <algorithm>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QComboBox>

namespace zor::robot {

namespace {
std::function<void(const std::string &)> &reporter() {
    static std::function<void(const std::string &)> r;
    return r;
}

std::string describe(const Control &c) {
    std::string s = (c.Parent() ? c.Parent()->Name() + "." : std::string()) + c.Name();
    if (c.IsArrayMember()) s += "(" + std::to_string(c.Index()) + ")";
    return s;
}

QWidget *keyTarget(Control &c) {
    QWidget *w = c.Widget();
    if (!w) return nullptr;
    if (auto *cb = qobject_cast<QComboBox *>(w))
        if (cb->lineEdit()) return cb->lineEdit();
    if (w->focusProxy()) return w->focusProxy();
    return w;
}
} // namespace

void SetFailureReporter(std::function<void(const std::string &)> report) { reporter() = std::move(report); }

void ReportFailure(const std::string &message) {
    if (reporter()) reporter()(message);
    else fprintf(stderr, "robot: %s\n", message.c_str());
}

FailureCapture::FailureCapture() {
    saved_ = reporter();
    reporter() = [this](const std::string &m) { messages_.push_back(m); };
}

FailureCapture::~FailureCapture() { reporter() = saved_; }

bool FailureCapture::Has(const std::string &part) const {
    for (auto &m : messages_)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

Robot &Robot::Get() {
    static Robot r;
    return r;
}

void Robot::Install() {
    auto &h = Hooks();
    h.msgBox = [this](const MsgBoxRequest &r) { return onMsgBox(r); };
    h.inputBox = [this](const InputBoxRequest &r) { return onInputBox(r); };
    h.modalShown = [this](Form &f) { onModal(f); };
    h.printDialog = [this](PrintDialogRequest &r) { return onPrintDialog(r); };
    h.help = [this](const HelpRequest &r) { help_.push_back({r.HelpFile, r.Key, r.Command}); };
    h.openDocument = [this](const std::string &p) {
        opened_.push_back(p);
        return true;
    };
    h.endProgram = [this](int code) {
        ended_ = true;
        endCode_ = code;
        for (Form *f : Forms()) f->Discard();
    };
    h.popupMenu = [this](Menu &m) {
        popups_.push_back(m.Name());
        if (!popupScripts_.empty()) {
            auto a = std::move(popupScripts_.front());
            popupScripts_.pop_front();
            a(m);
        }
    };
}

void Robot::Reset() {
    modal_.clear();
    msgs_.clear();
    inputs_.clear();
    prints_.clear();
    popupScripts_.clear();
    msgBoxes_.clear();
    inputBoxes_.clear();
    modalShows_.clear();
    opened_.clear();
    popups_.clear();
    help_.clear();
    printDialogs_ = 0;
    ended_ = false;
    endCode_ = 0;
    ResetProgramEnding();
}

void Robot::fail(const std::string &message) {
    ReportFailure(message);
    throw RobotError(message);
}

Form &Robot::FindForm(const std::string &name) {
    for (Form *f : Forms())
        if (f->Name() == name) return *f;
    std::string loaded;
    for (Form *f : Forms()) loaded += (loaded.empty() ? "" : ", ") + f->Name();
    fail("no loaded window named " + name + " (loaded: " + (loaded.empty() ? "none" : loaded) + ")");
}

bool Robot::IsLoaded(const std::string &name) const {
    for (Form *f : Forms())
        if (f->Name() == name) return true;
    return false;
}

Control &Robot::Find(Form &f, const std::string &control, int index) {
    if (Control *c = f.FindControl(control, index)) return *c;
    bool isArray = false;
    for (Control *c : f.Controls())
        if (c->Name() == control) isArray = isArray || c->IsArrayMember();
    if (isArray && index < 0) fail("control " + f.Name() + "." + control + " is a control array: give an index");
    fail("window " + f.Name() + " has no control " + control + (index >= 0 ? "(" + std::to_string(index) + ")" : ""));
}

Control &Robot::Find(const std::string &form, const std::string &control, int index) {
    return Find(FindForm(form), control, index);
}

void Robot::requireUsable(Control &c, const char *action) {
    const char *why = nullptr;
    if (!c.Parent() || !c.Parent()->IsLoaded()) why = "its window is not loaded";
    else if (!c.EffectivelyVisible()) why = "it is not visible";
    else if (!c.EffectivelyEnabled()) why = "it is disabled";
    else if (!FormRuntime::Get().reachable(c.Parent())) why = "a modal window is in front of its window";
    if (why) fail(std::string("cannot ") + action + " " + describe(c) + ": " + why);
}

void Robot::Click(Control &c) {
    if (c.Kind() == ControlKind::Menu) {
        auto &m = static_cast<Menu &>(c);
        for (Menu *p = &m; p; p = p->ParentMenu())
            if (!p->Enabled() || !p->Visible()) fail("cannot choose menu " + describe(c) + ": it is disabled or hidden");
        m.UserClick();
        return;
    }
    requireUsable(c, "click");
    float x = float(c.Width() / 2), y = float(c.Height() / 2);
    c.DeliverMouseDown(vbLeftButton, 0, x, y);
    c.UserClick();
    c.DeliverMouseUp(vbLeftButton, 0, x, y);
}

void Robot::ClickAt(Control &c, float x, float y, int button) {
    requireUsable(c, "click");
    if (c.CanFocus() && !c.HasFocus()) c.SetFocus();
    c.DeliverMouseDown(button, 0, x, y);
    if (auto *lv = dynamic_cast<ListView *>(&c)) {
        if (ListItem *it = lv->HitTest(x, y)) {
            lv->SetSelectedItem(it);
            lv->ItemClick(*it);
        }
    }
    if (button == vbLeftButton) c.Click();
    c.DeliverMouseUp(button, 0, x, y);
}

void Robot::DblClick(Control &c) {
    requireUsable(c, "double-click");
    c.UserClick();
    c.UserDblClick();
}

void Robot::Focus(Control &c) {
    requireUsable(c, "focus");
    if (!c.CanFocus()) fail("control " + describe(c) + " cannot take the focus");
    c.SetFocus();
}

namespace {
// qtKey 0: Qt's key for the key code.
void sendKey(Control &c, int keyCode, int shift, int ch, int qtKey = 0) {
    QWidget *w = keyTarget(c);
    if (!w) {
        if (c.DeliverKeyDown(keyCode, shift) && ch) c.DeliverKeyPress(ch);
        c.DeliverKeyUp(keyCode, shift);
        return;
    }
    Qt::KeyboardModifiers m;
    if (shift & vbShiftMask) m |= Qt::ShiftModifier;
    if (shift & vbCtrlMask) m |= Qt::ControlModifier;
    if (shift & vbAltMask) m |= Qt::AltModifier;
    int qk = qtKey ? qtKey : QtKeyFromKeyCode(keyCode);
    if (keyCode == vbKeyTab && (shift & vbShiftMask)) qk = Qt::Key_Backtab;
    QString text = ch ? QString(QChar(ch)) : QString();
    QKeyEvent down(QEvent::KeyPress, qk, m, text);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, qk, m, text);
    QCoreApplication::sendEvent(w, &up);
}
} // namespace

void Robot::Type(Control &c, const std::string &text) {
    Focus(c);
    for (char ch : text) {
        unsigned char u = (unsigned char)ch;
        // Each key goes to whichever control holds the focus now.
        Control *target = c.Parent() && c.Parent()->ActiveControl() ? c.Parent()->ActiveControl() : &c;
        if (u == '\r' || u == '\n') sendKey(*target, vbKeyReturn, 0, 13);
        else if (u == '\t') sendKey(*target, vbKeyTab, 0, 0);
        else if (u == 27) sendKey(*target, vbKeyEscape, 0, 27);
        else if (u == 8) sendKey(*target, vbKeyBack, 0, 8);
        else {
            CharKey k = KeyForChar(u);
            sendKey(*target, k.keyCode, k.shift, u, k.qtKey);
        }
    }
}

void Robot::Retype(Control &c, const std::string &text) {
    Focus(c);
    if (auto *t = dynamic_cast<TextBox *>(&c)) {
        if (!t->Locked()) t->SetText("");
    } else if (auto *cb = dynamic_cast<ComboBox *>(&c)) {
        if (cb->Style() != vbComboDropdownList) cb->SetText("");
    }
    Type(c, text);
}

void Robot::PressKey(Control &c, int keyCode, int shift) {
    Focus(c);
    int ch = 0;
    if (keyCode == vbKeyReturn) ch = 13;
    else if (keyCode == vbKeyEscape) ch = 27;
    else if (keyCode == vbKeyBack) ch = 8;
    else if (keyCode == vbKeySpace) ch = ' ';
    else if (keyCode >= 'A' && keyCode <= 'Z')
        ch = (shift & vbCtrlMask) ? (keyCode & 31) : (shift & vbShiftMask) ? keyCode : std::tolower(keyCode);
    else if (!(shift & (vbCtrlMask | vbAltMask)))
        ch = CharForKey(keyCode, shift);
    int qk = 0;
    if (ch > ' ' && ch < 127) qk = KeyForChar((unsigned char)ch).qtKey;
    sendKey(c, keyCode, shift, ch, qk);
}

void Robot::PressKey(Form &f, int keyCode, int shift) {
    Control *c = f.ActiveControl();
    if (!c) fail("window " + f.Name() + " has no control with the focus to take the key");
    PressKey(*c, keyCode, shift);
}

void Robot::ChooseRow(ListView &lv, int index, int shift) {
    requireUsable(lv, "choose a row in");
    if (index < 1 || index > lv.ListItems().Count())
        fail("list view " + describe(lv) + " has no row " + std::to_string(index) + " (it has " +
             std::to_string(lv.ListItems().Count()) + ")");
    lv.UserItemClick(index, shift);
}

void Robot::ChooseRow(ListView &lv, const std::string &text) {
    int i = lv.FindExactText(text);
    if (i < 0) fail("list view " + describe(lv) + " has no row " + text);
    ChooseRow(lv, i + 1);
}

void Robot::Choose(Control &c, int index) {
    requireUsable(c, "choose in");
    if (auto *cb = dynamic_cast<ComboBox *>(&c)) {
        if (index < 0 || index >= cb->ListCount())
            fail("combo box " + describe(c) + " has no entry " + std::to_string(index));
        Focus(c);
        cb->DropDown();
        cb->SetListIndex(index);
        return;
    }
    if (auto *lb = dynamic_cast<ListBox *>(&c)) {
        if (index < 0 || index >= lb->ListCount())
            fail("list box " + describe(c) + " has no entry " + std::to_string(index));
        Focus(c);
        if (lb->Style() == 1) {
            lb->SetSelected(index, !lb->Selected(index));
            lb->ItemCheck(index);
        }
        lb->SetListIndex(index);
        return;
    }
    if (auto *lv = dynamic_cast<ListView *>(&c)) {
        ChooseRow(*lv, index);
        return;
    }
    fail("control " + describe(c) + " is a " + c.TypeName() + ": it has no entries to choose");
}

void Robot::Choose(Control &c, const std::string &text) {
    if (auto *cb = dynamic_cast<ComboBox *>(&c)) {
        for (int i = 0; i < cb->ListCount(); ++i)
            if (cb->List(i) == text) return Choose(c, i);
        fail("combo box " + describe(c) + " has no entry " + text);
    }
    if (auto *lb = dynamic_cast<ListBox *>(&c)) {
        for (int i = 0; i < lb->ListCount(); ++i)
            if (lb->List(i) == text) return Choose(c, i);
        fail("list box " + describe(c) + " has no entry " + text);
    }
    if (auto *lv = dynamic_cast<ListView *>(&c)) return ChooseRow(*lv, text);
    fail("control " + describe(c) + " is a " + c.TypeName() + ": it has no entries to choose");
}

bool Robot::pressAndMove(Control &source, float sx, float sy) {
    if (source.CanFocus() && !source.HasFocus()) source.SetFocus();
    source.DeliverMouseDown(vbLeftButton, 0, sx, sy);
    if (auto *lv = dynamic_cast<ListView *>(&source))
        if (ListItem *it = lv->HitTest(sx, sy)) lv->SetSelectedItem(it);
    source.DeliverMouseMove(vbLeftButton, 0, sx, sy);
    if (DraggedControl() == &source) return true;
    source.DeliverMouseUp(vbLeftButton, 0, sx, sy);
    return false;
}

bool Robot::DragTo(Control &source, float sx, float sy, Control &target, float tx, float ty) {
    requireUsable(source, "drag from");
    requireUsable(target, "drop on");
    if (!pressAndMove(source, sx, sy)) return false;
    target.DragOver(source, tx, ty, vbEnter);
    if (DraggedControl() == &source) target.DragOver(source, tx, ty, vbOver);
    if (DraggedControl() != &source) return false; // the over handler ended it
    EndDrag(true, &target, tx, ty);
    return true;
}

bool Robot::DragTo(Control &source, float sx, float sy, Control *target, float tx, float ty) {
    if (target) return DragTo(source, sx, sy, *target, tx, ty);
    requireUsable(source, "drag from");
    if (!pressAndMove(source, sx, sy)) return false;
    // Let go over no control: the drag ends without a drop.
    EndDrag(true, nullptr, tx, ty);
    return true;
}

bool Robot::DragRow(ListView &lv, int index, Control &target) {
    if (index < 1 || index > lv.ListItems().Count())
        fail("list view " + describe(lv) + " has no row " + std::to_string(index) + " (it has " +
             std::to_string(lv.ListItems().Count()) + ")");
    // The row is scrolled into view first, as the user does before pressing it.
    lv.ListItems()(index).EnsureVisible();
    const float y = float(lv.RowTop(index) + lv.RowHeight() / 2);
    return DragTo(lv, float(PixelsToTwips(4)), y, target, float(target.Width() / 2),
                  float(target.Height() / 2));
}

void Robot::ClickColumn(ListView &lv, int column) {
    requireUsable(lv, "click a column of");
    if (column < 1 || column > lv.ColumnHeaders().Count())
        fail("list view " + describe(lv) + " has no column " + std::to_string(column));
    lv.UserColumnClick(column);
}

void Robot::ClickTab(TabControl &tc, int page) {
    requireUsable(tc, "click a tab of");
    if (page < 0 || page >= tc.Tabs()) fail("tab control " + describe(tc) + " has no page " + std::to_string(page));
    if (!tc.TabVisible(page) || !tc.TabEnabled(page))
        fail("page " + std::to_string(page) + " of " + describe(tc) + " is hidden or disabled");
    tc.UserTabClick(page);
}

void Robot::ClickMenu(Form &f, const std::string &menu, int index) {
    Control &c = Find(f, menu, index);
    if (c.Kind() != ControlKind::Menu) fail("control " + describe(c) + " is not a menu item");
    Click(c);
}

void Robot::CloseWindow(Form &f) {
    if (!FormRuntime::Get().reachable(&f)) fail("cannot close " + f.Name() + ": a modal window is in front of it");
    f.CloseBox();
}

void Robot::OnModal(const std::string &formName, std::function<void(Form &)> action) {
    modal_.push_back({formName, std::move(action)});
}

void Robot::ExpectMsgBox(const std::string &textPart, int answer) { msgs_.push_back({textPart, answer}); }

void Robot::ExpectInputBox(const std::string &promptPart, const std::string &answer) {
    inputs_.push_back({promptPart, answer});
}

void Robot::AnswerPrintDialog(bool ok, int copies) {
    prints_.push_back({ok, copies, {}});
}

void Robot::AnswerPrintDialogToPdf(const std::string &pdfPath, int copies) {
    prints_.push_back({true, copies, pdfPath});
}

void Robot::OnPopupMenu(std::function<void(Menu &)> action) { popupScripts_.push_back(std::move(action)); }

bool Robot::PendingScripts() const { return !modal_.empty() || !msgs_.empty() || !inputs_.empty() || !prints_.empty(); }

void Robot::CheckAllUsed() {
    for (auto &m : modal_) ReportFailure("window " + m.form + " was expected to be shown modally but was not");
    for (auto &m : msgs_) ReportFailure("a message box with \"" + m.part + "\" was expected but not shown");
    for (auto &m : inputs_) ReportFailure("an input box with \"" + m.part + "\" was expected but not shown");
    if (!prints_.empty()) ReportFailure("a print dialog was expected but not shown");
    modal_.clear();
    msgs_.clear();
    inputs_.clear();
    prints_.clear();
}

int Robot::onMsgBox(const MsgBoxRequest &r) {
    MsgBoxRecord rec{r.Prompt, r.Title, r.Buttons, r.Icon, r.DefaultAnswer, r.DefaultAnswer, false};
    if (!msgs_.empty() && r.Prompt.find(msgs_.front().part) != std::string::npos) {
        rec.Answer = msgs_.front().answer;
        rec.Expected = true;
        msgs_.pop_front();
        auto answers = MsgBoxAnswers(r.Buttons);
        if (std::find(answers.begin(), answers.end(), rec.Answer) == answers.end()) {
            ReportFailure("message box \"" + r.Prompt + "\" has no button for the scripted answer " +
                          std::to_string(rec.Answer));
            rec.Answer = r.DefaultAnswer;
        }
    } else {
        std::string why = msgs_.empty() ? "" : " (expected one with \"" + msgs_.front().part + "\")";
        ReportFailure("unexpected message box \"" + r.Prompt + "\" titled \"" + r.Title + "\"" + why);
    }
    msgBoxes_.push_back(rec);
    return rec.Answer;
}

std::string Robot::onInputBox(const InputBoxRequest &r) {
    InputBoxRecord rec{r.Prompt, r.Title, r.Default, ""};
    if (!inputs_.empty() && r.Prompt.find(inputs_.front().part) != std::string::npos) {
        rec.Answer = inputs_.front().answer;
        inputs_.pop_front();
    } else {
        ReportFailure("unexpected input box \"" + r.Prompt + "\"");
    }
    inputBoxes_.push_back(rec);
    return rec.Answer;
}

void Robot::onModal(Form &f) {
    modalShows_.push_back(f.Name());
    for (auto it = modal_.begin(); it != modal_.end(); ++it) {
        if (it->form != f.Name()) continue;
        auto action = std::move(it->action);
        modal_.erase(it);
        try {
            action(f);
        } catch (const RobotError &) {
            // Already reported; close the window so the test can go on.
        } catch (const std::exception &e) {
            ReportFailure("script for " + f.Name() + " threw: " + e.what());
        }
        if (f.IsLoaded() && f.IsShown()) {
            ReportFailure("window " + f.Name() + " was left open by its script");
            if (!f.Unload()) f.Hide();
        }
        return;
    }
    ReportFailure("window " + f.Name() + " was shown modally without a script");
    if (!f.Unload()) f.Hide();
}

bool Robot::onPrintDialog(PrintDialogRequest &r) {
    ++printDialogs_;
    if (prints_.empty()) {
        ReportFailure("unexpected print dialog");
        return false;
    }
    PrintScript s = prints_.front();
    prints_.pop_front();
    r.Copies = s.copies;
    if (s.ok && !s.pdf.empty()) {
        r.PrintToFile = true;
        r.FileName = s.pdf;
    }
    return s.ok;
}

namespace {
std::string place(const QRect &r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}
} // namespace

std::vector<std::string> ControlsNotWhole(Form &f, const std::vector<std::string> &pastTheEdge) {
    std::vector<std::string> out;
    QWidget *inside = f.ClientWidget();
    if (inside->width() != TwipsToPixels(f.ScaleWidth()) || inside->height() != TwipsToPixels(f.ScaleHeight()))
        out.push_back(f.Name() + ": inside " + place(inside->rect()) + " is not the window's " +
                      std::to_string(f.ScaleWidth()) + " x " + std::to_string(f.ScaleHeight()) + " twips");
    for (Control *c : f.Controls()) {
        QWidget *w = c->Widget();
        if (c->Kind() == ControlKind::Menu || !w || !c->EffectivelyVisible()) continue;
        if (w->width() <= 0 || w->height() <= 0) continue;
        if (std::find(pastTheEdge.begin(), pastTheEdge.end(), c->Name()) != pastTheEdge.end()) continue;
        const std::string name = c->Name() + (c->IsArrayMember() ? "(" + std::to_string(c->Index()) + ")" : "");
        QRect inWindow(w->mapTo(inside, QPoint(0, 0)), w->size());
        // A line's widget holds its end point's pixel too; a line drawn to
        // the edge ends on it.
        if (c->Kind() == ControlKind::Line) inWindow.adjust(0, 0, -1, -1);
        if (!inside->rect().contains(inWindow))
            out.push_back(name + " at " + place(inWindow) + " outside the window's " + place(inside->rect()));
        QWidget *holder = w->parentWidget();
        if (holder && holder != inside && !holder->rect().contains(w->geometry()))
            out.push_back(name + " at " + place(w->geometry()) + " outside its holder's " + place(holder->rect()));
    }
    return out;
}

} // namespace zor::robot
