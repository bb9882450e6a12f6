#include "varnix/server/fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "varnix/procedures/people.h"
#include "varnix/server/reply.h"

namespace varnix {
namespace {

namespace fs = std::filesystem;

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
    if (dob.size() < 7 || today.size() < 7) return {};
    long b = std::atol(dob.substr(0, 7).c_str()), t = std::atol(today.substr(0, 7).c_str());
    if (b <= 0 || b > t) return {};
    long years = t / 10000 - b / 10000;
    if (t % 10000 < b % 10000) --years;
    return std::to_string(years);
}

} // namespace

void RefreshPatientAges(Globals &globals, const Dictionary &dictionary) {
    const FileDef *file = dictionary.fileByNumber("2");
    const FieldDef *age = file ? file->field(".033") : nullptr;
    const FieldDef *dob = file ? file->field(".03") : nullptr;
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
    if (!sources.loadData) {
        RefreshPatientAges(globals, dictionary);
        return true;
    }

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
    if (!sources.globalsText.empty() && !LoadGlobalsText(globals, sources.globalsText, &err))
        return fail("globals text");
    if (!sources.siteText.empty() && !LoadSiteText(globals, sources.siteText, &err))
        return fail("site text");
    if (!tx.commit()) {
        err = globals.lastError();
        return fail("database");
    }
    RefreshPatientAges(globals, dictionary);
    return true;
}

} // namespace varnix
