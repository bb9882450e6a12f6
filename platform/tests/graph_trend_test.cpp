// The trend graph driven by dispatch id, as the trend windows drive it.
#include "platform/forms/form.h"
#include "platform/graph/graph.h"
#include "platform/graph/graphcontrol.h"
#include "platform/printer/printer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

using namespace zor::graph;
using zor::com::InvokeKind;
using zor::com::Variant;

namespace {

// Sends one value to a property by dispatch id and returns Invoke's status code, so callers can
// assert 0 for success or compare the refusal codes; whatever Invoke writes back is dropped.
long Put(zor::com::IDispatchable &g, long id, Variant value) {
    std::vector<Variant> args{std::move(value)};
    Variant ignored;
    return g.Invoke(id, InvokeKind::PropertyPut, args, ignored);
}

// Reads a property by dispatch id with no arguments; a failing read is recorded as a test failure
// tagged with the id, and the default Variant is then returned.
Variant Get(zor::com::IDispatchable &g, long id) {
    std::vector<Variant> args;
    Variant result;
    EXPECT_EQ(g.Invoke(id, InvokeKind::PropertyGet, args, result), zor::com::kOk) << id;
    return result;
}

// The settings a trend window makes, in its order, for the values given.
void DrawTrend(TrendGraph &g, const std::string &item, const std::vector<double> &values) {
    const int n = int(values.size());
    double max = 0;
    for (double v : values) max = std::max(max, v);
    ASSERT_EQ(Put(g, 38, 0), 0);
    ASSERT_EQ(Put(g, 30, n), 0);
    ASSERT_EQ(Put(g, 31, 1), 0);
    ASSERT_EQ(Put(g, 18, " " + item + "  TREND GRAPH"), 0);
    ASSERT_EQ(Put(g, 3, std::string(20, ' ') + "Visit Number" + std::string(20, ' ')), 0);
    // Picks the label step from the point count: up to 15 points give 1, 16 to 25 give 2, and 26
    // or more give 3, which are the same thresholds the label test checks as every first, second
    // or third point.
    ASSERT_EQ(Put(g, 23, n <= 15 ? 1 : n <= 25 ? 2 : 3), 0);
    ASSERT_EQ(Put(g, 50, 2L), 0);
    // The top is 10% above the largest value, so 130 gives 143; max starts at 0, so data that is
    // all negative leaves it at 0.
    ASSERT_EQ(Put(g, 47, max * 1.1), 0);
    ASSERT_EQ(Put(g, 51, 10), 0);
    ASSERT_EQ(Put(g, 43, 1), 0);
    ASSERT_EQ(Put(g, 1, 1), 0);
    // Runs once per row, bounded by the count read back from id 30 rather than by n, so it follows
    // whatever the graph accepted.
    for (int i = 1; i <= Get(g, 30).ToLong(); ++i) ASSERT_EQ(Put(g, 25, i), 0);
    ASSERT_EQ(Put(g, 1, 1), 0);
    // Rows times the count set through id 31; with 31 set to 1 this equals n, which keeps
    // values[i] in range.
    const long points = Get(g, 30).ToLong() * Get(g, 31).ToLong();
    for (long i = 0; i < points; ++i) ASSERT_EQ(Put(g, 16, values[i]), 0);
    // Action 2 draws from the settings and data put above; the tests read the result through Drawn
    // and the other Drawn accessors.
    ASSERT_EQ(Put(g, 7, 2L), 0);
}

TEST(TrendGraph, DrawsTheValuesInRowOrderWithTheirSettings) {
    TrendGraph g;
    DrawTrend(g, "GLUCOSE", {98, 5.2, 130, 101.5});
    EXPECT_TRUE(g.Drawn());
    EXPECT_EQ(Get(g, 30).ToLong(), 4);
    EXPECT_EQ(Get(g, 31).ToLong(), 1);
    EXPECT_EQ(Get(g, 18).ToString(), " GLUCOSE  TREND GRAPH");
    EXPECT_EQ(g.DrawnValues(), (std::vector<double>{98, 5.2, 130, 101.5}));
    EXPECT_EQ(g.DrawnLabels(), (std::vector<std::string>{"1", "2", "3", "4"}));
    // 130 is the largest value and 130 × 1.1 = 143; the tolerance absorbs the floating-point
    // multiply.
    EXPECT_NEAR(g.DrawnAxisTop(), 143, 1e-9);
    EXPECT_EQ(g.DrawnAxisBottom(), 0);
    // Four points is under 16, so every point gets its label.
    EXPECT_EQ(g.AxisLabels().size(), 4u);

    // A new drawing starts from nothing: fewer points than before.
    DrawTrend(g, "GLUCOSE", {1, 2});
    EXPECT_EQ(g.DrawnValues(), (std::vector<double>{1, 2}));
}

TEST(TrendGraph, LabelsEveryFirstSecondOrThirdPoint) {
    // Each case gives a row count, the first three label positions and the total number of labels:
    // 16 rows at every second point give 1, 3, … 15, which is eight labels; 25 rows give 13; 26
    // rows at every third point give 1, 4, … 25, which is nine.
    struct Case {
        int rows;
        std::vector<int> firstLabels;
        size_t count;
    } cases[] = {
        {15, {1, 2, 3}, 15},
        {16, {1, 3, 5}, 8},
        {25, {1, 3, 5}, 13},
        {26, {1, 4, 7}, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        TrendGraph g;
        DrawTrend(g, "HGB", std::vector<double>(c.rows, 12.5));
        const auto labels = g.AxisLabels();
        ASSERT_EQ(labels.size(), c.count);
        for (size_t i = 0; i < c.firstLabels.size(); ++i) {
            EXPECT_EQ(labels[i].first, c.firstLabels[i]);
            // The label text is the one-based point number itself.
            EXPECT_EQ(labels[i].second, std::to_string(c.firstLabels[i]));
        }
    }
}

// Past about twenty-five points the labels thin out, by whole multiples of
// every third point, so that none runs into the next: on screen, and in the
// written picture, which is the same chart enlarged.
TEST(TrendGraph, LabelsOfManyPointsNeverRunIntoEachOther) {
    for (int rows : {26, 60, 120, 400}) {
        SCOPED_TRACE(rows);
        TrendGraph g;
        // Shown and pumped after drawing so the chart lays out and plotArea has its real width.
        g.Widget()->show();
        DrawTrend(g, "HGB", std::vector<double>(rows, 12.5));
        QApplication::processEvents();
        const auto labels = g.AxisLabels();
        ASSERT_GE(labels.size(), 2u);
        const int step = labels[1].first - labels[0].first;
        // Only the first gap is measured here; the loop below requires every other gap to equal
        // it.
        EXPECT_EQ(step % 3, 0);
        EXPECT_EQ(labels[0].first, 1);
        for (size_t i = 1; i < labels.size(); ++i)
            EXPECT_EQ(labels[i].first - labels[i - 1].first, step);
        // Label widths are measured in the default label font of a fresh QCategoryAxis.
        const QFontMetrics fm(QCategoryAxis().labelsFont());
        int widest = 0;
        for (const auto &[point, text] : labels)
            widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(text)));
        // A point's share of the plot's width, as the chart drew it.
        const double plot = static_cast<QChartView *>(g.Widget())->chart()->plotArea().width();
        // Each label owns step points' share of the plot width, and that share must hold the
        // widest label, so neighbouring labels cannot overlap.
        EXPECT_GE(plot / rows * step, widest)
            << "every " << step << " of " << rows << " in " << plot << " px";
    }
}

