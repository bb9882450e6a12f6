// The layout check on small windows made for each fault it must see (and
// the look beside it that it must pass), and the looks of labels and lists
// it relies on.
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/testing/layoutcheck.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProxyStyle>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testing_layoutcheck_test_cases {

using namespace zor;

bool Mentions(const std::vector<std::string> &faults, const std::string &part) {
    for (const std::string &f : faults)
        if (f.find(part) != std::string::npos) return true;
    return false;
}

struct frmBanner : Form {
    frmBanner() : Form("frmBanner") { Move(0, 0, 6000, 3000); }
    Label lblDOB{*this, "lblDOB", "04/06/1954"};
    Label lblAge{*this, "lblAge", "72"};
    Label lblValue{*this, "lblValue"};
    ListView lvEmpty{*this, "lvEmpty"};
};

// Two labels side by side: their texts need a blank between them, whether
// the labels touch or overlap; one below the other is no neighbour.
TEST(LayoutCheck, TextsSideBySideOnALineNeedABlankBetweenThem) {
    frmBanner f;
    f.Show();
    const int dob = f.TextWidth("04/06/1954");
    struct Row {
        const char *what;
        int ageLeft, ageTop;
        bool reported;
    } rows[] = {
        {"touching the date's last digit", 120 + dob, 120, true},
        {"a pixel after it", 120 + dob + 15, 120, true},
        {"a blank after it", 120 + dob + f.TextWidth(" ") + 15, 120, false},
        {"on the line below", 120 + dob - 300, 420, false},
    };
    for (const Row &r : rows) {
        f.lblDOB.Move(120, 120, dob + 15, 255);
        f.lblAge.Move(r.ageLeft, r.ageTop, 525, 255);
        const std::vector<std::string> faults = zor::layout::TextsRunTogether(f);
        EXPECT_EQ(Mentions(faults, "lblDOB and lblAge: \"04/06/1954\" and \"72\" run together"), r.reported)
            << r.what;
    }
}

// A bordered value box as low as a line of its font shows no value whole;
// an AutoSize one keeps a line's height, empty or given its border late.
TEST(LayoutCheck, ABoxLowerThanALineIsASliverAndAnEmptyAutoSizeBoxIsNot) {
    frmBanner f;
    f.lblValue.SetAutoSize(true);
    f.lblValue.Move(120, 900, 3000, 315);
    f.lblValue.SetBorderStyle(1);
    f.Show();
    const int line = f.lblValue.Widget()->fontMetrics().height();
    EXPECT_GE(f.lblValue.Widget()->contentsRect().height(), line + 2);
    EXPECT_FALSE(Mentions(zor::layout::TextsCut(f), "a sliver of a box"));
    f.lblValue.SetCaption("GENERAL INTERNAL MEDICINE");
    const int filled = f.lblValue.Widget()->height();
    f.lblValue.SetCaption("");
    EXPECT_EQ(f.lblValue.Widget()->height(), filled);

    f.lblValue.SetAutoSize(false);
    f.lblValue.Move(120, 900, 3000, (line + 2) * 15);
    EXPECT_TRUE(Mentions(zor::layout::TextsCut(f), "lblValue: " + std::to_string(line + 2) + " px high"));
}

// A caption of two lines shows both whole, its last line's descent too.
TEST(LayoutCheck, ACaptionOfTwoLinesNeedsTheHeightOfTwoWholeLines) {
    frmBanner f;
    f.Show();
    f.lblValue.SetCaption("GENERAL INTERNAL MEDICINE CLINIC FOLLOW UP");
    const QFontMetrics fm = f.lblValue.Widget()->fontMetrics();
    const int wide = (fm.horizontalAdvance("GENERAL INTERNAL MEDICINE CLINIC") + 4) * 15;
    f.lblValue.Move(120, 900, wide, (fm.lineSpacing() + fm.ascent()) * 15);
    EXPECT_TRUE(Mentions(zor::layout::TextsCut(f), "takes 2 lines"));
    f.lblValue.Move(120, 900, wide, (fm.lineSpacing() + fm.height()) * 15);
    EXPECT_FALSE(Mentions(zor::layout::TextsCut(f), "takes 2 lines"));
}

// A list without columns shows its rows under an empty header, across its
// width; a header text no column stands for is reported.
TEST(LayoutCheck, AListWithoutColumnsShowsNoNumberedHeader) {
    frmBanner f;
    f.lvEmpty.SetView(lvwReport);
    f.lvEmpty.Move(120, 1500, 4000, 1200);
    f.Show();
    f.lvEmpty.ListItems().Add(-1, "", "No Administration Data Found");
    f.lvEmpty.ColumnHeaders().Clear();
    EXPECT_EQ(zor::layout::TextsCut(f), std::vector<std::string>());
    EXPECT_EQ(zor::layout::CellsCut(f), std::vector<std::string>());
    f.lvEmpty.Tree()->headerItem()->setText(0, "1");
    EXPECT_TRUE(Mentions(zor::layout::TextsCut(f), "lvEmpty: \"1\" stands in the header of column 1"));
}

// Each text of a list keeps the desktop's cell margin on its side, so the
// texts of neighbouring columns stand two margins apart: at the list's own
// widths they do, whatever their alignment; in columns as wide as their
// texts with a pixel each side they run together.
TEST(LayoutCheck, NeighbouringColumnTextsNeedTheCellMarginsBetweenThem) {
    struct OnePixelMargins : QProxyStyle {
        OnePixelMargins() : QProxyStyle(QApplication::style()->name()) {}
        int pixelMetric(PixelMetric m, const QStyleOption *o, const QWidget *w) const override {
            return m == PM_FocusFrameHMargin ? 0 : QProxyStyle::pixelMetric(m, o, w);
        }
    } onePixel;
    frmBanner f;
    ListView &lv = f.lvEmpty;
    lv.SetView(lvwReport);
    lv.Move(120, 1500, 5000, 1200);
    const int x = f.TextWidth("X"), nine = f.TextWidth("9");
    lv.ColumnHeaders().Add(-1, "", "Age", 2 * x, lvwColumnRight);
    lv.ColumnHeaders().Add(-1, "", "DOB", 6 * x, lvwColumnCenter);
    lv.ColumnHeaders().Add(-1, "", "Chart #", 5 * nine);
    ListItem &member = lv.ListItems().Add(-1, "", "26");
    member.SetSubItem(1, "10/16/00");
    member.SetSubItem(2, "1010");
    f.Show();
    EXPECT_EQ(zor::layout::ColumnsRunTogether(f), std::vector<std::string>());

    QTreeWidget *t = lv.Tree();
    t->setStyle(&onePixel);
    for (int col = 0; col < 3; ++col)
        t->setColumnWidth(col,
                          t->fontMetrics().horizontalAdvance(t->topLevelItem(0)->text(col)) + 2);
    const int need = 2 * (QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const std::vector<std::string> faults = zor::layout::ColumnsRunTogether(f);
    for (const char *pair : {"\"26\" (column 1) and \"10/16/00\" (column 2)",
                             "\"10/16/00\" (column 2) and \"1010\" (column 3)"})
        EXPECT_TRUE(Mentions(faults, "lvEmpty: " + std::string(pair) +
                                         " of row 1 run together, 2 px apart where the "
                                         "cells' margins keep " +
                                         std::to_string(need) + " px"))
            << pair;
    f.Unload();
}

} // namespace testing_layoutcheck_test_cases
