/*
 * Builds and runs the terminal control's "General" property page. The constructor lays out the
 * controls in dialog units and wires the buttons. Form_Load calls Load, which copies the control's
 * properties into the page's fields and text boxes. TakeFields checks the boxes and copies them
 * back into the fields, and Apply pushes the fields into the control. OK and Apply both need
 * TakeFields to succeed first, so bad input never reaches the control. The font and colour buttons
 * skip the fields and set the control at once.
 */
#include "wextn/CWexTNPropPage.h"

#include "platform/forms/msgbox.h"
#include "wextn/wextnctrl.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QWidget>

namespace wextn {

using zor::DialogUnitsToTwipsX;
using zor::DialogUnitsToTwipsY;

namespace {

// Place of a control in dialog units.
void Place(zor::Control &c, int x, int y, int w, int h) {
    // Dialog units are turned into twips for both position and size.
    c.Move(DialogUnitsToTwipsX(x), DialogUnitsToTwipsY(y), DialogUnitsToTwipsX(w),
           DialogUnitsToTwipsY(h));
}

// Edit boxes that take digits only.
void DigitsOnly(zor::TextBox &box) {
    box.KeyPress = [](int &KeyAscii) {
        // Setting KeyAscii to 0 swallows the key, so only digits and backspace get through. Pasted
        // text can still hold other characters, which NumberOf handles.
        if (KeyAscii != zor::vbKeyBack && (KeyAscii < '0' || KeyAscii > '9')) KeyAscii = 0;
    };
}

// The number in a digits-only box; an empty box is 0, and a number too
// large for the property is -1 so that the range checks refuse it.
long NumberOf(const zor::TextBox &box) {
    const std::string text = box.Text();
    long n = 0;
    for (char ch : text) {
        // A non-digit, for example from pasted text, gives -1, which every range check below
        // refuses.
        if (ch < '0' || ch > '9') return -1;
        n = n * 10 + (ch - '0');
        // The value is capped as it is read, so a long run of digits cannot overflow: "40000"
        // reaches 40000 on its last digit and returns -1.
        if (n > 32767) return -1;
    }
    return n;
}

bool InRange(zor::TextBox &box, long low, long high, const std::string &what) {
    const long n = NumberOf(box);
    if (n >= low && n <= high) return true;
    zor::MsgBox("Please enter " + what + " from " + std::to_string(low) + " to " +
                    std::to_string(high) + ".",
                zor::vbExclamation, "WexTN Control Properties");
    // Focus goes back to the bad box with all its text selected, so the user can type over it.
    box.SetFocus();
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    return false;
}

} // namespace

CWexTNPropPage::CWexTNPropPage(CWexTNCtrl &control) : Form("CWexTNPropPage"), control_(control) {
    SetCaption("WexTN Control Properties");
    BorderStyle = zor::vbFixedDialog;
    MinButton = MaxButton = false;
    ShowInTaskbar = false;
    StartUpPosition = zor::StartUpCenterScreen;
    // The window is the dialog-unit area plus a fixed number of twips in each direction.
    Move(0, 0, DialogUnitsToTwipsX(262) + 90, DialogUnitsToTwipsY(158) + 405);
    Place(fraGeneral, 6, 4, 250, 106);
    Place(lblHost, 7, 10, 100, 8);
    Place(txtHost, 7, 20, 110, 13);
    Place(lblPort, 130, 10, 100, 8);
    Place(txtPort, 130, 20, 50, 13);
    Place(lblColumns, 7, 40, 100, 8);
    Place(txtColumns, 7, 50, 50, 13);
    Place(lblRows, 130, 40, 100, 8);
    Place(txtRows, 130, 50, 50, 13);
    Place(lblLines, 7, 70, 100, 8);
    Place(txtLines, 7, 80, 50, 13);
    Place(chkAutoSize, 130, 81, 100, 10);
    Place(cmdFont, 6, 115, 50, 14);
    Place(cboColor, 62, 116, 90, 60);
    Place(cmdColor, 156, 115, 50, 14);
    // The order of these names gives the list indexes 0 to 5 that ColourOfChoice and
    // SetColourOfChoice switch on.
    for (const char *name : {"ForeColor", "BackColor", "SelectedForecolor", "SelectedBackcolor",
                             "BoldColor", "RVBoldColor"})
        cboColor.AddItem(name);
    cboColor.SetListIndex(0);
    Place(cmdOK, 94, 138, 50, 14);
    Place(cmdCancel, 150, 138, 50, 14);
    Place(cmdApply, 206, 138, 50, 14);
    // This matches the 15-character cut in TakeFields.
    txtHost.SetMaxLength(15);
    for (zor::TextBox *box : {&txtPort, &txtColumns, &txtRows, &txtLines})
        DigitsOnly(*box);
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);

