#pragma once
// The Printer object: one per process, reached through Printer().
//
// Positions are twips (1440 to the inch) from the top-left corner of the
// printable area; ScaleWidth/ScaleHeight are that area's size for the
// paper, orientation and printer in use. The scale is fixed.
//
// A document starts with its first output (Print, Line or PaintPicture) and
// is recorded page by page; EndDoc renders it to the chosen printer or PDF
// file, KillDoc throws it away. Paper, orientation, copies and destination
// are taken when a document starts and hold for the whole document.
//
// Print(text, end) draws text with its cell's top-left corner at
// (CurrentX, CurrentY), then moves the position:
//   PrintEnd::NewLine    CurrentX = 0, CurrentY += TextHeight   (Print "x")
//   PrintEnd::Semicolon  CurrentX += TextWidth(text)            (Print "x";)
//   PrintEnd::Comma      CurrentX = start of the next print zone (Print "x",)
// Print zones are 14 average character widths wide. Print() alone moves to
// the next line. A text holding line breaks ("\n" or "\r\n") prints as
// several lines, each but the last ending as NewLine.
//
// TextWidth/TextHeight measure with the very font used to draw (the
// installed family that stands in for the name set, at 1440 dpi, without
// hinting), so a measured position is where the text lands on paper.
// Font names that are not installed are replaced by a metric-compatible
// font where there is one: "Courier New" prints in Liberation Mono.
//
// The font, paper and orientation stay as set from one document to the
// next; the position and page number start afresh with every document.
// NewPage before anything has been drawn only moves the position to the
// top-left corner: the page asked for is the first one, so a job never
// starts with an empty sheet, whichever report asks.
//
// Failures: only rendering can fail (no printer, a file that cannot be
// written). EndDoc then returns false and LastError() says why; the pages
// are still kept as the last document. On a headless display (tests) jobs
// for a printer are never sent; PDF files are written as usual.
//
// For tests (nothing here is shown to a user):
//   SetPrintDialogHook  answers the print dialog instead of showing it; when
//                       unset, the run time's Hooks().printDialog (the test
//                       robot) answers it
//   SetRenderHook       takes finished documents instead of a printer
//   LastDocument / FinishedDocuments   the pages of finished documents, with
//                       their text runs (Page::Text, Page::Find)

#include "platform/printer/pagemodel.h"

#include <functional>
#include <string>
#include <vector>

class QImage;
class QWidget;

namespace zor::printer {

enum class PrintEnd { NewLine, Semicolon, Comma };

class PrinterObject {
public:
    PrinterObject();
    ~PrinterObject();
    PrinterObject(const PrinterObject &) = delete;
    PrinterObject &operator=(const PrinterObject &) = delete;

    // --- page set-up
    int PaperSize() const { return paperSize_; }
    bool SetPaperSize(int paperSize);  // false for a size not offered
    int Orientation() const { return settings_.orientation; }
    bool SetOrientation(int orientation);  // kPortrait or kLandscape
    int Copies() const { return settings_.copies; }
    bool SetCopies(int copies);  // 1 to 999
    double ScaleWidth() const;
    double ScaleHeight() const;
    int Page() const { return page_; }  // 1 on the first page, +1 per NewPage

    // Destination; a change applies from the next document on.
    const PrintSettings &Settings() const { return settings_; }
    void SetSettings(const PrintSettings &settings);
    // The printer's name as the user knows it ("PDF file" for a file).
    std::string DeviceName() const;

    // --- position
    double CurrentX() const { return x_; }
    double CurrentY() const { return y_; }
    void SetCurrentX(double x) { x_ = x; }
    void SetCurrentY(double y) { y_ = y; }

