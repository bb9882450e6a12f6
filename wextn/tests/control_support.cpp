/*
 * Supports the terminal control tests with these helpers: registering the built library, a window
 * hosting the control by program identifier, event pumping, a mouse drag, dispatch by dispid, and
 * pixel probes of cells in the terminal's picture. Get, Put and Call build the argument vector
 * Invoke needs; Put and Call return its status and Get returns the value read. Both cell probes
 * use one layout: cells numbered from 1, each CellWidth by CellHeight pixels, behind a 2-pixel
 * margin.
 */
#include "control_support.h"

#include "platform/com/com.h"
#include "platform/testing/robot.h"

#include <QApplication>
#include <QThread>

#include <cstdlib>

namespace wextn::testing {

bool RegisterWexTN() {
    // Only a success is remembered; after a failure the registration is tried again on the next
    // call.
    static bool done = false;
    if (done) return true;
    // The directory comes from ZOR_BIN_DIR, falling back to the working directory when the
    // variable is unset.
    const char *bin = std::getenv("ZOR_BIN_DIR");
    std::string error;
    done = zor::com::RegisterLibrary(std::string(bin ? bin : ".") + "/libwextn.so", &error) ==
           zor::com::kOk;
    return done;
}

TerminalWindow::TerminalWindow(const std::string &progId)
    : Form("frmTerminalTest"), tnTelnet(*this, "tnTelnet", progId) {
    SetCaption("Terminal");
    Move(0, 0, 12000, 7200);
    tnTelnet.Move(120, 120, 6000, 3000);
}

CWexTNCtrl &TerminalWindow::Control() {
    auto control = tnTelnet.ObjectAs<CWexTNCtrl>();
    // A missing control ends the test process at once instead of handing back a null reference.
    if (!control) std::abort();
    return *control;
}

void Settle() {
    // Handling one event can post others, so the queue is drained in several rounds.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

void DragOnScreen(TerminalWindow &w, QPoint from, QPoint to) {
    QWidget *host = w.tnTelnet.Widget();
    QWidget *screen = w.Control().Window();
    // Points on the terminal's screen are mapped into the host widget, then multiplied by
    // zor::TwipsPerPixel for DragTo.
    const QPoint a = screen->mapTo(host, from), b = screen->mapTo(host, to);
    const float k = zor::TwipsPerPixel;
    zor::robot::Robot::Get().DragTo(w.tnTelnet, a.x() * k, a.y() * k, w.tnTelnet, b.x() * k, b.y() * k);
}

zor::com::Variant Get(zor::com::IDispatchable &d, long dispid) {
    std::vector<zor::com::Variant> args;
    zor::com::Variant result;
    d.Invoke(dispid, zor::com::InvokeKind::PropertyGet, args, result);
    return result;
}

long Put(zor::com::IDispatchable &d, long dispid, zor::com::Variant value) {
    std::vector<zor::com::Variant> args{std::move(value)};
    zor::com::Variant ignored;
    return d.Invoke(dispid, zor::com::InvokeKind::PropertyPut, args, ignored);
}

long Call(zor::com::IDispatchable &d, long dispid, std::vector<zor::com::Variant> args) {
    zor::com::Variant ignored;
    return d.Invoke(dispid, zor::com::InvokeKind::Method, args, ignored);
}

QColor CellBackground(const QImage &image, const TerminalPicture &picture, int column, int row,
                      QPoint offset) {
    // The probe sits 2 pixels past the cell's corner. For example, with 8 by 14 cells, column 3
    // row 2 reads pixel (2*8+2, 1*14+2) = (18, 16).
    return image.pixelColor((column - 1) * picture.CellWidth + 2 + offset.x(),
                            (row - 1) * picture.CellHeight + 2 + offset.y());
}

bool CellHasColour(const QImage &image, const TerminalPicture &picture, int column, int row,
                   const QColor &colour, QPoint offset) {
    // Same origin as CellBackground. Only rgb() is compared, so alpha is ignored, and the first
    // matching pixel ends the scan.
    const int x0 = (column - 1) * picture.CellWidth + 2 + offset.x();
    const int y0 = (row - 1) * picture.CellHeight + 2 + offset.y();
    for (int y = y0; y < y0 + picture.CellHeight; ++y)
        for (int x = x0; x < x0 + picture.CellWidth; ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) return true;
    return false;
}

} // namespace wextn::testing