TEST(TrendGraph, ValuesAtOrBelowZeroKeepTheTopAtZero) {
    TrendGraph g;
    DrawTrend(g, "BASE EXCESS", {-2, -4.5, -1});
    // With every value below zero the top stays at 0 and the bottom is the smallest value, -4.5.
    EXPECT_EQ(g.DrawnAxisTop(), 0);
    EXPECT_EQ(g.DrawnAxisBottom(), -4.5);
    DrawTrend(g, "FLAT", {0, 0});
    EXPECT_EQ(g.DrawnAxisTop(), 0);
    // Data that is all zero still gets a bottom below zero, so the axis range is never empty.
    EXPECT_LT(g.DrawnAxisBottom(), 0);
}

TEST(TrendGraph, EmptyGraphOnActionOne) {
    TrendGraph g;
    DrawTrend(g, "K", {4.1, 4.4});
    // Action 1 clears what action 2 drew.
    ASSERT_EQ(Put(g, 7, 1L), 0);
    EXPECT_FALSE(g.Drawn());
    EXPECT_TRUE(g.DrawnValues().empty());
}

TEST(TrendGraph, WritesItsPictureForThePrinter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    // The picture is written relative to the working folder, so the test moves into the temporary
    // one and moves back after writing.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TrendGraph g;
    DrawTrend(g, "GLUCOSE", {98, 120, 87, 140, 101});
    ASSERT_EQ(Put(g, 21, "trend"), 0);
    // Action 6 writes the picture under the name set through id 21; LastError's text is printed if
    // it fails.
    ASSERT_EQ(Put(g, 7, 6L), 0) << g.LastError();
    QDir::setCurrent(before);

    const QString path = dir.filePath("trend.png");
    EXPECT_EQ(g.ImageFilePath(), path.toStdString());
    ASSERT_TRUE(QFile::exists(path));
    // The file must carry no group or other read or write bits.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                          QFile::WriteOther),
              QFile::Permissions());
    QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
    // Something is drawn: the line's colour is neither white, grey nor black.
    int coloured = 0;
    // Every second pixel in each direction is sampled, a quarter of the image; more than 100
    // strongly saturated samples show that the line was drawn.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.saturation() > 100) ++coloured;
        }
    EXPECT_GT(coloured, 100);

    // The printer takes the file as it is.
    auto &p = zor::printer::Printer();
    // KillDoc before and after keeps this test from starting on, or leaving behind, a document of
    // another test.
    p.KillDoc();
    // The printer must accept the file at exactly the path the graph reports.
    EXPECT_TRUE(p.PaintPicture(g.ImageFilePath(), 1, 1000, p.ScaleWidth() - 100, 5000));
    p.KillDoc();
}

