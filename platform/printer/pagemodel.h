#pragma once
// The recorded pages of a print job: what the program drew, where and in
// which font, kept in twips (1440 to the inch) from the top-left corner of
// the printable area. The printer records pages while a report runs and
// renders them when the document ends; tests read them back from here.

#include <QImage>

#include <string>
#include <vector>

namespace zor::printer {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerPoint = 20.0;

// Paper sizes by the numbers the program sets.
constexpr int kPaperLetter = 1;  // 8.5 x 11 inches
constexpr int kPaperLegal = 5;   // 8.5 x 14 inches
constexpr int kPaperA4 = 9;      // 210 x 297 mm

// Orientation values.
constexpr int kPortrait = 1;
constexpr int kLandscape = 2;

// Where a job goes and how many copies. Chosen in the print dialog, or the
// system's default printer when the program prints without asking.
struct PrintSettings {
    std::string printerName;  // "" = the system's default printer
    std::string outputFile;   // not empty: write a PDF file instead of printing
    int copies = 1;
    int orientation = kPortrait;

    bool operator==(const PrintSettings &) const = default;
};

struct Font {
    std::string name;    // as the program set it ("Courier New")
    std::string family;  // the installed family that measured and drew it
    double size = 10.0;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const Font &) const = default;
};

// One Print of one line of text. (x, y) is the top-left corner of the
// text's cell; width and height are what TextWidth/TextHeight gave for it.
struct TextRun {
    double x = 0, y = 0;
    std::string text;  // Latin-1
    Font font;
    double width = 0, height = 0;
};

struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct PictureItem {
    double x = 0, y = 0, width = 0, height = 0;
    QImage image;        // dropped from older finished documents (see printer.h)
    int pixelWidth = 0, pixelHeight = 0;  // the image's size, always kept
    std::string source;  // file it was read from, "" when handed in as an image
};

struct Page {
    int number = 1;
    std::vector<TextRun> texts;  // in the order they were printed
    std::vector<LineItem> lines;
    std::vector<PictureItem> pictures;

    bool Empty() const { return texts.empty() && lines.empty() && pictures.empty(); }
    // The page's text as a reader sees it: runs grouped into lines by their
    // y (top to bottom), each line's runs by x, a blank between runs that
    // do not touch; runs of blanks only are left out. Lines end with "\n".
    std::string Text() const;
    // Runs whose text contains `part`, in print order.
    std::vector<const TextRun *> Find(const std::string &part) const;
};

struct Document {
    std::vector<Page> pages;
    PrintSettings settings;  // where it was sent
    int paperSize = kPaperLetter;
    double scaleWidth = 0, scaleHeight = 0;  // printable area, twips
    bool printed = false;                    // rendered without error
    std::string error;                       // why not, when not

    // Pages' Text() joined by a form feed.
    std::string Text() const;
};

}  // namespace zor::printer
