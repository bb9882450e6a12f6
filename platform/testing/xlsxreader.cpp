/*
 * Reads an .xlsx workbook back into an Xlsx for tests, in two stages. ReadZip loads the whole
 * file, finds the zip end-of-central-directory record, walks the central directory and returns
 * each entry's bytes by name. Stored entries are copied and deflated ones are inflated with zlib.
 * ReadXlsx then parses three of those entries with QXmlStreamReader in a fixed order: the shared
 * strings first, because sheet cells of type "s" hold only an index into that list, then the first
 * worksheet's cells and selection, then the styles, whose cellXfs entries fill the per-style
 * vectors that the accessors index by a cell's style number.
 */
#include "platform/testing/xlsxreader.h"

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cstdint>

namespace zor::testing {

namespace {

// ---- a small reader of the zip container, enough for an .xlsx

uint32_t U32(const std::string &b, size_t at) {
    // Little-endian read, the byte order of every zip header field. Each byte is cast to uint8_t
    // first so that a char above 127 is not sign-extended before the shift.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string &b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

std::map<std::string, std::string> ReadZip(const std::string &path) {
    std::map<std::string, std::string> files;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return files;
    const QByteArray raw = file.readAll();
    const std::string b(raw.constData(), size_t(raw.size()));
    if (b.size() < 22) return files;
    // The end record is at least 22 bytes and may be followed by a comment. The search therefore
    // starts where a comment-free record would begin (978 for a 1000-byte file) and steps back one
    // byte at a time until the signature matches.
    size_t end = b.size() - 22;
    while (end > 0 && U32(b, end) != 0x06054b50) --end;
    // The loop also stops at offset 0 without a match, so the signature is checked again here; a
    // file without the record yields an empty map and so an Xlsx with no cells.
    if (U32(b, end) != 0x06054b50) return files;
    // Offset 16 of the end record holds where the central directory starts.
    size_t at = U32(b, end + 16);
    // Offset 10 holds how many entries the directory lists; a header without its signature ends
    // the walk early.
    for (int n = U16(b, end + 10); n > 0; --n) {
        if (U32(b, at) != 0x02014b50) break;
        // Central header fields: method at 10, compressed and uncompressed sizes at 20 and 24, the
        // name, extra and comment lengths at 28 to 32, the local header's offset at 42, and the
        // name from 46.
        const int method = U16(b, at + 10);
        const uint32_t compressed = U32(b, at + 20), size = U32(b, at + 24);
        const uint16_t nameLen = U16(b, at + 28), extraLen = U16(b, at + 30),
                       commentLen = U16(b, at + 32);
        const uint32_t local = U32(b, at + 42);
        const std::string name = b.substr(at + 46, nameLen);
        at += 46 + nameLen + extraLen + commentLen;
        // The data offset needs the local header, whose fixed part is 30 bytes and whose own name
        // and extra lengths (at 26 and 28) can differ from the central copies.
        const size_t data = local + 30 + U16(b, local + 26) + U16(b, local + 28);
        // Sized to the uncompressed length up front, so inflate writes straight into the string
        // and the result has exactly that length.
        std::string out(size, '\0');
        if (method == 0) {
            out = b.substr(data, size);
        } else {
            z_stream z{};
            // -MAX_WBITS asks zlib for raw deflate data without a zlib header, the form zip
            // entries use; with Z_FINISH a single inflate call decodes the whole entry.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(b.data() + data));
            z.avail_in = compressed;
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
        }
        files[name] = out;
    }
    return files;
}

}  // namespace

Xlsx ReadXlsx(const std::string &path) {
    Xlsx x;
    auto files = ReadZip(path);
    std::vector<std::string> strings;
    {
        // Each t element's text is appended in document order, so its position is the number a
        // shared cell stores in v. A missing part reads as an empty string through operator[] and
        // gives an empty list.
        QXmlStreamReader r(QByteArray::fromStdString(files["xl/sharedStrings.xml"]));
        while (r.readNextStartElement() || !r.atEnd()) {
            if (r.isStartElement() && r.name() == u"t") strings.push_back(r.readElementText().toStdString());
            else if (!r.isStartElement()) r.readNext();
        }
    }
    {
        // ref and shared carry over from the latest c element, so the v and f nested in it land on
        // that cell.
        QXmlStreamReader r(QByteArray::fromStdString(files["xl/worksheets/sheet1.xml"]));
        std::string ref;
        bool shared = false;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement()) continue;
            if (r.name() == u"c") {
                ref = r.attributes().value("r").toString().toStdString();
                shared = r.attributes().value("t") == u"s";
                // This creates the map entry even for a cell without a value. An absent s reads as
                // 0, since toInt returns 0 on failure.
                x.cells[ref].style = r.attributes().value("s").toInt();
            } else if (r.name() == u"v") {
                const std::string v = r.readElementText().toStdString();
                // For a shared cell the text "2" picks strings[2]; an index past the list makes
                // at() throw std::out_of_range.
                x.cells[ref].value = shared ? strings.at(std::stoul(v)) : v;
            } else if (r.name() == u"f") {
                x.cells[ref].formula = r.readElementText().toStdString();
            } else if (r.name() == u"selection") {
                x.selection = r.attributes().value("sqref").toString().toStdString();
            }
        }
    }
    {
        QXmlStreamReader r(QByteArray::fromStdString(files["xl/styles.xml"]));
        std::vector<bool> fontBold;
        std::map<int, std::string> numFmts;
        bool inFonts = false, inXfs = false;
        while (!r.atEnd()) {
            r.readNext();
            // End tags are handled before the start-element filter below, which skips them;
            // without this the flags would stay set past their section.
            if (r.isEndElement() && r.name() == u"fonts") inFonts = false;
            if (r.isEndElement() && r.name() == u"cellXfs") inXfs = false;
            if (!r.isStartElement()) continue;
            // Each font gets one flag, and a nested b marks the last one bold; an xf's fontId is a
            // position in this list.
            if (r.name() == u"fonts") inFonts = true;
            else if (r.name() == u"cellXfs") inXfs = true;
            else if (inFonts && r.name() == u"font") fontBold.push_back(false);
            else if (inFonts && r.name() == u"b") fontBold.back() = true;
            else if (r.name() == u"numFmt")
                numFmts[r.attributes().value("numFmtId").toInt()] =
                    r.attributes().value("formatCode").toString().toStdString();
            else if (inXfs && r.name() == u"xf") {
                x.boldByStyle.push_back(fontBold.at(r.attributes().value("fontId").toInt()));
                // An empty alignment is pushed for every xf so the three vectors stay in step; a
                // nested alignment then overwrites it.
                x.alignByStyle.emplace_back();
                // numFmtId 0, or any id without a numFmt element, gives an empty format through
                // operator[].
                x.numFmtByStyle.push_back(numFmts[r.attributes().value("numFmtId").toInt()]);
            } else if (inXfs && r.name() == u"alignment") {
                x.alignByStyle.back() = r.attributes().value("horizontal").toString().toStdString();
            }
        }
    }
    return x;
}


std::string Xlsx::Value(const std::string &ref) const {
    auto it = cells.find(ref);
    return it == cells.end() ? std::string() : it->second.value;
}

bool Xlsx::Bold(const std::string &ref) const {
    auto it = cells.find(ref);
    // A negative style becomes a huge size_t and fails the bound check, so it reads as not bold.
    return it != cells.end() && size_t(it->second.style) < boldByStyle.size() &&
           boldByStyle[size_t(it->second.style)];
}

std::string Xlsx::Alignment(const std::string &ref) const {
    auto it = cells.find(ref);
    // An absent cell, or a style outside the vector, gives "", as in Bold.
    if (it == cells.end() || size_t(it->second.style) >= alignByStyle.size()) return {};
    return alignByStyle[size_t(it->second.style)];
}

std::string Xlsx::NumberFormat(const std::string &ref) const {
    auto it = cells.find(ref);
    if (it == cells.end() || size_t(it->second.style) >= numFmtByStyle.size()) return {};
    return numFmtByStyle[size_t(it->second.style)];
}

}  // namespace zor::testing
