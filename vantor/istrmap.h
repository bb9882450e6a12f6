#pragma once
// String map ("Vantor.StrMap.1"): text keys to text values, numbered access
// in the order keys arrived, key sets chosen by a key prefix, and an Overlay
// switch that makes a second store under a key replace the value (on) or add
// it as a further line after CR LF (off).
//
// Every member returns a status (zor::com::kOk) and hands its result back
// through its last argument. Flags are -1 (true) and 0 (false); any non-zero
// value put counts as true. Texts are 8-bit (Latin-1) bytes, compared exactly.

#include "platform/com/com.h"

#include <cstdint>
#include <string>

namespace vantor {

class IStrMap : public virtual zor::com::Object {
public:
    // Overlay: true (-1) when the map is made.
    virtual long get_Overlay(int16_t &pVal) = 0;
    virtual long put_Overlay(int16_t newVal) = 0;
    // Number of entries.
    virtual long get_Count(int32_t &pVal) = 0;
    // Empties entries and key set; Overlay keeps its setting.
    virtual long Clear() = 0;
    // Removes one entry (a missing key is ignored); later entries move up.
    virtual long Remove(const std::string &bstrKey) = 0;
    // Fills the key set with the entries whose key begins with the prefix
    // (an empty prefix takes all), in arrival order; a snapshot.
    virtual long CreateKeySet(const std::string &bstrKey, int32_t &nCount) = 0;
    // Value and key of member n (1-based) of the key set; empty outside.
    virtual long get_KeySetVal(int32_t nIndex, std::string &pVal) = 0;
    virtual long get_KeySetKey(int32_t nIndex, std::string &pVal) = 0;
    // Value and key at position n (1 to Count); empty outside.
    virtual long get_ValByNo(int32_t nIndex, std::string &pVal) = 0;
    virtual long get_KeyByNo(int32_t nIndex, std::string &pVal) = 0;
    // The value of a key; empty when the key is not held.
    virtual long get_Value(const std::string &bstrKey, std::string &pVal) = 0;
    virtual long put_Value(const std::string &bstrKey, const std::string &newVal) = 0;
};

} // namespace vantor
