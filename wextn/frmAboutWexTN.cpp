/*
 * Lays out the control's fixed about box, which shows a painted terminal icon, the version label
 * and an OK button. ShowAboutBox shows one reused instance modally.
 */
#include "wextn/frmAboutWexTN.h"

#include "platform/forms/defaultform.h"

#include <QPainter>
#include <QWidget>

namespace wextn {

using zor::DialogUnitsToTwipsX;
using zor::DialogUnitsToTwipsY;

namespace {

// A small terminal: the control's own picture.
class TerminalIcon : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.fillRect(QRect(2, 2, 28, 22), Qt::darkGray);
        p.fillRect(QRect(4, 4, 24, 18), Qt::white);
        p.setPen(Qt::blue);
        for (int y = 7; y < 20; y += 4)
            p.drawLine(6, y, 6 + (y % 3 + 2) * 4, y);
        p.fillRect(QRect(10, 25, 12, 3), Qt::darkGray);
    }
};

} // namespace

frmAboutWexTN::frmAboutWexTN() : Form("frmAboutWexTN") {
    SetCaption("About WexTN Control");
    BorderStyle = zor::vbFixedDialog;
    MinButton = MaxButton = false;
    ShowInTaskbar = false;
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, DialogUnitsToTwipsX(260) + 90, DialogUnitsToTwipsY(55) + 405);
    // The picture box is 480 by 450 twips. The icon inside it is set to 32 by 30 pixels.
    picIcon.Move(DialogUnitsToTwipsX(11), DialogUnitsToTwipsY(12), 480, 450);
    picIcon.SetBorderStyle(0);
    // The icon is a Qt child of the picture box's client widget, so it is destroyed with that
    // widget.
    auto *icon = new TerminalIcon(picIcon.ClientWidget());
    icon->setGeometry(0, 0, 32, 30);
    lblVersion.Move(DialogUnitsToTwipsX(40), DialogUnitsToTwipsY(17), DialogUnitsToTwipsX(150),
                    DialogUnitsToTwipsY(8));
    cmdOK.Move(DialogUnitsToTwipsX(203), DialogUnitsToTwipsY(7), DialogUnitsToTwipsX(50),
               DialogUnitsToTwipsY(14));
    cmdOK.SetDefault(true);
    // OK is both the default and the cancel button, so Enter and Esc both close the box.
    cmdOK.SetCancel(true);
    cmdOK.Click = [this] { Unload(); };
}

void ShowAboutBox() {
    // Kept for reuse, and released with the other windows at the end.
    zor::DefaultForm<frmAboutWexTN>().Show(zor::vbModal);
}

} // namespace wextn
