/*
 * Records what a report draws into pages measured in twips and turns finished jobs into printed or
 * PDF output. PrinterObject keeps the pen position, the font and the settings. The first drawing
 * call starts a job and snapshots the settings, paper and printable area. EndDoc moves the pages
 * into a Document, renders it and appends it to a bounded history that tests read. Rendering and
 * the print dialog each go first to an installed hook and only then to Qt's printer classes.
 */
#include "platform/printer/printer.h"

#include "platform/forms/hooks.h"
#include "platform/runtime/runtime.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <QApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace zor::printer {

namespace {

// A PDF page has no hardware margin; give it the margin a desktop printer has
// so that a report looks the same on paper and in the file.
constexpr double kPdfMarginPoints = 18.0;  // a quarter inch

// A fresh PrinterObject and an empty font name both fall back to this font and size.
constexpr const char *kDefaultFontName = "Courier New";
constexpr double kDefaultFontSize = 10.0;
constexpr double kLinePenWidth = 10.0;  // twips: a thin but clearly visible rule
// A print that ends with a comma moves on to the next multiple of this many average character
// widths.
constexpr int kPrintZoneColumns = 14;
constexpr size_t kHistoryLimit = 50;

// The cast to unsigned char keeps bytes above 127 valid input to tolower.
std::string Lower(std::string s) {
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Any paper number other than Legal or A4 is treated as Letter.
QPageSize::PageSizeId PageSizeId(int paperSize) {
    switch (paperSize) {
    case kPaperLegal: return QPageSize::Legal;
    case kPaperA4: return QPageSize::A4;
    default: return QPageSize::Letter;
    }
}

// Fonts are sized in pixels of one twip, so a font measures the same on
// every device and the painter only has to scale twips to device dots.
QFont ToQFont(const Font &font) {
    QFont f(rt::ToQt(font.family));
    // Example: 10 points gives 200 pixels, one per twip. Sizes that round below one pixel are
    // raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(font.size * kTwipsPerPoint))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Unhinted outlines keep the widths measured for layout equal to the widths drawn on any
    // device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferQuality));
    return f;
}

// Always returns at least one line, even for empty text. A CR, an LF or a CR LF pair each end one
// line, so a trailing break adds an empty last line.
std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

struct Metrics {
    double lineHeight = 0;
    double ascent = 0;
    double zone = 0;
};

// zone is the width of one print zone in twips, used by Print for comma ends.
Metrics MetricsOf(const Font &font) {
    QFontMetricsF m(ToQFont(font));
    return {m.lineSpacing(), m.ascent(), kPrintZoneColumns * m.averageCharWidth()};
}

double WidthOf(const Font &font, const std::string &line) {
    return QFontMetricsF(ToQFont(font)).horizontalAdvance(rt::ToQt(line));
}

// Without a default printer the first installed one is used; an empty name means there is none.
std::string DefaultPrinterName() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) return rt::FromQt(info.printerName());
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    return all.isEmpty() ? std::string() : rt::FromQt(all.first().printerName());
}

std::string PrinterNameFor(const PrintSettings &settings) {
    return settings.printerName.empty() ? DefaultPrinterName() : settings.printerName;
}

// Example: Letter is 612 by 792 points. Less 18 on each side that is 576 by 756, or 11520 by 15120
// twips. Landscape swaps the sides before the margins come off.
PageGeometry PdfGeometry(int paperSize, int orientation) {
    QSizeF size = QPageSize(PageSizeId(paperSize)).size(QPageSize::Point);
    if (orientation == kLandscape) size.transpose();
    return {(size.width() - 2 * kPdfMarginPoints) * kTwipsPerPoint,
            (size.height() - 2 * kPdfMarginPoints) * kTwipsPerPoint};
}

