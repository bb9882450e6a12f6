#pragma once
// The trend graph control: a line graph of one or more series of values
// against numbered points, with a title, a horizontal-axis title, point
// labels and a value axis whose top the caller gives. It is driven by
// dispatch id, as the trend windows drive it, and offers typed members for
// the same settings.
//
// Dispatch ids (Invoke with PropertyPut, or PropertyGet to read back):
//    1  current point := n (1-based); the following puts of 25 and 16 go to
//       the current point and move on to the next one
//    3  horizontal-axis title (text)
//    7  action: 1 shows an empty graph, 2 draws from the settings, 6 writes
//       the drawn graph as an image file (below)
//   16  value of the current point of the current series (number)
//   18  title (text)
//   21  name of the image file, without extension (text)
//   23  label every n-th point on the horizontal axis (1, 2, 3...)
//   25  label of the current point (text)
//   30  number of points
//   31  number of series
//   38  start of a new drawing: 0 forgets the points, labels and values
//   43  grid: 0 none, 1 horizontal lines at the value-axis ticks
//   47  top of the value axis (number)
//   50  value-axis scaling: 2 takes the top from 47, anything else fits
//       the axis to the values
//   51  number of value-axis intervals
//
// Image file: action 6 writes the drawn graph as a PNG picture named after
// id 21 with the extension ".png" in the current directory ("trend.png"),
// readable only by the user, and keeps it for the caller to print with
// Printer().PaintPicture(ImageFilePath(), ...). When the current directory
// cannot be written, the picture goes to a private temporary folder instead;
// ImageFilePath() tells where.

#include "platform/com/com.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;
class QImage;

namespace zor::graph {

enum DispatchId : long {
    kIdThisPoint = 1,
    kIdBottomTitle = 3,
    kIdAction = 7,
    kIdGraphData = 16,
    kIdTitle = 18,
    kIdImageFile = 21,
    kIdLabelEvery = 23,
    kIdLabelText = 25,
    kIdNumPoints = 30,
    kIdNumSets = 31,
    kIdNewDrawing = 38,
    kIdGrid = 43,
    kIdValueAxisTop = 47,
    kIdValueAxisScaling = 50,
    kIdValueAxisIntervals = 51,
};

enum Action : int { kActionEmpty = 1, kActionDraw = 2, kActionWriteImage = 6 };

class TrendGraph : public zor::com::IDispatchable {
public:
    explicit TrendGraph(QWidget *parent = nullptr);
    ~TrendGraph() override;

    // The widget that shows the graph (place and size it in its window).
    QWidget *Widget() const;

    long Invoke(long dispid, zor::com::InvokeKind kind, std::vector<zor::com::Variant> &args,
                zor::com::Variant &result) override;

    // --- settings
    int NumPoints() const { return numPoints_; }
    bool SetNumPoints(int n);  // 0 to 10000
    int NumSets() const { return numSets_; }
    bool SetNumSets(int n);  // 1 to 100
    const std::string &Title() const { return title_; }
    void SetTitle(const std::string &title) { title_ = title; }
    const std::string &BottomTitle() const { return bottomTitle_; }
    void SetBottomTitle(const std::string &title) { bottomTitle_ = title; }
    int LabelEvery() const { return labelEvery_; }
    bool SetLabelEvery(int n);  // 1 or more
    double ValueAxisTop() const { return axisTop_; }
    void SetValueAxisTop(double top) { axisTop_ = top; }
    int ValueAxisScaling() const { return axisScaling_; }
    void SetValueAxisScaling(int scaling) { axisScaling_ = scaling; }
    int ValueAxisIntervals() const { return axisIntervals_; }
    bool SetValueAxisIntervals(int n);  // 1 to 100
    int Grid() const { return grid_; }
    void SetGrid(int grid) { grid_ = grid; }
    const std::string &ImageFile() const { return imageFile_; }
    void SetImageFile(const std::string &name) { imageFile_ = name; }
    void NewDrawing();

    // Current point, 1-based; puts of labels and values go there and move on.
    int ThisPoint() const { return cursor_ + 1; }
    bool SetThisPoint(int n);
    void PutLabelText(const std::string &label);
    void PutGraphData(double value);

    // Runs an action (kAction...); false with LastError() when it fails.
    bool DoAction(int action);
    const std::string &LastError() const { return lastError_; }

    // --- what is shown (for the window and for tests)
    bool Drawn() const;
    // Values of a series (0-based) and the points' labels as last drawn.
    std::vector<double> DrawnValues(int set = 0) const;
    std::vector<std::string> DrawnLabels() const;
    // Labels shown on the horizontal axis, by point number (1-based).
    std::vector<std::pair<int, std::string>> AxisLabels() const;
    double DrawnAxisTop() const;
    double DrawnAxisBottom() const;
    // Path of the image file last written ("" before any).
    const std::string &ImageFilePath() const { return imagePath_; }
    // The graph as a picture of the given size in pixels.
    QImage Render(int width, int height) const;

private:
    struct Impl;
    void Draw();
    void ShowEmpty();
    bool WriteImage();

    std::unique_ptr<Impl> d_;
    int numPoints_ = 0;
    int numSets_ = 1;
    std::string title_, bottomTitle_;
    int labelEvery_ = 1;
    double axisTop_ = 0;
    int axisScaling_ = 0;
    int axisIntervals_ = 10;
    int grid_ = 0;
    std::string imageFile_ = "graph";
    int cursor_ = 0;
    std::vector<std::string> labels_;  // by point
    std::vector<double> values_;       // by set * points + point
    std::string imagePath_;
    std::string lastError_;
};

}  // namespace zor::graph
