/*
 * Draws a trend graph from settings, point labels and values that callers put through Invoke or
 * the typed setters, with puts of labels and values landing at a moving cursor. Draw copies them
 * into a Picture, Build turns a Picture into the axes and line series of a QChart, and the
 * on-screen view shows that chart. Render builds its own off-screen chart from the same Picture,
 * and WriteImage saves an enlarged render as a PNG file. The usual order is to set the points and
 * series, start a new drawing, put the labels and values, then run action 2 to draw.
 */
#include "platform/graph/graph.h"

#include "platform/runtime/runtime.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace zor::graph {

using zor::com::InvokeKind;
using zor::com::Variant;

namespace {

// Upper limits enforced by SetNumPoints and SetNumSets.
constexpr int kMaxPoints = 10000;
constexpr int kMaxSets = 100;
// The control's designed size on the trend windows (5415 x 3975 twips).
constexpr int kDefaultWidthPx = 361;
// Both sizes are pixels; Draw, Render and WriteImage never use less than these.
constexpr int kDefaultHeightPx = 265;
// The written picture is large enough to stay sharp when printed across a page.
constexpr int kImageScale = 4;

// What a chart shows; the live view and the written picture are built from it.
struct Picture {
    // While drawn is false, Build shows a blank frame with no title, axes or series.
    bool drawn = false;
    std::string title, bottomTitle;
    std::vector<std::string> labels;
    std::vector<std::vector<double>> values;
    // Pairs of a 1-based point number and the text shown there on the horizontal axis.
    std::vector<std::pair<int, std::string>> axisLabels;
    double top = 0, bottom = 0;
    int intervals = 10;
    bool grid = false;
};

// Old axes are deleted after removal, because the chart hands their ownership back when they are
// taken off.
void Build(QChart &chart, const Picture &picture) {
    chart.removeAllSeries();
    for (QAbstractAxis *axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    chart.legend()->hide();
    chart.setMargins(QMargins(6, 6, 6, 6));
    chart.setBackgroundRoundness(0);
    chart.setTitle(picture.drawn ? rt::ToQt(picture.title) : QString());
    if (!picture.drawn) return;

    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int n = int(picture.labels.size());
    // The axis runs half a point beyond each end, so points 1 and n stand inside the frame; with
    // no points it still spans 0.5 to 1.5.
    x->setRange(0.5, std::max(1, n) + 0.5);
    for (const auto &[point, label] : picture.axisLabels) x->append(rt::ToQt(label), point);
    x->setTitleText(rt::ToQt(picture.bottomTitle));
    x->setGridLineVisible(false);
    x->setTruncateLabels(false);
    chart.addAxis(x, Qt::AlignBottom);

    auto *y = new QValueAxis;
    y->setRange(picture.bottom, picture.top);
    // Tick marks stand at both ends of each interval, so 10 intervals give 11 ticks.
    y->setTickCount(picture.intervals + 1);
    y->setGridLineVisible(picture.grid);
    y->setLabelFormat("%g");
    y->setTruncateLabels(false);
    chart.addAxis(y, Qt::AlignLeft);

    for (const std::vector<double> &set : picture.values) {
        auto *series = new QLineSeries;
        series->setPointsVisible(true);
        // Points are numbered from 1 so they line up with the axis labels placed by point number.
        for (size_t i = 0; i < set.size(); ++i) series->append(double(i + 1), set[i]);
        chart.addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

// Every how many points a label stands on the horizontal axis: every
// `every` points, or a multiple of that when labels so close would run into
// each other at the chart's width (the printed picture is the same chart,
// enlarged).
int LabelStep(const std::vector<std::string> &labels, int every, int chartWidth) {
    const int n = int(labels.size());
    // One label or none cannot run into another.
    if (n < 2) return std::max(1, every);
    const QFontMetrics fm(QCategoryAxis().labelsFont());
    int widest = 0;
    for (const std::string &label : labels)
        widest = std::max(widest, fm.horizontalAdvance(rt::ToQt(label)));
    // The value axis and the margins take about a fifth of the width.
    const double room = chartWidth * 0.8 / n;
    int step = std::max(1, every);
    // The step grows in multiples of every: with every 2, 12 pixels per point and labels 30 pixels
    // wide plus a 4-pixel space, step 2 gives 24 pixels, too few, and step 4 gives 48, enough.
    while (step < n && step * room < widest + fm.horizontalAdvance(QLatin1Char(' ')))
        step += std::max(1, every);
    return step;
}

}  // namespace

// The view is held by QPointer, so it reads null once its window has deleted it.
struct TrendGraph::Impl {
    QPointer<QChartView> view;
    QChart *chart = nullptr;
    Picture picture;
};

TrendGraph::TrendGraph(QWidget *parent) : d_(std::make_unique<Impl>()) {
    d_->chart = new QChart;
    // The view takes ownership of the chart, so the chart is never deleted here.
    d_->view = new QChartView(d_->chart, parent);
    d_->view->setRenderHint(QPainter::Antialiasing);
    d_->view->resize(kDefaultWidthPx, kDefaultHeightPx);
    Build(*d_->chart, d_->picture);
}

TrendGraph::~TrendGraph() {
    // A view placed on a window is deleted with the window.
    if (d_->view && !d_->view->parent()) delete d_->view.data();
}

QWidget *TrendGraph::Widget() const { return d_->view; }

bool TrendGraph::SetNumPoints(int n) {
    if (n < 0 || n > kMaxPoints) return false;
    numPoints_ = n;
    return true;
}

bool TrendGraph::SetNumSets(int n) {
    if (n < 1 || n > kMaxSets) return false;
    numSets_ = n;
    return true;
}

bool TrendGraph::SetLabelEvery(int n) {
    if (n < 1) return false;
    labelEvery_ = n;
    return true;
}

bool TrendGraph::SetValueAxisIntervals(int n) {
    if (n < 1 || n > 100) return false;
    axisIntervals_ = n;
    return true;
}

void TrendGraph::NewDrawing() {
    labels_.clear();
    values_.clear();
    cursor_ = 0;
}

bool TrendGraph::SetThisPoint(int n) {
    if (n < 1) return false;
    cursor_ = n - 1;
    return true;
}

void TrendGraph::PutLabelText(const std::string &label) {
    // Labels wrap around the number of points: with 12 points, cursor 12 writes the label of the
    // first point again. With 0 points nothing wraps.
    const int point = numPoints_ > 0 ? cursor_ % numPoints_ : cursor_;
    if (point >= int(labels_.size())) labels_.resize(point + 1);
    labels_[point] = label;
    ++cursor_;
}

void TrendGraph::PutGraphData(double value) {
    // Values never wrap: the index is series times points plus point, so with 12 points the 13th
    // value put starts the second series.
    if (cursor_ >= int(values_.size())) values_.resize(cursor_ + 1, 0.0);
    values_[cursor_] = value;
    ++cursor_;
}

bool TrendGraph::DoAction(int action) {
    // Each action clears the message, so LastError speaks only of the last action.
    lastError_.clear();
    switch (action) {
    case kActionEmpty: ShowEmpty(); return true;
    case kActionDraw: Draw(); return true;
    case kActionWriteImage: return WriteImage();
    default: lastError_ = "Invalid action " + std::to_string(action) + "."; return false;
    }
}

void TrendGraph::ShowEmpty() {
    d_->picture = Picture{};
    Build(*d_->chart, d_->picture);
}

// The settings are copied into a new Picture, so later puts leave the shown graph alone until the
// next draw.
void TrendGraph::Draw() {
    const int n = numPoints_;
    Picture picture;
    picture.drawn = true;
    picture.title = title_;
    picture.bottomTitle = bottomTitle_;
    picture.labels.assign(n, std::string());
    for (int i = 0; i < n; ++i)
        picture.labels[i] = i < int(labels_.size()) && !labels_[i].empty() ? labels_[i]
                                                                          : std::to_string(i + 1);
    picture.values.assign(numSets_, std::vector<double>(n, 0.0));
    double low = 0, high = 0;
    bool any = false;
    for (int s = 0; s < numSets_; ++s)
        for (int i = 0; i < n; ++i) {
            const size_t k = size_t(s) * n + i;
            // Values never put are drawn as 0 and take part in the low and high.
            const double v = k < values_.size() ? values_[k] : 0.0;
            picture.values[s][i] = v;
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    const int step = LabelStep(picture.labels, labelEvery_,
                               std::max(kDefaultWidthPx, d_->view ? d_->view->width() : 0));
    for (int i = 0; i < n; i += step)
        picture.axisLabels.emplace_back(i + 1, picture.labels[i]);
    // The axis always takes in 0: values from 3 to 8 give an axis from 0 to 8. With scaling 2, a
    // top of -5 and a lowest value of -2, top is not above bottom, so the bottom becomes -6.
    picture.bottom = std::min(0.0, low);
    picture.top = axisScaling_ == 2 ? axisTop_ : std::max(high, 0.0);
    if (picture.top <= picture.bottom) {
        // A flat graph still needs an axis to stand on.
        if (axisScaling_ == 2)
            picture.bottom = picture.top - 1;
        else
            picture.top = picture.bottom + 1;
    }
    picture.intervals = axisIntervals_;
    picture.grid = grid_ != 0;
    d_->picture = std::move(picture);
    Build(*d_->chart, d_->picture);
}

bool TrendGraph::Drawn() const { return d_->picture.drawn; }

std::vector<double> TrendGraph::DrawnValues(int set) const {
    const auto &values = d_->picture.values;
    if (set < 0 || set >= int(values.size())) return {};
    return values[set];
}

std::vector<std::string> TrendGraph::DrawnLabels() const { return d_->picture.labels; }

std::vector<std::pair<int, std::string>> TrendGraph::AxisLabels() const {
    return d_->picture.axisLabels;
}

double TrendGraph::DrawnAxisTop() const { return d_->picture.top; }
double TrendGraph::DrawnAxisBottom() const { return d_->picture.bottom; }

QImage TrendGraph::Render(int width, int height) const {
    // The image is always at least one pixel each way.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    // A chart of its own, never on screen, so the window's graph is not disturbed.
    const QSizeF logical(std::max(kDefaultWidthPx, d_->view->width()),
                         std::max(kDefaultHeightPx, d_->view->height()));
    QGraphicsScene scene;
    auto *chart = new QChart;
    // The scene owns the chart from here and deletes it when render returns.
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    Build(*chart, d_->picture);
    // The chart lays itself out on posted events; run just those of its own.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(chart, 0);
        QCoreApplication::sendPostedEvents(&scene, 0);
        if (chart->layout()) {
            chart->layout()->invalidate();
            chart->layout()->activate();
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // WriteImage scales both sides by the same factor, so ignoring the aspect ratio does not
    // distort its picture.
    scene.render(&painter, QRectF(0, 0, image.width(), image.height()),
                 QRectF(QPointF(0, 0), logical), Qt::IgnoreAspectRatio);
    return image;
}

bool TrendGraph::WriteImage() {
    // Names with a path separator are refused, so the file lands only in the current or the
    // temporary folder.
    if (imageFile_.empty() || imageFile_.find_first_of("/\\") != std::string::npos) {
        lastError_ = "Invalid image file name \"" + imageFile_ + "\".";
        return false;
    }
    const QSize logical(std::max(kDefaultWidthPx, d_->view->width()),
                        std::max(kDefaultHeightPx, d_->view->height()));
    const QImage image = Render(logical.width() * kImageScale, logical.height() * kImageScale);
    const QString name = rt::ToQt(imageFile_) + ".png";
    // Patient values: the picture is for this user only.
    auto write = [&](const QString &path) {
        // QSaveFile writes to a temporary file that commit puts in place, so a failed write leaves
        // no half-written picture under the name.
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
               image.save(&file, "PNG") && file.commit();
    };
    QString path = QDir::current().absoluteFilePath(name);
    if (!write(path)) {
        // The working folder may be read-only; a private folder still lets
        // the graph be printed.
        static QTemporaryDir fallback(QDir::tempPath() + "/zorvane-graph-XXXXXX");
        path = fallback.isValid() ? fallback.filePath(name) : QString();
        if (path.isEmpty() || !write(path)) {
            lastError_ = "Cannot write the file " + name.toStdString() + ".";
            return false;
        }
    }
    // The path changes only on success, so after a failure ImageFilePath still names the last
    // picture written.
    imagePath_ = path.toStdString();
    return true;
}

long TrendGraph::Invoke(long dispid, InvokeKind kind, std::vector<Variant> &args,
                        Variant &result) {
    using namespace zor::com;
    const bool put = kind == InvokeKind::PropertyPut;
    const bool get = kind == InvokeKind::PropertyGet;
    if (!put && !get) return kErrMemberNotFound;
    if (put && args.size() != 1) return kErrBadParamCount;
    if (get && !args.empty()) return kErrBadParamCount;
    auto give = [&](Variant value) {
        result = std::move(value);
        return kOk;
    };
    // Puts convert their argument first; a value of the wrong kind changes nothing.
    bool ok = true;
    auto putText = [&](auto set) {
        const std::string v = args[0].ToString(&ok);
        if (!ok) return kErrTypeMismatch;
        set(v);
        return kOk;
    };
    auto putNumber = [&](auto set) {
        const double v = args[0].ToDouble(&ok);
        if (!ok) return kErrTypeMismatch;
        set(v);
        return kOk;
    };
    auto putWhole = [&](auto set) {
        const long v = args[0].ToLong(&ok);
        if (!ok) return kErrTypeMismatch;
        // A setter's refusal becomes kErrFail; 20000 points, for example, are refused by
        // SetNumPoints.
        return set(int(v)) ? kOk : kErrFail;
    };
    // The label point wraps just as in PutLabelText, so reading id 25 gives the label the next put
    // there would replace.
    const int point = numPoints_ > 0 ? cursor_ % numPoints_ : cursor_;

    switch (dispid) {
    case kIdThisPoint:
        if (get) return give(ThisPoint());
        return putWhole([&](int n) { return SetThisPoint(n); });
    case kIdBottomTitle:
        if (get) return give(bottomTitle_);
        return putText([&](const std::string &t) { SetBottomTitle(t); });
    case kIdAction:
        if (get) return kErrMemberNotFound;
        // A failed action gives kErrFail, and LastError tells why.
        return putWhole([&](int action) { return DoAction(action); });
    case kIdGraphData:
        // Reading a value uses the cursor without wrapping; a point never put reads 0.
        if (get) return give(size_t(cursor_) < values_.size() ? values_[cursor_] : 0.0);
        return putNumber([&](double v) { PutGraphData(v); });
    case kIdTitle:
        if (get) return give(title_);
        return putText([&](const std::string &t) { SetTitle(t); });
    case kIdImageFile:
        if (get) return give(imageFile_);
        return putText([&](const std::string &t) { SetImageFile(t); });
    case kIdLabelEvery:
        if (get) return give(labelEvery_);
        return putWhole([&](int n) { return SetLabelEvery(n); });
    case kIdLabelText:
        if (get) return give(point < int(labels_.size()) ? labels_[point] : std::string());
        return putText([&](const std::string &t) { PutLabelText(t); });
    case kIdNumPoints:
        if (get) return give(numPoints_);
        return putWhole([&](int n) { return SetNumPoints(n); });
    case kIdNumSets:
        if (get) return give(numSets_);
        return putWhole([&](int n) { return SetNumSets(n); });
    case kIdNewDrawing:
        if (get) return give(0);
        return putWhole([&](int) {
            NewDrawing();
            return true;
        });
    case kIdGrid:
        if (get) return give(grid_);
        return putWhole([&](int g) {
            SetGrid(g);
            return true;
        });
    case kIdValueAxisTop:
        if (get) return give(axisTop_);
        return putNumber([&](double v) { SetValueAxisTop(v); });
    case kIdValueAxisScaling:
        if (get) return give(axisScaling_);
        return putWhole([&](int v) {
            SetValueAxisScaling(v);
            return true;
        });
    case kIdValueAxisIntervals:
        if (get) return give(axisIntervals_);
        return putWhole([&](int n) { return SetValueAxisIntervals(n); });
    default:
        return kErrMemberNotFound;
    }
}

}  // namespace zor::graph
