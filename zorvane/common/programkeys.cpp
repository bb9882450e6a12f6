/*
 * Holds the fixed list of security keys the program checks and reduces it, once, to unique names
 * in capitals. IsProgramKey tests membership against that list in any case. KeyLoadCondition
 * builds the start-up key filter from the same list: keys that begin with one of the prefixes are
 * asked for by that prefix, and every other key by its whole name.
 */
#include "zorvane/common/programkeys.h"

#include <algorithm>
#include <set>

#include "platform/runtime/runtime.h"

namespace zorvane {

namespace {

// The beginnings the key load asks for; a key of the list that begins with
// none of them is asked for by its whole name.
const char *const kKeyPrefixes[] = {"ZOR", "DG SE", "DG REC"};

// Entries may repeat or differ in case; ProgramKeys drops the repeats after upper-casing and keeps
// the order in which keys are first seen.
const char *const kKeys[] = {
    // Start-up, patient selection and the sensitive-record check.
    "ZORVANE", "ZORMNPO", "ZORMNUO", "ZORMNML", "ZORMNTN", "XZORMNPOXXX", "ZORPATPL", "ZORDIVALL",
    "ZOR", "ZORLILC", "DG RECORD ACCESS", "DG SECURITY OFFICER", "DG SENSITIVITY",
    // The chart's tabs and buttons.
    "ZORTCV", "ZORTFS", "ZORTPR", "ZORTRX", "ZORTLR", "ZORTPV", "ZORTMS", "ZORTSP", "ZORTTN",
    "ZORTHS", "ZORTXR", "ZORTWH", "ZORTAP", "ZORTPC", "ZORTEP", "ZORBHT", "ZORSUI", "ZORRXMP",
    "ZORRXMPC", "ZORRXNX", "ZORRXEX", "ZORRXRX", "ZORRXCX", "ZORRXIX", "ZORRXPMP", "ZORRXPMR",
    "ZORRXPMD", "ZORLIL", "ZORLM", "ZORLT", "ZORLO", "ZORLP", "ZORXXX", "ZORSPTR", "ZORTARSELD",
    "ZORTARSELP", "ZORSDP", "ZORXRP", "ZOREDA", "ZOREDE", "ZOREDP", "ZORIMA", "ZORIME", "ZORSKA",
    "ZORSKE", "ZORIMDF", "ZORIMDH", "ZORHSP", "ZORHST", "ZORHSD", "ZORSPDA", "ZORSPDS", "ZORSPRC",
    "ZORNTNH", "ZORSPP", "ZORBHDEL", "ZORMSA", "ZORMSE", "ZORMSG", "ZORPVP", "ZORFSP", "ZORFSSE",
    "ZORPRA", "ZORPRE", "ZORPRD", "ZORPRP", "ZORPRL", "ZORPRNA", "ZORPRNC", "ZORPRNR",
    // Measurements, laboratory and the pharmacy's windows.
    "ZORMSS", "ZORMSTP", "ZORMNMLR", "ZORMNMLP", "ZORLILR", "ZORLILP", "ZORLOSP", "ZORLOLC",
    "ZORLOWC", "ZORLOLA", "ZORLOLO", "ZORLOOO", "ZORLOCM", "ZORLOPO", "ZORLTE", "ZORLTP",
    "ZORRXMPD", "ZORRXMPR", "ZORRXMPP",
    // Behavioral health.
    "ZORBHG", "ZORBHA", "ZORBHV",
    // Referred care: confirming the documents to include.
    "GTKUKCR",
};

} // namespace

const std::vector<std::string> &ProgramKeys() {
    // Built on the first call only.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> v;
        std::set<std::string> seen;
        for (const char *k : kKeys)
            if (seen.insert(rt::UCase(k)).second) v.push_back(rt::UCase(k));
        return v;
    }();
    return keys;
}

bool IsProgramKey(const std::string &key) {
    const std::vector<std::string> &keys = ProgramKeys();
    return std::find(keys.begin(), keys.end(), rt::UCase(key)) != keys.end();
}

std::string KeyLoadCondition() {
    const std::vector<std::string> &keys = ProgramKeys();
    // An rfind at position 0 succeeds only when the key begins with the prefix.
    auto begins = [](const std::string &key, const char *prefix) { return key.rfind(prefix, 0) == 0; };
    std::vector<std::string> beginnings;
    // A prefix goes into the condition only when some listed key begins with it; "ZOR" qualifies
    // through "ZORVANE".
    for (const char *prefix : kKeyPrefixes)
        if (std::any_of(keys.begin(), keys.end(), [&](const std::string &k) { return begins(k, prefix); }))
            beginnings.push_back(prefix);
    // Keys that begin with no prefix are named whole: "GTKUKCR" and "XZORMNPOXXX" (which starts
    // with X, not ZOR), while "DG SECURITY OFFICER" falls under "DG SE".
    for (const std::string &key : keys)
        if (std::none_of(std::begin(kKeyPrefixes), std::end(kKeyPrefixes),
                         [&](const char *prefix) { return begins(key, prefix); }))
            beginnings.push_back(key);
    std::string condition;
    for (const std::string &b : beginnings)
        condition += (condition.empty() ? "" : " OR ") + std::string("51!.01 .PM. 1\"") + b + "\".E";
    return condition;
}

} // namespace zorvane
