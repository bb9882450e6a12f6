/*
 * Declares StrMap, the IStrMap class whose only member is an OrderedMap; each interface method
 * forwards to it.
 */
#pragma once
// The string map class behind IStrMap.

#include "vantor/istrmap.h"
#include "vantor/strmap_core.h"

namespace vantor {

class StrMap : public IStrMap {
public:
    long get_Overlay(int16_t &pVal) override;
    long put_Overlay(int16_t newVal) override;
    long get_Count(int32_t &pVal) override;
    long Clear() override;
    long Remove(const std::string &bstrKey) override;
    long CreateKeySet(const std::string &bstrKey, int32_t &nCount) override;
    long get_KeySetVal(int32_t nIndex, std::string &pVal) override;
    long get_KeySetKey(int32_t nIndex, std::string &pVal) override;
    long get_ValByNo(int32_t nIndex, std::string &pVal) override;
    long get_KeyByNo(int32_t nIndex, std::string &pVal) override;
    long get_Value(const std::string &bstrKey, std::string &pVal) override;
    long put_Value(const std::string &bstrKey, const std::string &newVal) override;

private:
    // Holds the entries in insertion order, the overlay flag and the last key set, so all of a
    // StrMap's state lives here.
    OrderedMap map_;
};

} // namespace vantor