void SetUpPrinter(QPrinter &printer, const PrintSettings &settings, int paperSize) {
    printer.setPageSize(QPageSize(PageSizeId(paperSize)));
    printer.setPageOrientation(settings.orientation == kLandscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
}

// The offscreen and minimal platforms have no display, so the dialog and real printing both refuse
// to run there.
bool Headless() {
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

struct Hooks {
    PrintDialogHook dialog;
    RenderHook render;
};
Hooks &TheHooks() {
    static Hooks hooks;
    return hooks;
}

// Finished documents, oldest first; the newest is the last document.
std::vector<Document> &Finished() {
    static std::vector<Document> finished;
    return finished;
}

}  // namespace

// ------------------------------------------------------------ page model

std::string Page::Text() const {
    // Runs that are empty or hold only blanks are left out before sorting, and stable_sort keeps
    // print order among runs at the same spot.
    std::vector<const TextRun *> runs;
    for (const TextRun &run : texts)
        if (run.text.find_first_not_of(' ') != std::string::npos) runs.push_back(&run);
    std::stable_sort(runs.begin(), runs.end(), [](const TextRun *a, const TextRun *b) {
        return std::tie(a->y, a->x) < std::tie(b->y, b->x);
    });
    std::string out;
    bool first = true;
    double lineY = 0, lineEnd = 0;
    for (const TextRun *run : runs) {
        // Runs whose tops lie within half a line of each other read as one
        // line; a run that starts where the one before ended continues it.
        if (first || run->y - lineY > run->height / 2) {
            if (!first) out += '\n';
            // lineY stays at the line's first run. Example with height 200: runs at y 0 and 90
            // share a line, but a run at 150 starts a new one because 150 exceeds half the height.
            lineY = run->y;
        } else if (run->x > lineEnd + 1) {
            // A gap of more than one twip after the previous run gets one blank. After a run from
            // 0 to 600, a run at 600 joins with no blank and a run at 700 gets one.
            out += ' ';
        }
        out += run->text;
        lineEnd = run->x + run->width;
        first = false;
    }
    // A page with no printable runs gives an empty string, without a newline.
    if (!first) out += '\n';
    return out;
}

// Case-sensitive substring match; an empty part matches every run.
std::vector<const TextRun *> Page::Find(const std::string &part) const {
    std::vector<const TextRun *> found;
    for (const TextRun &run : texts)
        if (run.text.find(part) != std::string::npos) found.push_back(&run);
    return found;
}

std::string Document::Text() const {
    std::string out;
    for (size_t i = 0; i < pages.size(); ++i) {
        // The form feed goes between pages only, never after the last.
        if (i) out += '\f';
        out += pages[i].Text();
    }
    return out;
}

// ------------------------------------------------------------ fonts

std::string ResolveFontFamily(const std::string &name) {
    // Keyed by the lower-cased name, so differently cased spellings share one lookup, and the
    // result stays for the life of the process.
    static std::map<std::string, std::string> cache;
    const std::string key = Lower(name);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    const QStringList installed = QFontDatabase::families();
    auto installedName = [&](const std::string &family) -> std::string {
        for (const QString &f : installed)
            if (f.compare(rt::ToQt(family), Qt::CaseInsensitive) == 0) return rt::FromQt(f);
        return std::string();
    };
    // Metric-compatible stand-ins first, so positions counted in character
    // widths come out as the reports were laid out.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> standIns = {
        {"courier new", {"Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono"}},
        {"courier", {"Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono"}},
        {"arial", {"Liberation Sans", "DejaVu Sans"}},
        {"helvetica", {"Liberation Sans", "DejaVu Sans"}},
        {"ms sans serif", {"Liberation Sans", "DejaVu Sans"}},
        {"times new roman", {"Liberation Serif", "DejaVu Serif"}},
        {"times", {"Liberation Serif", "DejaVu Serif"}},
    };
    std::string family = installedName(name);
    if (family.empty()) {
        // Substitutes are tried in the listed order, and only when the requested family is not
        // installed under any casing.
        for (const auto &[alias, candidates] : standIns) {
            if (alias != key) continue;
            for (const std::string &candidate : candidates) {
                family = installedName(candidate);
                if (!family.empty()) break;
            }
        }
    }
    // Last resorts: the family Qt itself picks for the name, then the system's fixed-pitch font.
    if (family.empty()) family = rt::FromQt(QFontInfo(QFont(rt::ToQt(name))).family());
    if (family.empty()) family = rt::FromQt(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    cache[key] = family;
    return family;
}

// ------------------------------------------------------------ geometry

PageGeometry GeometryFor(const PrintSettings &settings, int paperSize) {
    using Key = std::tuple<std::string, bool, int, int>;
    static std::map<Key, PageGeometry> cache;
    const bool toFile = !settings.outputFile.empty();
    const std::string name = toFile ? std::string() : PrinterNameFor(settings);
    // Only real printers are cached. A PDF target, or no printer at all, is computed each time
    // from the paper alone.
    if (toFile || name.empty()) return PdfGeometry(paperSize, settings.orientation);

    Key key{name, toFile, paperSize, settings.orientation};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    PageGeometry geometry = PdfGeometry(paperSize, settings.orientation);
    QPrinter printer(QPrinter::HighResolution);
    if (!QPrinterInfo::printerInfo(rt::ToQt(name)).isNull()) printer.setPrinterName(rt::ToQt(name));
    // The name is compared back because an unknown printer leaves the QPrinter set to some other
    // device, whose area must not be used; the PDF area then stays.
    if (printer.isValid() && printer.printerName() == rt::ToQt(name)) {
        SetUpPrinter(printer, settings, paperSize);
        // The paint rectangle in points leaves out the printer's margins; multiplied by 20 it
        // gives twips.
        QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
        if (area.width() > 0 && area.height() > 0)
            geometry = {area.width() * kTwipsPerPoint, area.height() * kTwipsPerPoint};
    }
    cache[key] = geometry;
    return geometry;
}

// ------------------------------------------------------------ printer

PrinterObject::PrinterObject() {
    font_.name = kDefaultFontName;
    font_.size = kDefaultFontSize;
}

PrinterObject::~PrinterObject() = default;

// An unknown size is refused, the current one is kept, and the caller learns of it from the false
// result.
bool PrinterObject::SetPaperSize(int paperSize) {
    if (paperSize != kPaperLetter && paperSize != kPaperLegal && paperSize != kPaperA4)
        return false;
    paperSize_ = paperSize;
    return true;
}

bool PrinterObject::SetOrientation(int orientation) {
    if (orientation != kPortrait && orientation != kLandscape) return false;
    settings_.orientation = orientation;
    return true;
}

bool PrinterObject::SetCopies(int copies) {
    if (copies < 1 || copies > 999) return false;
    settings_.copies = copies;
    return true;
}

double PrinterObject::ScaleWidth() const {
    // While a job runs, the area captured at its start is returned, so a settings change in the
    // middle of a report cannot move what is already laid out.
    return started_ ? docWidth_ : GeometryFor(settings_, paperSize_).width;
}

double PrinterObject::ScaleHeight() const {
    return started_ ? docHeight_ : GeometryFor(settings_, paperSize_).height;
}

void PrinterObject::SetSettings(const PrintSettings &settings) {
    settings_ = settings;
    // Unlike the setters, this does not refuse bad values. Any orientation other than landscape
    // becomes portrait, and copies are clamped, so 0 becomes 1.
    if (settings_.orientation != kLandscape) settings_.orientation = kPortrait;
    settings_.copies = std::clamp(settings_.copies, 1, 999);
}

std::string PrinterObject::DeviceName() const {
    if (!settings_.outputFile.empty()) return "PDF file";
    return PrinterNameFor(settings_);
}

void PrinterObject::SetFontName(const std::string &name) {
    font_.name = name.empty() ? std::string(kDefaultFontName) : name;
}

bool PrinterObject::SetFontSize(double points) {
    // The negated test also refuses NaN, which fails every comparison.
    if (!(points > 0) || points > 2048) return false;
    font_.size = points;
    return true;
}

Font PrinterObject::CurrentFont() const {
    Font font = font_;
    font.family = ResolveFontFamily(font.name);
    return font;
}

double PrinterObject::TextWidth(const std::string &text) const {
    const Font font = CurrentFont();
    double widest = 0;
    // Text over several lines measures as its widest line.
    for (const std::string &line : SplitLines(text)) widest = std::max(widest, WidthOf(font, line));
    return widest;
}

double PrinterObject::TextHeight(const std::string &text) const {
    // Each line counts one line spacing, including the empty line after a trailing break: a LF b
    // and a LF both count two.
    return MetricsOf(CurrentFont()).lineHeight * double(SplitLines(text).size());
}

void PrinterObject::StartIfNeeded() {
    if (started_) return;
    started_ = true;
    // Settings, paper and area are copied, so setter calls during the job only affect the next
    // job.
    docSettings_ = settings_;
    docPaperSize_ = paperSize_;
    const PageGeometry geometry = GeometryFor(docSettings_, docPaperSize_);
    docWidth_ = geometry.width;
    docHeight_ = geometry.height;
    pages_.assign(1, zor::printer::Page{});
    pages_.back().number = page_ = 1;
}

zor::printer::Page &PrinterObject::CurrentPage() {
    // Every drawing call comes through here, so only actual drawing starts a job.
    StartIfNeeded();
    return pages_.back();
}

void PrinterObject::ResetPosition() {
    x_ = y_ = 0;
    page_ = 1;
}

void PrinterObject::Print(const std::string &text, PrintEnd end) {
    zor::printer::Page &page = CurrentPage();
    const Font font = CurrentFont();
    const Metrics metrics = MetricsOf(font);
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const double width = WidthOf(font, line);
        // An empty line records no run but still moves the position.
        if (!line.empty()) page.texts.push_back({x_, y_, line, font, width, metrics.lineHeight});
        const bool last = i + 1 == lines.size();
        // Every line but the last breaks; the last one follows the chosen end.
        if (!last || end == PrintEnd::NewLine) {
            x_ = 0;
            y_ += metrics.lineHeight;
        } else if (end == PrintEnd::Semicolon) {
            x_ += width;
        } else if (metrics.zone > 0) {
            // Comma end. With a zone of 1680 twips, text ending at 500 moves x to 1680, and text
            // ending exactly at 1680 moves it to 3360.
            x_ = (std::floor((x_ + width) / metrics.zone) + 1) * metrics.zone;
        }
    }
}