    cmdOK.Click = [this] {
        // A refused field leaves the page open with nothing applied.
        if (!TakeFields()) return;
        Apply();
        Unload();
    };
    cmdCancel.Click = [this] { Unload(); };
    cmdFont.Click = [this] {
        const zor::FontSpec &spec = control_.Font();
        QFont font(QString::fromStdString(spec.Name));
        font.setPointSizeF(spec.Size);
        font.setBold(spec.Bold);
        font.setItalic(spec.Italic);
        font.setUnderline(spec.Underline);
        font.setStrikeOut(spec.Strikethrough);
        bool ok = false;
        font = QFontDialog::getFont(&ok, font, Widget(), "Font");
        // A cancelled font dialog leaves the control's font as it was.
        if (!ok) return;
        zor::FontSpec chosen;
        chosen.Name = font.family().toStdString();
        chosen.Size = font.pointSizeF();
        chosen.Bold = font.bold();
        chosen.Italic = font.italic();
        chosen.Underline = font.underline();
        chosen.Strikethrough = font.strikeOut();
        control_.SetFont(chosen);
    };
    cmdColor.Click = [this] {
        const QColor chosen = QColorDialog::getColor(ColourOf(ColourOfChoice()), Widget(), "Color");
        // getColor returns an invalid colour when cancelled, so nothing is set.
        if (!chosen.isValid()) return;
        // Colour values hold red in the low byte.
        SetColourOfChoice(static_cast<long>(chosen.red()) |
                          (static_cast<long>(chosen.green()) << 8) |
                          (static_cast<long>(chosen.blue()) << 16));
    };
    cmdApply.Click = [this] {
        if (TakeFields()) Apply();
    };
}

void CWexTNPropPage::Form_Load() {
    Load();
}

void CWexTNPropPage::Load() {
    host = control_.Host();
    port = control_.Port();
    rows = control_.Rows();
    columns = control_.Columns();
    lines = control_.Lines();
    autoSize = control_.AutoSize();
    txtHost.SetText(host);
    txtPort.SetText(std::to_string(port));
    txtRows.SetText(std::to_string(rows));
    txtColumns.SetText(std::to_string(columns));
    txtLines.SetText(std::to_string(lines));
    chkAutoSize.SetValue(autoSize ? zor::vbChecked : zor::vbUnchecked);
}

bool CWexTNPropPage::TakeFields() {
    // Only port and lines are range-checked. Rows and columns take any digits.
    if (!InRange(txtPort, 1, 32000, "a port number")) return false;
    if (!InRange(txtLines, 50, 10000, "a number of lines")) return false;
    host = txtHost.Text().substr(0, 15);
    // The casts are exact because the range checks keep port at or below 32000 and lines at or
    // below 10000.
    port = static_cast<int16_t>(NumberOf(txtPort));
    // An empty box gives 0, and an overlong or non-digit box gives -1, which max turns into 0.
    rows = static_cast<int16_t>(std::max(0L, NumberOf(txtRows)));
    columns = static_cast<int16_t>(std::max(0L, NumberOf(txtColumns)));
    lines = static_cast<int16_t>(NumberOf(txtLines));
    autoSize = chkAutoSize.Value() == zor::vbChecked;
    return true;
}

// Through the puts, in the page's order: refused while connected.
void CWexTNPropPage::Apply() {
    control_.SetHost(host);
    control_.SetPort(port);
    control_.SetRows(rows);
    control_.SetColumns(columns);
    control_.SetLines(lines);
    control_.SetAutoSize(autoSize);
}

long CWexTNPropPage::ColourOfChoice() const {
    // The default case also covers index 0 and any index with no selection (-1).
    switch (cboColor.ListIndex()) {
    case 1:
        return control_.BackColor();
    case 2:
        return control_.SelectedForecolor();
    case 3:
        return control_.SelectedBackcolor();
    case 4:
        return control_.BoldColor();
    case 5:
        return control_.RVBoldColor();
    default:
        return control_.ForeColor();
    }
}

// Through the puts: the selection colours are refused while connected.
void CWexTNPropPage::SetColourOfChoice(long colour) {
    switch (cboColor.ListIndex()) {
    case 1:
        control_.SetBackColor(colour);
        break;
    case 2:
        control_.SetSelectedForecolor(colour);
        break;
    case 3:
        control_.SetSelectedBackcolor(colour);
        break;
    case 4:
        control_.SetBoldColor(colour);
        break;
    case 5:
        control_.SetRVBoldColor(colour);
        break;
    default:
        control_.SetForeColor(colour);
        break;
    }
}

// The page lives only for this call, so it is shown modally.
void ShowPropertyPage(CWexTNCtrl &control) {
    CWexTNPropPage page(control);
    page.Show(zor::vbModal);
}

} // namespace wextn
