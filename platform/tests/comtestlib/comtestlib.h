#pragma once
// Interfaces of the small library the object-model tests register and create.

#include "platform/com/com.h"

#include <string>

namespace comtest {

class ICounter : public virtual zor::com::Object {
public:
    virtual long Add(long amount, long &total) = 0;
    virtual long Name(std::string &name) = 0;
};

// Dispatch ids of the counter.
constexpr long kDispAdd = 1;     // method: (amount) -> total
constexpr long kDispTotal = 2;   // get/put: total
constexpr long kDispName = 3;    // get: name

// Number of counters alive in the library (to see reference counting work).
using LiveCountFn = long();

}  // namespace comtest