void PrinterObject::Line(double x1, double y1, double x2, double y2) {
    CurrentPage().lines.push_back({x1, y1, x2, y2});
    // The position moves to the line's end point, where a following Print starts.
    x_ = x2;
    y_ = y2;
}

bool PrinterObject::PaintPicture(const QImage &image, double x, double y, double width,
                                 double height) {
    // The null check comes before CurrentPage, so a refused picture does not start a job.
    if (image.isNull()) {
        lastError_ = "Invalid picture";
        return false;
    }
    CurrentPage().pictures.push_back(
        {x, y, width, height, image, image.width(), image.height(), std::string()});
    return true;
}

bool PrinterObject::PaintPicture(const std::string &file, double x, double y, double width,
                                 double height) {
    // The path is read in the local 8-bit encoding; a missing or unreadable file gives a null
    // image.
    QImage image(QString::fromLocal8Bit(file.c_str()));
    if (image.isNull()) {
        lastError_ = "Invalid picture: " + file;
        return false;
    }
    CurrentPage().pictures.push_back(
        {x, y, width, height, image, image.width(), image.height(), file});
    return true;
}

void PrinterObject::NewPage() {
    // Nothing drawn yet: no empty first sheet; the page asked for is the
    // first one, its position at the top-left corner.
    if (!started_) {
        x_ = y_ = 0;
        return;
    }
    pages_.push_back(zor::printer::Page{});
    // page_ counts up from the 1 set when the job started.
    pages_.back().number = ++page_;
    x_ = y_ = 0;
}

