/*
 * Puts the IStrMap interface over OrderedMap: each method forwards to map_ and returns kOk
 * whatever the map does, so an out-of-range index shows up only as an empty string.
 */
#include "vantor/strmap.h"

#include "vantor/factories.h"

namespace vantor {

using zor::com::kOk;

long StrMap::get_Overlay(int16_t &pVal) {
    // The flag reads as -1 for true and 0 for false; on writing, any nonzero value counts as true.
    pVal = map_.Overlay() ? -1 : 0;
    return kOk;
}

long StrMap::put_Overlay(int16_t newVal) {
    map_.SetOverlay(newVal != 0);
    return kOk;
}

long StrMap::get_Count(int32_t &pVal) {
    pVal = map_.Count();
    return kOk;
}

long StrMap::Clear() {
    map_.Clear();
    return kOk;
}

long StrMap::Remove(const std::string &bstrKey) {
    map_.Remove(bstrKey);
    return kOk;
}

// Fills the key set that get_KeySetVal and get_KeySetKey then read by 1-based index; the set lasts
// until the next CreateKeySet or Clear.
long StrMap::CreateKeySet(const std::string &bstrKey, int32_t &nCount) {
    nCount = map_.CreateKeySet(bstrKey);
    return kOk;
}

long StrMap::get_KeySetVal(int32_t nIndex, std::string &pVal) {
    pVal = map_.KeySetVal(nIndex);
    return kOk;
}

long StrMap::get_KeySetKey(int32_t nIndex, std::string &pVal) {
    pVal = map_.KeySetKey(nIndex);
    return kOk;
}

long StrMap::get_ValByNo(int32_t nIndex, std::string &pVal) {
    pVal = map_.ValByNo(nIndex);
    return kOk;
}

long StrMap::get_KeyByNo(int32_t nIndex, std::string &pVal) {
    pVal = map_.KeyByNo(nIndex);
    return kOk;
}

long StrMap::get_Value(const std::string &bstrKey, std::string &pVal) {
    pVal = map_.Get(bstrKey);
    return kOk;
}

// When overlay is off, a key that is already held gets "\r\n" and the new value appended, instead
// of having its value replaced.
long StrMap::put_Value(const std::string &bstrKey, const std::string &newVal) {
    map_.Put(bstrKey, newVal);
    return kOk;
}

std::shared_ptr<IStrMap> NewStrMap() { return std::make_shared<StrMap>(); }

} // namespace vantor
