// What a user cannot read or reach in a window as it shows now, measured in
// each control's own font and style:
//  - the window's caption, which its title bar cuts;
//  - a caption, label, button, option or check box text, frame caption,
//    combo box text, tab caption or column header that its control cuts;
//  - a list or grid cell whose text its column cuts (a list wider than its
//    room scrolls, so only a column narrower than its text counts);
//  - texts of a list's neighbouring columns standing closer than the
//    desktop style's cell margin on each side of them;
//  - a control covered by another one, or by the tabs of its tab control;
//  - texts standing side by side on one line (labels, a label and its
//    value, option texts) with no blank between them;
//  - a box that shows a value, shrunk below one line of its font;
//  - a column header the list has no column for;
//  - a tab that lies out of the tab control's or the window's reach.
// One line per fault, beginning with the control's name; empty when all
// is well. `allowed` holds the beginnings of faults the design means (a
// label laid over a picture on purpose).
#pragma once

#include "platform/forms/form.h"

#include <QColor>

#include <string>
#include <vector>

namespace zor::layout {

std::vector<std::string> Unreadable(Form &f, const std::vector<std::string> &allowed = {});

// How far two colours stand apart to the eye: the ratio of their relative
// luminances (each plus 0.05), from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// The parts of it, for callers that want one kind.
std::vector<std::string> TextsCut(Form &f);
std::vector<std::string> CellsCut(Form &f);
std::vector<std::string> ColumnsRunTogether(Form &f);
std::vector<std::string> ControlsCovered(Form &f);
std::vector<std::string> TextsRunTogether(Form &f);
std::vector<std::string> TabsOutOfReach(Form &f);

} // namespace zor::layout