bool PrinterObject::EndDoc() {
    // Ending a job with nothing drawn adds no document and counts as success.
    if (!started_) {
        ResetPosition();
        return true;
    }
    Document document;
    document.pages = std::move(pages_);
    document.settings = docSettings_;
    document.paperSize = docPaperSize_;
    document.scaleWidth = docWidth_;
    document.scaleHeight = docHeight_;
    // The job state is reset before rendering, so the printer is ready for a new job whether or
    // not rendering succeeds.
    pages_.clear();
    started_ = false;
    ResetPosition();

    std::string error;
    document.printed = Render(document, &error);
    document.error = document.printed ? std::string() : error;
    // On success lastError_ is cleared, so it always reflects this job.
    lastError_ = document.error;

    std::vector<Document> &finished = Finished();
    // Only the newest document keeps its pictures' pixels: a long session
    // of trend prints must not pile up images.
    if (!finished.empty())
        for (zor::printer::Page &old : finished.back().pages)
            for (PictureItem &picture : old.pictures) picture.image = QImage();
    finished.push_back(std::move(document));
    // Going over the limit drops the oldest document. Growing or trimming the vector moves its
    // elements, so pointers from LastDocument do not survive the next EndDoc.
    if (finished.size() > kHistoryLimit) finished.erase(finished.begin());
    return finished.back().printed;
}

