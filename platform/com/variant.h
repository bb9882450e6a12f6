#pragma once
// A value of one of a few kinds, as passed to and from Invoke by dispatch id.

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zor::com {

class Object;

class Variant {
public:
    enum class Type { Empty, Null, Bool, Long, Double, String, Object, Array };
    struct NullTag {
        bool operator==(const NullTag &) const { return true; }
    };

    Variant() = default;
    Variant(NullTag) : value_(NullTag{}) {}
    Variant(bool v) : value_(v) {}
    Variant(int v) : value_(static_cast<long>(v)) {}
    Variant(long v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(const char *v) : value_(std::string(v ? v : "")) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::shared_ptr<Object> v) : value_(std::move(v)) {}
    Variant(std::vector<Variant> v) : value_(std::move(v)) {}

    static Variant Null() { return Variant(NullTag{}); }

    Type GetType() const { return static_cast<Type>(value_.index()); }
    bool IsEmpty() const { return GetType() == Type::Empty; }
    bool IsNull() const { return GetType() == Type::Null; }

    // Conversions in the usual way: numbers from numeric text, text of a
    // number, True is -1 and False 0; `ok` reports whether it converted.
    bool ToBool(bool *ok = nullptr) const;
    long ToLong(bool *ok = nullptr) const;
    double ToDouble(bool *ok = nullptr) const;
    std::string ToString(bool *ok = nullptr) const;
    std::shared_ptr<Object> ToObject() const;
    const std::vector<Variant> &ToArray() const;

    bool operator==(const Variant &other) const;

private:
    std::variant<std::monostate, NullTag, bool, long, double, std::string,
                 std::shared_ptr<Object>, std::vector<Variant>>
        value_;
};

}  // namespace zor::com