TEST(TrendGraph, AWorkingFolderThatCannotBeWrittenStillGivesAPicture) {
    const QString before = QDir::currentPath();
    {
        QTemporaryDir gone;
        // The temporary folder is removed when this block ends, leaving the working folder
        // pointing at a path that no longer exists.
        ASSERT_TRUE(QDir::setCurrent(gone.path()));
    }  // the working folder no longer exists
    TrendGraph g;
    DrawTrend(g, "K", {4.1, 4.4});
    ASSERT_EQ(Put(g, 21, "trend"), 0);
    // The status is kept so the working folder can be restored before ASSERT_EQ, which would
    // otherwise return and leave the process in the removed folder.
    const long status = Put(g, 7, 6L);
    QDir::setCurrent(before);
    ASSERT_EQ(status, 0) << g.LastError();
    EXPECT_FALSE(QImage(QString::fromStdString(g.ImageFilePath())).isNull());
    // The picture still lands somewhere readable and is still named trend.png.
    EXPECT_NE(g.ImageFilePath().find("trend.png"), std::string::npos);
}

TEST(TrendGraph, RefusesWhatItCannotTake) {
    TrendGraph g;
    std::vector<Variant> none;
    Variant result;
    // A put with no value is refused for its argument count even though id 99 is also unknown, so
    // the count is checked first.
    EXPECT_EQ(g.Invoke(99, InvokeKind::PropertyPut, none, result), zor::com::kErrBadParamCount);
    EXPECT_EQ(Put(g, 99, 1), zor::com::kErrMemberNotFound);
    // Id 30 is known, but only as a property, so calling it as a method is not found.
    EXPECT_EQ(g.Invoke(30, InvokeKind::Method, none, result), zor::com::kErrMemberNotFound);
    ASSERT_EQ(Put(g, 30, 5), 0);
    EXPECT_EQ(Put(g, 30, "many"), zor::com::kErrTypeMismatch);
    EXPECT_EQ(Put(g, 30, -1), zor::com::kErrFail);
    // Refused puts leave the earlier value 5 in place.
    EXPECT_EQ(Get(g, 30).ToLong(), 5);
    EXPECT_EQ(Put(g, 7, 9L), zor::com::kErrFail);
    // Setting each of these names is accepted, but writing fails for an empty name and for names
    // that point outside the working folder, leaving a reason in LastError.
    for (const char *name : {"", "../trend", "/tmp/trend"}) {
        EXPECT_EQ(Put(g, 21, name), 0);
        EXPECT_EQ(Put(g, 7, 6L), zor::com::kErrFail) << name;
        EXPECT_FALSE(g.LastError().empty());
    }
}

class frmTrend : public zor::Form {
public:
    // The widget's size is the moved size divided by 15, so 5415 by 3975 becomes 361 by 265.
    frmTrend() : Form("frmTrend") { grphTrends.Move(120, 2280, 5415, 3975); }
    zor::Graph grphTrends{*this, "grphTrends"};
};

TEST(TrendGraph, SitsOnAWindowAsAControl) {
    frmTrend form;
    zor::Graph &g = form.grphTrends;
    ASSERT_NE(g.Widget(), nullptr);
    EXPECT_EQ(g.Widget()->width(), 5415 / 15);
    EXPECT_EQ(g.Widget()->height(), 3975 / 15);
    ASSERT_EQ(Put(g, 30, 2), 0);
    ASSERT_EQ(Put(g, 18, "title"), 0);
    EXPECT_EQ(Get(g, 18).ToString(), "title");
    ASSERT_EQ(Put(g, 7, 2L), 0);
    // A put made through the control shows up in its engine, whose Drawn turns true on action 2.
    EXPECT_TRUE(g.Engine().Drawn());
    g.SetVisible(false);
    EXPECT_FALSE(g.Visible());
}

}  // namespace