void PrinterObject::KillDoc() {
    // The recorded pages are discarded: no document is added and nothing is rendered.
    pages_.clear();
    started_ = false;
    ResetPosition();
}

PrinterObject &Printer() {
    static PrinterObject printer;
    return printer;
}

// ------------------------------------------------------------ finished documents

const Document *LastDocument() {
    const std::vector<Document> &finished = Finished();
    // Null before any document has finished and after ClearFinishedDocuments.
    return finished.empty() ? nullptr : &finished.back();
}

const std::vector<Document> &FinishedDocuments() { return Finished(); }

void ClearFinishedDocuments() { Finished().clear(); }

// ------------------------------------------------------------ print dialog

void SetPrintDialogHook(PrintDialogHook hook) { TheHooks().dialog = std::move(hook); }

bool RunPrintDialog(DialogRequest &request) {
    // An installed dialog hook comes first, then the run time's hook, then the real dialog.
    if (TheHooks().dialog) return TheHooks().dialog(request);
    if (zor::Hooks().printDialog) {
        // The run time's stand-in (the test robot) knows printer, copies and file.
        zor::PrintDialogRequest asked;
        asked.PrinterName = request.settings.printerName;
        asked.Copies = request.settings.copies;
        asked.Flags = request.flags;
        asked.PrintToFile = !request.settings.outputFile.empty();
        asked.FileName = request.settings.outputFile;
        if (!zor::Hooks().printDialog(asked)) return false;
        // Choosing a file clears the printer name, and the reverse, so the settings name one
        // destination. Orientation is not part of this exchange and keeps its value.
        request.settings.printerName = asked.PrintToFile ? std::string() : asked.PrinterName;
        request.settings.outputFile = asked.PrintToFile ? asked.FileName : std::string();
        request.settings.copies = std::clamp(asked.Copies, 1, 999);
        return true;
    }
    if (Headless()) {
        std::fprintf(stderr, "print dialog on a headless display: taken as cancelled\n");
        return false;
    }

    QPrinter printer(QPrinter::HighResolution);
    const PrintSettings &in = request.settings;
    if (!in.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(in.outputFile.c_str()));
    } else if (std::string name = PrinterNameFor(in); !name.empty()) {
        printer.setPrinterName(rt::ToQt(name));
    }
    printer.setCopyCount(in.copies);
    printer.setPageOrientation(in.orientation == kLandscape ? QPageLayout::Landscape
                                                            : QPageLayout::Portrait);

    // Without an owner, the active window becomes the dialog's parent.
    QPrintDialog dialog(&printer, request.owner ? request.owner : QApplication::activeWindow());
    if (!request.title.empty()) dialog.setWindowTitle(rt::ToQt(request.title));
    // Reports print whole: there is no selection or page range to offer.
    // The flag that hides the print-to-file box is not applied: that box
    // wrote printer-language files, while the file choice here is the PDF
    // writer, which stands where a PDF printer would and is often the only
    // way to keep a report on this desktop.
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options.setFlag(QAbstractPrintDialog::PrintSelection, false);
    options.setFlag(QAbstractPrintDialog::PrintPageRange, false);
    options.setFlag(QAbstractPrintDialog::PrintCurrentPage, false);
    options.setFlag(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOptions(options);
    // A cancelled dialog leaves request.settings unchanged.
    if (dialog.exec() != QDialog::Accepted) return false;

    PrintSettings out;
    // PDF output with a file name means the user chose a file; otherwise the chosen printer's name
    // is kept.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        out.outputFile = printer.outputFileName().toLocal8Bit().toStdString();
    } else {
        out.printerName = rt::FromQt(printer.printerName());
    }
    out.copies = std::max(1, printer.copyCount());
    out.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape
                                                                                   : kPortrait;
    request.settings = out;
    return true;
}

