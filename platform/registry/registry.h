#pragma once
// The registry store: hives of nested keys holding named, typed values.
//
// Key paths name nested keys with "\" or "^" between the key names
// ("Software\Qorvel\Zorvane\Defaults", "Software^Qorvel^Connection"); an
// empty path names the hive's root. Key and value names compare without
// regard to case and keep the case they were created with.
//
// Each hive is one readable text file under $XDG_CONFIG_HOME/Qorvel/
// (~/.config/Qorvel/ when the variable is unset). Every call locks the file,
// rereads it when another process changed it, and a change is written to a
// temporary file that then replaces the old one, so two processes of the
// same user can use the store at once without losing an update.
//
// Every routine returns the registry's error number: 0 on success, 2 when a
// key or value is missing, others below for bad input. `LastErrorText()`
// describes the last failure of the calling thread in words.

#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zor::registry {

enum class Hive { CurrentUser, LocalMachine };

// Error numbers.
constexpr long kOk = 0;
constexpr long kErrNotFound = 2;           // key or value missing
constexpr long kErrAccessDenied = 5;       // the store's file cannot be written
constexpr long kErrInvalidParameter = 87;  // value data too long, bad type
constexpr long kErrBadPathname = 161;      // empty key name inside a key path
constexpr long kErrNameTooLong = 206;      // key name or value name too long
constexpr long kErrKeyHasChildren = 1020;  // reserved: DeleteKey removes children itself
constexpr long kErrIoFailed = 1016;        // the store could not be read or written
constexpr long kErrNoTranslation = 1113;   // text from Qt is not Latin-1

// Limits.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
constexpr size_t kMaxValueDataLength = 1024 * 1024;

// Value types, numbered as the registry numbers them.
enum ValueType : long {
    kTypeNone = 0,
    kTypeString = 1,
    kTypeExpandString = 2,
    kTypeBinary = 3,
    kTypeDWord = 4,            // 32-bit number, low byte first
    kTypeDWordBigEndian = 5,   // 32-bit number, high byte first
    kTypeLink = 6,
    kTypeMultiString = 7,
    kTypeResourceList = 8,
};

struct Value {
    long type = kTypeString;
    std::string data;  // the stored bytes (text without a terminating NUL)
};

// Text values (type string). `name` empty is the key's default value.
long SetValue(Hive hive, std::string_view keyPath, std::string_view name, std::string_view text);
// Reads a value of any type: `text` receives its stored bytes. On failure
// `text` is left as it was.
long GetValue(Hive hive, std::string_view keyPath, std::string_view name, std::string &text);

// Values of any type. Missing keys on the path are created by the setters.
long SetTypedValue(Hive hive, std::string_view keyPath, std::string_view name, const Value &value);
long GetTypedValue(Hive hive, std::string_view keyPath, std::string_view name, Value &value);

long DeleteValue(Hive hive, std::string_view keyPath, std::string_view name);
// Deletes the key with all its subkeys and values. The root cannot be deleted.
long DeleteKey(Hive hive, std::string_view keyPath);
// Creates the key and any missing keys above it.
long CreateKey(Hive hive, std::string_view keyPath);
// 0 when the key exists, else 2 (or an input error).
long KeyExists(Hive hive, std::string_view keyPath);

long ListValueNames(Hive hive, std::string_view keyPath, std::vector<std::string> &names);
long ListSubkeyNames(Hive hive, std::string_view keyPath, std::vector<std::string> &names);

// Several changes to a hive written to its file at once. While a Batch lives,
// the hive is held for this thread (other threads and processes wait), the
// thread's changes are kept in memory, where its reads see them, and Commit
// writes them all with one save. Changes not committed when the Batch ends
// are dropped. When the hive cannot be held, each change goes on its own.
class Batch {
public:
    explicit Batch(Hive hive);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
    // Writes the changes; 0 or an error number (the changes are then dropped).
    long Commit();

private:
    std::shared_ptr<void> hold_;  // the hive's hold, while the batch has it
};

// Qt boundary: SetValue/GetValue for QString arguments; text that is not
// Latin-1 gives kErrNoTranslation and changes nothing.
long SetQtValue(Hive hive, const QString &keyPath, const QString &name, const QString &text);
long GetQtValue(Hive hive, const QString &keyPath, const QString &name, QString &text);

// Words for an error number, and for the last failure of this thread.
std::string ErrorText(long error);
std::string LastErrorText();

// The folder that holds the hives' files, and a hive's file.
std::string StoreFolder();
std::string HiveFile(Hive hive);

// Splits a key path at "\" and "^". Returns 0, or an input error number.
long SplitKeyPath(std::string_view keyPath, std::vector<std::string> &names);

}  // namespace zor::registry
