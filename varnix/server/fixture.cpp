/*
 * Prepares the dictionary and globals a server starts with, from a fixture folder and texts given
 * in code, then brings time-dependent values up to today. LoadFixture loads dictionary definitions
 * first, then either restores a same-day snapshot or loads globals and site files in one
 * transaction, refusing folder nodes the dictionary disagrees with. RefreshPatientAges then
 * recomputes stored ages, and ShiftClinicalDates moves every shifted date field by the days since
 * the anchor kept in the clock global, so the data keeps its distance from today. Large loads are
 * saved as snapshots named by a hash of everything they depend on.
 */
#include "varnix/server/fixture.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

#include "varnix/procedures/people.h"
#include "varnix/recordset/records.h"
#include "varnix/server/reply.h"

namespace varnix {
namespace {

namespace fs = std::filesystem;

// Sorted so files load, and enter the snapshot key, in the same order on every run; a missing or
// non-folder path gives an empty list rather than an error.
std::vector<std::string> filesWithExtension(const std::string &folder, const std::string &ext) {
    std::vector<std::string> out;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return out;
    for (const auto &e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Whole years from an internal date of birth to today; "" when not a date.
std::string ageInYears(const std::string &dob, const std::string &today) {
    // Dates are compared as YYYMMDD numbers: dob 2900102 and today 3250101 give 325 - 290 = 35,
    // less one because 0101 comes before 0102, so 34; a birth after today gives empty.
    if (dob.size() < 7 || today.size() < 7) return {};
    long b = std::atol(dob.substr(0, 7).c_str()), t = std::atol(today.substr(0, 7).c_str());
    if (b <= 0 || b > t) return {};
    long years = t / 10000 - b / 10000;
    if (t % 10000 < b % 10000) --years;
    return std::to_string(years);
}

// Days since 1 January 1970 of a civil date, and back.
long daysFromCivil(long y, long m, long d) {
    // Counts years from March so a leap day ends its year, in 400-year eras of 146097 days; 719468
    // makes 1 January 1970 day 0 (y=1969, era 4, yoe 369, doy 306, doe 135080).
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long z, long *y, long *m, long *d) {
    // Inverse of daysFromCivil with the same March-based year and era constants; the year goes
    // back to January-based at the end.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp + (mp < 10 ? 3 : -9);
    *y = yoe + era * 400 + (*m <= 2);
}

// Internal date to days; false when the text is not YYYMMDD[.time].
bool internalDays(const std::string &date, long *days) {
    if (date.size() < 7) return false;
    for (size_t i = 0; i < 7; ++i)
        if (!std::isdigit(static_cast<unsigned char>(date[i]))) return false;
    if (date.size() > 7 && date[7] != '.') return false;
    const long v = std::atol(date.substr(0, 7).c_str());
    const long y = 1700 + v / 10000, m = v / 100 % 100, d = v % 100;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    *days = daysFromCivil(y, m, d);
    return true;
}

// Every node at and below `at`, by its subscripts below `at`.
void readTree(const Globals &g, const std::string &global, const Subs &at, Subs below,
              std::vector<std::pair<Subs, std::string>> &out) {
    Subs here = at;
    here.insert(here.end(), below.begin(), below.end());
    std::string value;
    // Takes this node's own value first, then recurses into each child, reusing the last subscript
    // of here and below as the loop cursor; order with an empty subscript starts before the first
    // child.
    if (g.get(global, here, &value)) out.emplace_back(below, value);
    here.push_back("");
    below.push_back("");
    for (std::string s = g.order(global, here); !s.empty(); s = g.order(global, here)) {
        here.back() = below.back() = s;
        readTree(g, global, at, below, out);
    }
}

// Entries filed under their own date (a review under its review date) move
// to their new date with everything below them; the header's last entry
// number follows.
void renameDateEntries(Globals &g, const std::string &global, Subs base,
                       const std::vector<std::pair<std::string, std::string>> &renames) {
    // All old trees are read and killed before any is written, so an entry moving to a date that
    // another entry is leaving is neither overwritten nor killed afterwards.
    std::vector<std::vector<std::pair<Subs, std::string>>> trees(renames.size());
    for (size_t i = 0; i < renames.size(); ++i) {
        Subs at = base;
        at.push_back(renames[i].first);
        readTree(g, global, at, {}, trees[i]);
        g.kill(global, at);
    }
    for (size_t i = 0; i < renames.size(); ++i) {
        Subs at = base;
        at.push_back(renames[i].second);
        for (const auto &[below, value] : trees[i]) {
            Subs node = at;
            node.insert(node.end(), below.begin(), below.end());
            g.set(global, node, value);
        }
    }
    base.push_back("0");
    std::string header;
    // Piece 3 of the header is the last entry number; when it was one of the moved dates it takes
    // the new date too.
    if (!g.get(global, base, &header)) return;
    for (const auto &[from, to] : renames)
        if (Piece(header, '^', 3) == from) g.set(global, base, SetPiece(header, '^', 3, to));
}

// Moves the shifted fields of every entry of one file or sub-file stored
// under `base`, and of its multiples.
void shiftEntries(Globals &g, const Dictionary &dd, const FileDef &file, const std::string &global,
                  Subs base, long days) {
    // Only shifted fields stored in a piece, and multiples whose sub-file the dictionary knows,
    // are handled; a file with neither is left without walking its entries.
    std::vector<const FieldDef *> dates, multiples;
    for (const auto &f : file.fields) {
        if (f.shifted && f.piece > 0) dates.push_back(&f);
        if (f.kind == StorageKind::Multiple && dd.fileByNumber(f.subFile)) multiples.push_back(&f);
    }
    if (dates.empty() && multiples.empty()) return;
    const Subs list = base;
    std::vector<std::pair<std::string, std::string>> renames;
    base.push_back("");
    for (std::string ien = g.order(global, base); !ien.empty(); ien = g.order(global, base)) {
        base.back() = ien;
        // Only canonical-number subscripts other than the header node 0 are treated as entries.
        if (!IsCanonicalNumber(ien) || ien == "0") continue;
        for (const FieldDef *f : dates) {
            Subs at = base;
            at.push_back(f->node);
            std::string value;
            if (!g.get(global, at, &value)) continue;
            const std::string date = Piece(value, '^', f->piece);
            const std::string moved = ShiftInternalDate(date, days);
            if (moved.empty()) continue;
            g.set(global, at, SetPiece(value, '^', f->piece, moved));
            // An entry whose .01 date is also its number (entry 3250101 with .01 3250101, moved 10
            // days to 3250111) is renamed after the walk, so the loop over entry numbers is not
            // disturbed.
            if (f->number == ".01" && date == ien) renames.emplace_back(ien, moved);
        }
        for (const FieldDef *f : multiples) {
            Subs below = base;
            below.push_back(f->node);
            shiftEntries(g, dd, *dd.fileByNumber(f->subFile), global, below, days);
        }
    }
    if (!renames.empty()) renameDateEntries(g, global, list, renames);
}

bool hasShiftedDates(const Dictionary &dd, const FileDef &file) {
    for (const auto &f : file.fields) {
        // Recurses through multiples, so a top-level file counts when any nested sub-file has a
        // shifted field.
        if (f.shifted) return true;
        if (f.kind == StorageKind::Multiple)
            if (const FileDef *sub = dd.fileByNumber(f.subFile); sub && hasShiftedDates(dd, *sub))
                return true;
    }
    return false;
}

// Subscript CLINICAL holds the internal date the clinical data was last shifted to.
const char *kClockGlobal = "VXCLOCK";

// A loaded fixture is kept, when VARNIX_SNAPSHOT_DIR names a folder (the test
// runner sets it), as a snapshot of its nodes that the next start with the
// same sources, on the same day, from the same build reads back in one go.
// Only large fixtures: a small one loads faster than its snapshot's name is
// worked out.
constexpr uintmax_t kSnapshotMinBytes = 1 << 20;

// A fixture that disagrees with its dictionary names this many of its nodes.
constexpr size_t kRefusalsShown = 20;

// Path, size and modification time enter the key, so an edited or replaced file changes the
// snapshot's name; a file that cannot be stat'ed adds only its path.
void addStamp(std::string &key, const std::string &path) {
    struct stat st {};
    key += path;
    if (::stat(path.c_str(), &st) == 0)
        key += "|" + std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    key += "\n";
}

// The snapshot's file for these sources, or "" when none is kept for them.
std::string snapshotPath(const Globals &globals, const FixtureSources &sources) {
    const char *dir = std::getenv("VARNIX_SNAPSHOT_DIR");
    // Snapshots are kept only for a fixture folder loaded into an empty in-memory store.
    if (!dir || !*dir || sources.fixture.empty() || sources.dictionaryOnly || !globals.inMemory() ||
        !globals.globalNames().empty())
        return {};
    // Today's date is in the key because loading moves dates and ages to today, so an earlier
    // day's snapshot holds other values.
    std::string key = "1|" + TodayInternal() + "\n";
    // The code that loads and moves the data: a rebuilt library is a new key.
    Dl_info self{};
    // dladdr gives the file of the loaded object holding ShiftInternalDate; its stamp stands for
    // the build.
    if (::dladdr(reinterpret_cast<void *>(&ShiftInternalDate), &self) && self.dli_fname)
        addStamp(key, self.dli_fname);
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto &path : filesWithExtension(std::string(VARNIX_FIXTURE_DIR) + "/dd", ".dd")) addStamp(key, path);
    for (const char *ext : {".dd", ".glo", ".site"})
        for (const auto &path : filesWithExtension(sources.fixture, ext)) {
            addStamp(key, path);
            bytes += fs::file_size(path, ec);
        }
    if (bytes < kSnapshotMinBytes) return {};
    // Texts given in code enter whole, each prefixed by its length, so different splits of the
    // same characters give different keys.
    for (const std::string *text : {&sources.dictionaryText, &sources.globalsText, &sources.siteText})
        key += std::to_string(text->size()) + ":" + *text + "\n";
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.snap", static_cast<unsigned long long>(hash));
    return std::string(dir) + "/" + fs::path(sources.fixture).filename().string() + "-" + name;
}

// Writes the snapshot; snapshots of earlier days or builds, no longer read,
// are removed.
void writeSnapshot(const Globals &globals, const std::string &path) {
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    fs::create_directories(folder, ec);
    // Snapshots in the folder last written more than 24 hours ago are removed; recent ones of
    // other fixtures stay.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto &e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".snap" && e.last_write_time(ec) < old) fs::remove(e.path(), ec);
    WriteWholeFile(path, globals.snapshot());
}

} // namespace

std::string ShiftInternalDate(const std::string &date, long days) {
    long at = 0;
    if (!internalDays(date, &at)) return {};
    long y, m, d;
    civilFromDays(at + days, &y, &m, &d);
    if (y < 1700 || y > 2699) return {};
    // The time after the date is kept: 3250101.1200 moved 10 days gives 3250111.1200; years
    // outside 1700-2699 give empty.
    return std::to_string((y - 1700) * 10000 + m * 100 + d) + date.substr(7);
}

long ShiftClinicalDates(Globals &globals, const Dictionary &dictionary) {
    const std::string anchor = globals.get(kClockGlobal, {"CLINICAL"});
    const std::string today = TodayInternal();
    long from = 0, to = 0;
    // Without an anchor date nothing moves and 0 is returned; anchor 3250101 and today 3250111
    // give days = 10.
    if (anchor.empty() || !internalDays(anchor, &from) || !internalDays(today, &to)) return 0;
    const long days = to - from;
    if (days == 0) return 0;
    Globals::Transaction tx(globals);
    for (const FileDef *file : dictionary.files()) {
        if (file->isSubFile() || !hasShiftedDates(dictionary, *file)) continue;
        shiftEntries(globals, dictionary, *file, file->global, file->rootSubs, days);
        // Indexes are rebuilt once a file's dates have moved, since entries built on the old dates
        // would no longer match.
        Records(globals, dictionary).reindex(*file);
    }
    // The anchor is set in the same transaction as the dates, so the next start shifts only by the
    // days since this one; a failed commit returns 0.
    globals.set(kClockGlobal, {"CLINICAL"}, today);
    return tx.commit() ? days : 0;
}

void RefreshPatientAges(Globals &globals, const Dictionary &dictionary) {
    const FileDef *file = dictionary.fileByNumber("2");
    const FieldDef *age = file ? file->field(".033") : nullptr;
    const FieldDef *dob = file ? file->field(".03") : nullptr;
    // Needs file 2 at the top of its global, with a stored age field and a date of birth, both in
    // pieces; otherwise nothing is written.
    if (!age || !dob || !age->isStored() || age->piece == 0 || dob->piece == 0 ||
        file->rootSubs.size() > 0)
        return;
    const std::string today = TodayInternal();
    Globals::Transaction tx(globals);
    for (std::string ien = globals.order(file->global, {""});
         !ien.empty() && IsCanonicalNumber(ien); ien = globals.order(file->global, {ien})) {
        const std::string value =
            ageInYears(Piece(globals.get(file->global, {ien, dob->node}), '^', dob->piece), today);
        const std::string node = globals.get(file->global, {ien, age->node});
        // Only changed ages are written; a missing or malformed birth date leaves the age empty.
        if (Piece(node, '^', age->piece) == value) continue;
        globals.set(file->global, {ien, age->node}, SetPiece(node, '^', age->piece, value));
    }
    tx.commit();
}

bool LoadFixture(Globals &globals, Dictionary &dictionary, const FixtureSources &sources,
                 std::string *error) {
    std::string err;
    // The file loaders name the file in their reasons already: where is "".
    auto fail = [&](const std::string &where) {
        if (error) *error = where.empty() ? err : where + ": " + err;
        return false;
    };
    std::error_code ec;
    if (!sources.fixture.empty() && !fs::is_directory(sources.fixture, ec)) {
        err = "no such fixture folder";
        return fail(sources.fixture);
    }
    for (const auto &path : filesWithExtension(std::string(VARNIX_FIXTURE_DIR) + "/dd", ".dd"))
        if (!dictionary.loadFile(path, &err)) return fail("");
    for (const auto &path : filesWithExtension(sources.fixture, ".dd"))
        if (!dictionary.loadFile(path, &err)) return fail("");
    if (!sources.dictionaryText.empty() && !dictionary.loadText(sources.dictionaryText, &err))
        return fail("dictionary text");
    // Without data only the dictionary loads; ages and dates are still brought to today over
    // whatever the globals already hold.
    if (!sources.loadData) {
        RefreshPatientAges(globals, dictionary);
        ShiftClinicalDates(globals, dictionary);
        return true;
    }

    const std::string snapshot = snapshotPath(globals, sources);
    std::string kept;
    // A restored snapshot was written after its ages and dates had moved to its day, which the key
    // makes today, so neither step runs again.
    if (!snapshot.empty() && ReadWholeFile(snapshot, &kept) && globals.restore(kept)) return true;

    Globals::Transaction tx(globals);
    if (!sources.dictionaryOnly) {
        for (const auto &path : filesWithExtension(sources.fixture, ".glo"))
            if (!LoadGlobalsFile(globals, path, &err)) return fail("");
        for (const auto &path : filesWithExtension(sources.fixture, ".site")) {
            std::string text;
            if (!ReadWholeFile(path, &text)) {
                err = "cannot read";
                return fail(path);
            }
            if (!LoadSiteText(globals, text, &err)) return fail(path);
        }
    }
    if (!sources.siteText.empty() && !LoadSiteText(globals, sources.siteText, &err))
        return fail("site text");
    // The folder's nodes (with the people of the site statements, whom they
    // name) must be ones filing could have written. Texts given in code come
    // after the check: tests build odd nodes there on purpose.
    if (!sources.fixture.empty() && !sources.dictionaryOnly) {
        // Asks for one more than it shows, so it knows whether to end the list with an ellipsis.
        const auto refused = DictionaryDisagreements(globals, dictionary, kRefusalsShown + 1);
        if (!refused.empty()) {
            err = "nodes that disagree with the dictionary:";
            for (size_t i = 0; i < refused.size() && i < kRefusalsShown; ++i) err += "\n  " + refused[i];
            if (refused.size() > kRefusalsShown) err += "\n  ...";
            return fail(sources.fixture);
        }
    }
    if (!sources.globalsText.empty() && !LoadGlobalsText(globals, sources.globalsText, &err))
        return fail("globals text");
    if (!tx.commit()) {
        err = globals.lastError();
        return fail("database");
    }
    // Ages and dates are updated after the commit, in their own transactions, and the snapshot is
    // written last so it holds the moved values.
    RefreshPatientAges(globals, dictionary);
    ShiftClinicalDates(globals, dictionary);
    if (!snapshot.empty()) writeSnapshot(globals, snapshot);
    return true;
}

} // namespace varnix