// ------------------------------------------------------------ rendering

void SetRenderHook(RenderHook hook) { TheHooks().render = std::move(hook); }

namespace {

// Pictures are drawn first, then lines, then text, so the text stays on top.
void DrawPage(QPainter &painter, const zor::printer::Page &page, double scale) {
    painter.save();
    // All coordinates are in twips, and one scale maps them to device dots. Fonts are sized in
    // one-twip pixels, so they scale along with everything else.
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PictureItem &picture : page.pictures)
        painter.drawImage(QRectF(picture.x, picture.y, picture.width, picture.height),
                          picture.image);
    QPen pen(Qt::black, kLinePenWidth, Qt::SolidLine, Qt::SquareCap);
    painter.setPen(pen);
    for (const LineItem &line : page.lines)
        painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
    for (const TextRun &run : page.texts) {
        const QFont font = ToQFont(run.font);
        painter.setFont(font);
        // Runs are stored by the top of their cell, while drawText expects a baseline, hence the
        // added ascent.
        painter.drawText(QPointF(run.x, run.y + QFontMetricsF(font).ascent()), rt::ToQt(run.text));
    }
    painter.restore();
}

}  // namespace

bool Render(const Document &document, std::string *error) {
    std::string ignored;
    // A null error pointer is replaced by a local string, so the writes below need no checks.
    if (!error) error = &ignored;
    // An installed render hook replaces all of the rendering below.
    if (TheHooks().render) return TheHooks().render(document, error);

    QPrinter printer(QPrinter::HighResolution);
    const PrintSettings &settings = document.settings;
    const bool toFile = !settings.outputFile.empty();
    if (toFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(settings.outputFile.c_str()));
    } else {
        // Headless runs are tests: they never reach a real printer.
        if (Headless()) {
            *error = "No printer is available without a display.";
            return false;
        }
        const std::string name = PrinterNameFor(settings);
        if (name.empty()) {
            *error = "No printer is available.";
            return false;
        }
        if (QPrinterInfo::printerInfo(rt::ToQt(name)).isNull()) {
            *error = "The printer " + name + " is not available.";
            return false;
        }
        printer.setPrinterName(rt::ToQt(name));
        if (!printer.isValid()) {
            *error = "The printer " + name + " is not available.";
            return false;
        }
        printer.setCopyCount(settings.copies);
    }
    // Asking for 1440 dots per inch makes one twip one dot where the device accepts it. The scale
    // below uses the resolution actually granted, so a 600 dpi device gives 600 / 1440.
    printer.setResolution(int(kTwipsPerInch));
    printer.setCreator("Zorvane");
    printer.setDocName("Zorvane");
    SetUpPrinter(printer, settings, document.paperSize);
    // Only PDF output gets the fixed margins, which match the area PdfGeometry gave when the job
    // started.
    if (toFile)
        printer.setPageMargins(QMarginsF(kPdfMarginPoints, kPdfMarginPoints, kPdfMarginPoints,
                                         kPdfMarginPoints),
                               QPageLayout::Point);

    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = toFile ? "Cannot write the file " + settings.outputFile + "."
                        : "The printer " + PrinterNameFor(settings) + " cannot print.";
        return false;
    }
    // A file that could not be written whole is not left behind half done.
    auto stopped = [&] {
        *error = "The printer stopped while printing.";
        if (toFile) QFile::remove(QString::fromLocal8Bit(settings.outputFile.c_str()));
        return false;
    };
    const double scale = printer.resolution() / kTwipsPerInch;
    for (size_t i = 0; i < document.pages.size(); ++i) {
        // Every page but the first starts with newPage; if that fails, the painter is ended and
        // the job is reported as stopped.
        if (i && !printer.newPage()) {
            painter.end();
            return stopped();
        }
        DrawPage(painter, document.pages[i], scale);
    }
    // A failing end is also treated as a stop.
    if (!painter.end()) return stopped();
    return true;
}

}  // namespace zor::printer
