// A test window hosting the terminal control, made by program identifier as
// the program's windows make it.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/olecontrol.h"
#include "platform/forms/resizer.h"
#include "wextn/wextnctrl.h"

#include <QColor>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace wextn::testing {

// Registers the built library's classes once per process.
bool RegisterWexTN();

class TerminalWindow : public zor::Form {
public:
    explicit TerminalWindow(const std::string &progId = "WexTN.WexTNCtrl.1");
    zor::OleControl tnTelnet;
    zor::ElasticResizer Resizer{*this};
    CWexTNCtrl &Control();

protected:
    void Form_Load() override { Resizer.SetActive(true); }
};

// Lets the window system deliver what is waiting (paints, resizes).
void Settle();

// A drag with the mouse between two points (pixels) of the terminal's
// picture.
void DragOnScreen(TerminalWindow &w, QPoint from, QPoint to);

zor::com::Variant Get(zor::com::IDispatchable &d, long dispid);
long Put(zor::com::IDispatchable &d, long dispid, zor::com::Variant value);
long Call(zor::com::IDispatchable &d, long dispid, std::vector<zor::com::Variant> args = {});

// Pixels of a cell: its top-left corner (the background) and whether the
// text colour shows inside it.
QColor CellBackground(const QImage &image, const TerminalPicture &picture, int column, int row,
                      QPoint offset = {});
bool CellHasColour(const QImage &image, const TerminalPicture &picture, int column, int row,
                   const QColor &colour, QPoint offset = {});

} // namespace wextn::testing
