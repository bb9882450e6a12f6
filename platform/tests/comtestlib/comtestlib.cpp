// A library with one class, "ZorTest.Counter.1", offering a typed interface
// and dispatch by id.
#include "platform/tests/comtestlib/comtestlib.h"

#include <atomic>

namespace {

// Constructions minus destructions of Counter; atomic, so every thread counts correctly.
std::atomic<long> gLive{0};

// One object offering both interfaces, which share total_.
class Counter : public comtest::ICounter, public zor::com::IDispatchable {
public:
    Counter() { ++gLive; }
    ~Counter() override { --gLive; }

    long Add(long amount, long &total) override {
        total_ += amount;
        total = total_;
        return 0;
    }
    long Name(std::string &name) override {
        name = "counter";
        return 0;
    }
    long Invoke(long dispid, zor::com::InvokeKind kind, std::vector<zor::com::Variant> &args,
                zor::com::Variant &result) override {
        using zor::com::InvokeKind;
        switch (dispid) {
        case comtest::kDispAdd: {
            if (kind != InvokeKind::Method) return zor::com::kErrMemberNotFound;
            if (args.size() != 1) return zor::com::kErrBadParamCount;
            bool ok = false;
            // The single argument must convert to a long, and Add then updates the same total the
            // typed interface uses.
            long amount = args[0].ToLong(&ok);
            if (!ok) return zor::com::kErrTypeMismatch;
            long total = 0;
            Add(amount, total);
            result = total;
            return 0;
        }
        case comtest::kDispTotal:
            if (kind == InvokeKind::PropertyGet) {
                result = total_;
                return 0;
            }
            // A put needs exactly one convertible argument.
            if (kind == InvokeKind::PropertyPut && args.size() == 1) {
                bool ok = false;
                long v = args[0].ToLong(&ok);
                if (!ok) return zor::com::kErrTypeMismatch;
                total_ = v;
                return 0;
            }
            // A put with the wrong argument count is a count error; any other kind is an unknown
            // member.
            return kind == InvokeKind::PropertyPut ? zor::com::kErrBadParamCount : zor::com::kErrMemberNotFound;
        case comtest::kDispName:
            if (kind != InvokeKind::PropertyGet) return zor::com::kErrMemberNotFound;
            result = std::string("counter");
            return 0;
        default:
            return zor::com::kErrMemberNotFound;
        }
    }

private:
    long total_ = 0;
};

}  // namespace

ZOR_EXPORT long ZorRegisterServer(const char *libraryPath) {
    // Registers under the path it is given, with the description the object tests read back.
    return zor::com::RegisterClass("ZorTest.Counter.1", libraryPath, "Counter Class");
}

ZOR_EXPORT long ZorCreateInstance(const char *progId, std::shared_ptr<zor::com::Object> *out) {
    // Refuses any other identifier, leaving *out untouched.
    if (std::string(progId) != "ZorTest.Counter.1") return zor::com::kErrClassNotAvailable;
    *out = std::make_shared<Counter>();
    return 0;
}

ZOR_EXPORT long ZorTestLiveCounters() { return gLive.load(); }
