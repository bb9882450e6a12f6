#include "platform/com/variant.h"

#include "platform/runtime/runtime.h"

#include <cmath>
#include <cstdio>

namespace zor::com {
namespace {

// Plain decimal numbers only: no hexadecimal, no "inf"/"nan".
bool ParseNumber(const std::string &text, double &out) {
    // Leaves `out` untouched when the text is not a number, so callers start it at 0.
    const std::optional<double> number = rt::ToNumber(text);
    if (number) out = *number;
    return number.has_value();
}

void SetOk(bool *ok, bool value) {
    if (ok) *ok = value;
}

}  // namespace

bool Variant::ToBool(bool *ok) const {
    switch (GetType()) {
    case Type::Empty: SetOk(ok, true); return false;
    case Type::Bool: SetOk(ok, true); return std::get<bool>(value_);
    case Type::Long: SetOk(ok, true); return std::get<long>(value_) != 0;
    case Type::Double: SetOk(ok, true); return std::get<double>(value_) != 0.0;
    // Text is true or false in any case ("TRUE", "False"), else a number that is true when
    // nonzero: "0.0" gives false with ok set, and "abc" gives false with ok cleared.
    case Type::String: {
        const std::string &s = std::get<std::string>(value_);
        std::string lower;
        for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "true") { SetOk(ok, true); return true; }
        if (lower == "false") { SetOk(ok, true); return false; }
        double d = 0;
        bool good = ParseNumber(s, d);
        SetOk(ok, good);
        return good && d != 0.0;
    }
    default: SetOk(ok, false); return false;
    }
}

long Variant::ToLong(bool *ok) const {
    switch (GetType()) {
    case Type::Empty: SetOk(ok, true); return 0;
    case Type::Bool: SetOk(ok, true); return std::get<bool>(value_) ? -1 : 0;
    case Type::Long: SetOk(ok, true); return std::get<long>(value_);
    case Type::Double:
    case Type::String: {
        bool good = false;
        double d = ToDouble(&good);
        // The range is that of a 32-bit signed number whatever the width of long, so "3000000000"
        // fails with 0 and ok cleared.
        if (!good || d > 2147483647.0 || d < -2147483648.0) {
            SetOk(ok, false);
            return 0;
        }
        // With the default rounding mode, 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
        SetOk(ok, true);
        // Halves go to the even neighbour, as conversions to whole numbers do.
        return static_cast<long>(std::nearbyint(d));
    }
    default: SetOk(ok, false); return 0;
    }
}

double Variant::ToDouble(bool *ok) const {
    switch (GetType()) {
    case Type::Empty: SetOk(ok, true); return 0;
    case Type::Bool: SetOk(ok, true); return std::get<bool>(value_) ? -1.0 : 0.0;
    case Type::Long: SetOk(ok, true); return static_cast<double>(std::get<long>(value_));
    case Type::Double: SetOk(ok, true); return std::get<double>(value_);
    case Type::String: {
        double d = 0;
        bool good = ParseNumber(std::get<std::string>(value_), d);
        SetOk(ok, good);
        return good ? d : 0.0;
    }
    default: SetOk(ok, false); return 0;
    }
}

std::string Variant::ToString(bool *ok) const {
    switch (GetType()) {
    case Type::Empty: SetOk(ok, true); return std::string();
    case Type::Bool: SetOk(ok, true); return std::get<bool>(value_) ? "True" : "False";
    case Type::Long: SetOk(ok, true); return std::to_string(std::get<long>(value_));
    case Type::Double: {
        SetOk(ok, true);
        char buf[64];
        // Up to 15 significant digits: 0.1 prints as "0.1" and 1e20 as "1e+20".
        std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(value_));
        return buf;
    }
    case Type::String: SetOk(ok, true); return std::get<std::string>(value_);
    default: SetOk(ok, false); return std::string();
    }
}

std::shared_ptr<Object> Variant::ToObject() const {
    if (GetType() == Type::Object) return std::get<std::shared_ptr<Object>>(value_);
    return nullptr;
}

const std::vector<Variant> &Variant::ToArray() const {
    // A static empty vector lets non-array values return a reference that stays valid after the
    // call.
    static const std::vector<Variant> empty;
    if (GetType() == Type::Array) return std::get<std::vector<Variant>>(value_);
    return empty;
}

// Kinds must match, so Long 1 and Double 1.0 differ. Objects compare by pointer and arrays element
// by element.
bool Variant::operator==(const Variant &other) const { return value_ == other.value_; }

}  // namespace zor::com