    // --- font
    std::string FontName() const { return font_.name; }
    void SetFontName(const std::string &name);
    double FontSize() const { return font_.size; }
    bool SetFontSize(double points);  // above 0 and at most 2048
    bool FontBold() const { return font_.bold; }
    void SetFontBold(bool on) { font_.bold = on; }
    bool FontItalic() const { return font_.italic; }
    void SetFontItalic(bool on) { font_.italic = on; }
    bool FontUnderline() const { return font_.underline; }
    void SetFontUnderline(bool on) { font_.underline = on; }
    // The font as it is used now, its installed family filled in.
    Font CurrentFont() const;

    // --- measuring, in the current font
    double TextWidth(const std::string &text) const;   // widest line
    double TextHeight(const std::string &text) const;  // line height x lines

    // --- drawing
    void Print(const std::string &text = std::string(), PrintEnd end = PrintEnd::NewLine);
    // A straight line; the position moves to its end.
    void Line(double x1, double y1, double x2, double y2);
    // An image stretched into the rectangle; false (and nothing drawn) for
    // an empty image or a file that cannot be read as one.
    bool PaintPicture(const QImage &image, double x, double y, double width, double height);
    bool PaintPicture(const std::string &file, double x, double y, double width, double height);

    // --- document
    bool Printing() const { return started_; }  // a document is under way
    void NewPage();
    bool EndDoc();
    void KillDoc();
    const std::string &LastError() const { return lastError_; }

    // Pages of the document under way (for tests).
    const std::vector<zor::printer::Page> &PagesSoFar() const { return pages_; }

private:
    void StartIfNeeded();
    zor::printer::Page &CurrentPage();
    void ResetPosition();

    PrintSettings settings_;
    int paperSize_ = kPaperLetter;
    Font font_;
    double x_ = 0, y_ = 0;
    int page_ = 1;
    bool started_ = false;
    std::vector<zor::printer::Page> pages_;
    // Taken when the document starts.
    PrintSettings docSettings_;
    int docPaperSize_ = kPaperLetter;
    double docWidth_ = 0, docHeight_ = 0;
    std::string lastError_;
};

// The process's printer.
PrinterObject &Printer();

// Printable area in twips for a destination, paper and orientation.
struct PageGeometry {
    double width = 0, height = 0;
};
PageGeometry GeometryFor(const PrintSettings &settings, int paperSize);

// Font helpers shared with the screen controls that measure printed text.
std::string ResolveFontFamily(const std::string &name);

// --- finished documents
// The last document that ended with EndDoc, printed or not; nullptr before
// the first.
const Document *LastDocument();
// Documents ended since the last ClearFinishedDocuments (at most the last
// 50), oldest first. Only the newest keeps its pictures' pixels; the others
// keep their pictures' place, size and source.
const std::vector<Document> &FinishedDocuments();
void ClearFinishedDocuments();

// --- print dialog
// What the program asks of the print dialog, and what the user chose.
struct DialogRequest {
    std::string title;      // "" = the default caption
    QWidget *owner = nullptr; // window the dialog belongs to
    long flags = 0;         // the dialog's Flags (see commondialog.h)
    PrintSettings settings; // in: the current choice; out: the user's choice
};
// Returns true for OK (with request.settings filled in), false for Cancel.
using PrintDialogHook = std::function<bool(DialogRequest &request)>;
// Install (or with an empty function remove) the print dialog's stand-in.
void SetPrintDialogHook(PrintDialogHook hook);
// Asks, in this order: the hook above; the run time's Hooks().printDialog
// (the test robot; it answers printer, copies and PDF file, the orientation
// stays); the real dialog. Without either hook on a headless display there
// is nobody to answer, so the dialog counts as cancelled.
bool RunPrintDialog(DialogRequest &request);

// --- rendering
// Takes a finished document instead of the printer; returns false with a
// reason in *error to act as a failing printer.
using RenderHook = std::function<bool(const Document &document, std::string *error)>;
void SetRenderHook(RenderHook hook);
// Renders a document to its settings' printer or PDF file. The hook, when
// set, is asked instead.
bool Render(const Document &document, std::string *error);

}  // namespace zor::printer
