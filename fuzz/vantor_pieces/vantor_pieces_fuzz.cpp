// The piece routines on arbitrary texts and delimiters, and the ordered
// string map driven by arbitrary operations and checked against a plain
// model of it.
//
// Input: byte 1 and 2 the first and last piece (signed), byte 3 the length
// of the delimiter (0 to 3), the delimiter, then the text. The text's lines
// are also map operations: "key=value", first character choosing the call.
#include "fuzz/common/fuzz_support.h"
#include "vantor/pieces.h"
#include "vantor/strmap_core.h"

#include <algorithm>
#include <cstring>

using namespace zorfuzz;

namespace {

// Checks the piece routines' size and consistency rules on one text and delimiter. The exported C
// functions are checked against the C++ ones.
void Pieces(std::string_view text, std::string_view delim, int first, int last) {
    const std::string p = vantor::Piece(text, delim, first, last);
    ZORFUZZ_CHECK(p.size() <= text.size());
    const int n = vantor::NumOfPieces(text, delim);
    // An empty delimiter is found at every place, the end included.
    ZORFUZZ_CHECK(n >= 1 && static_cast<size_t>(n) <= text.size() + (delim.empty() ? 2 : 1));
    // Every piece is part of the text, and the pieces with their
    // delimiters rebuild it when no occurrences overlap.
    if (!delim.empty() && n <= 64) {
        // Only done for at most 64 pieces, which bounds the work for each input.
        std::string joined;
        for (int i = 1; i <= n; ++i) {
            const std::string one = vantor::Piece(text, delim, i);
            ZORFUZZ_CHECK(text.find(one) != std::string_view::npos);
            if (i > 1) joined += delim;
            joined += one;
        }
        // The delimiter overlaps itself when one of its proper prefixes equals a suffix of the
        // same length. Example: "aba" with k 2 compares "a" with "a". Occurrences can then
        // overlap, so rejoining the pieces need not rebuild the text.
        bool overlaps = false;
        for (size_t k = 1; k < delim.size(); ++k)
            if (delim.substr(0, delim.size() - k) == delim.substr(k)) overlaps = true;
        if (!overlaps) ZORFUZZ_CHECK(joined == text);
    }
    // The first two characters of the text serve as the translation target. The result may not
    // grow.
    const std::string t = vantor::Translate(text, delim, text.substr(0, std::min<size_t>(2, text.size())));
    ZORFUZZ_CHECK(t.size() <= text.size());
    // With no '~' in the delimiter, replacing each occurrence by "~~" can leave no occurrence
    // behind. Very large results are not searched.
    const std::string r = vantor::ReplaceStr(text, delim, "~~");
    if (!delim.empty() && delim.find('~') == std::string_view::npos && r.size() < 100000)
        ZORFUZZ_CHECK(r.find(delim) == std::string::npos || delim.find('~') != std::string_view::npos);
    ZORFUZZ_CHECK(vantor::StripBlanks(text).find(' ') == std::string::npos);
    ZORFUZZ_CHECK(vantor::UpperCase(text).size() == text.size());
    const std::string typed(text.substr(0, std::min<size_t>(8, text.size())));
    // The low four bits of `first` choose the type, and at most 64 bytes are read. The result is
    // not checked; the call is only exercised.
    vantor::RegistryValueText(reinterpret_cast<const unsigned char *>(text.data()),
                              first & 15, static_cast<int>(std::min<size_t>(text.size(), 64)));

    // The exported forms take C texts: up to the first NUL.
    const std::string ct(text.substr(0, text.find('\0'))), cd(delim.substr(0, delim.find('\0')));
    // The C forms return allocated text that the caller frees. A null result is accepted only
    // where the C++ form gives an empty string.
    char *e = GetPiece(ct.c_str(), cd.c_str(), first, last);
    const std::string expect = vantor::Piece(ct, cd, first, last);
    ZORFUZZ_CHECK(e ? expect == e : expect.empty());
    std::free(e);
    ZORFUZZ_CHECK(GetNumOfPieces(ct.c_str(), cd.c_str()) == vantor::NumOfPieces(ct, cd));
    std::free(GetTranslate(ct.c_str(), cd.c_str(), nullptr));
    std::free(GetReplaceStr(ct.c_str(), cd.c_str(), ct.c_str()));
    // Null text and delimiter must be accepted.
    std::free(GetPiece(nullptr, nullptr, first, last));
}

// The map's contract as a plain list of pairs.
struct Model {
    // Mirrors the map's overlay switch, starting as on. With overlay off, Put appends to an
    // existing value after "\r\n" instead of replacing it.
    bool overlay = true;
    std::vector<std::pair<std::string, std::string>> entries;
    // A linear search. Entries stay in insertion order, which KeyByNo, the key sets and ForEach
    // are checked against.
    std::vector<std::pair<std::string, std::string>>::iterator find(std::string_view k) {
        return std::find_if(entries.begin(), entries.end(), [&](auto &e) { return e.first == k; });
    }
};

void Map(std::string_view text) {
    vantor::OrderedMap map;
    Model model;
    int steps = 0;
    for (const std::string &line : Split(text, '\n')) {
        // Empty lines are skipped without counting. Only the first 400 non-empty lines act.
        if (line.empty() || ++steps > 400) continue;
        const char op = line[0];
        const std::string body = line.substr(1);
        const size_t eq = body.find('=');
        const std::string key = body.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : body.substr(eq + 1);
        // `char` may be signed, so bytes above 127 can give a negative remainder and fall to
        // default. Examples: 0xFF (-1) gives -1 and becomes a lookup, while 0xC8 (-56) gives 0 and
        // becomes a Put. '0' to '6' choose cases 0 to 6.
        switch (op % 8) {
        case 0: {
            map.Put(key, value);
            auto it = model.find(key);
            if (it == model.entries.end())
                model.entries.emplace_back(key, value);
            else if (model.overlay)
                it->second = value;
            else
                it->second += "\r\n" + value;
            break;
        }
        case 1: {
            // Set replaces the value whatever the overlay switch says.
            map.Set(key, value);
            auto it = model.find(key);
            if (it == model.entries.end())
                model.entries.emplace_back(key, value);
            else
                it->second = value;
            break;
        }
        case 2: {
            map.Remove(key);
            auto it = model.find(key);
            if (it != model.entries.end()) model.entries.erase(it);
            break;
        }
        case 3:
            model.overlay = !model.overlay;
            map.SetOverlay(model.overlay);
            break;
        case 4: {
            std::vector<std::string> expect;
            for (auto &e : model.entries)
                if (e.first.compare(0, key.size(), key) == 0) expect.push_back(e.first);
            ZORFUZZ_CHECK(map.CountPrefix(key) == static_cast<int>(expect.size()));
            ZORFUZZ_CHECK(map.KeysWithPrefix(key) == expect);
            // Key-set positions count from 1. Positions 0 and one past the end probe both edges;
            // their results are not checked.
            ZORFUZZ_CHECK(map.CreateKeySet(key) == static_cast<int>(expect.size()));
            for (size_t i = 0; i < expect.size(); ++i) {
                ZORFUZZ_CHECK(map.KeySetKey(static_cast<int>(i + 1)) == expect[i]);
                ZORFUZZ_CHECK(map.KeySetVal(static_cast<int>(i + 1)) == model.find(expect[i])->second);
            }
            map.KeySetKey(0);
            map.KeySetKey(static_cast<int>(expect.size()) + 1);
            break;
        }
        case 5: {
            // The position comes from the value's length minus one. Example: "5k=ab" gives 1, the
            // first entry. An empty value gives -1, which must yield empty key and value.
            const int n = static_cast<int>(value.size()) - 1;
            const bool inside = n >= 1 && n <= static_cast<int>(model.entries.size());
            ZORFUZZ_CHECK(map.KeyByNo(n) == (inside ? model.entries[n - 1].first : std::string()));
            ZORFUZZ_CHECK(map.ValByNo(n) == (inside ? model.entries[n - 1].second : std::string()));
            break;
        }
        case 6:
            map.Clear();
            model.entries.clear();
            break;
        default: {
            auto it = model.find(key);
            const std::string *v = map.Find(key);
            ZORFUZZ_CHECK((v != nullptr) == (it != model.entries.end()));
            if (v) ZORFUZZ_CHECK(*v == it->second);
        }
        }
        // After every operation the map must hold exactly as many entries as the model.
        ZORFUZZ_CHECK(map.Count() == static_cast<int>(model.entries.size()));
    }
    size_t i = 0;
    // ForEach must visit the same pairs in the same order as the model.
    map.ForEach([&](std::string_view k, std::string_view v) {
        ZORFUZZ_CHECK(i < model.entries.size() && model.entries[i].first == k && model.entries[i].second == v);
        ++i;
    });
    ZORFUZZ_CHECK(i == model.entries.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view in = View(data, size);
    if (in.size() < 3) return 0;
    // Read as signed, so 0xFF is -1 and negative piece numbers are reached.
    const int first = static_cast<signed char>(in[0]);
    const int last = static_cast<signed char>(in[1]);
    // The low two bits give the delimiter length, but never more than the bytes left. Example:
    // "\x01\x02\x07ab" gives length 2, delimiter "ab" and an empty text.
    const size_t dlen = std::min<size_t>(static_cast<unsigned char>(in[2]) & 3, in.size() - 3);
    const std::string_view delim = in.substr(3, dlen);
    const std::string_view text = in.substr(3 + dlen);
    Pieces(text, delim, first, last);
    // The same text is read again, line by line, as map operations.
    Map(text);
    return 0;
}
