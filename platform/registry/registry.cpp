/*
 * Keeps two hives of keys and typed values in text files under the user's config folder. Each hive
 * is cached in memory, guarded by a process mutex and by an flock on a ".lock" file beside it. A
 * public call checks its arguments and then opens a Session, which takes both locks and rereads
 * the file only when its stat stamp has changed. The call then works on the cached tree and saves
 * by writing a temporary file and renaming it over the hive file. A Batch keeps one Session for
 * its thread, so calls made meanwhile borrow it and their saves wait for Commit. Failures return a
 * code and leave a message that LastErrorText returns on the same thread.
 */
#include "platform/registry/registry.h"

#include "platform/runtime/runtime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zor::registry {
namespace {

// Per thread, so each thread reads the message of its own last call: Fail sets it and Succeed
// clears it.
thread_local std::string tLastError;

// Returns the code it is given, so callers can write `return Fail(code, text)` and record the
// message in the same step.
long Fail(long error, std::string text) {
    tLastError = std::move(text);
    return error;
}

long Succeed() {
    tLastError.clear();
    return kOk;
}

// The key that names are matched by; stored names keep the spelling they were first given.
std::string Folded(std::string_view s) { return rt::LCase(std::string(s)); }

struct NamedValue {
    std::string name;
    Value value;
};

// Values are searched one by one and keep their creation order. Subkeys are found through the map,
// so subkey lookup uses folded names and listings come out in folded-name order.
struct Key {
    std::string name;
    std::vector<NamedValue> values;                    // in the order they were made
    std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name

    // Folds every stored name on each call and returns the first match. All inserts look here
    // first, so no two values of a key share a folded name.
    NamedValue *FindValue(std::string_view valueName) {
        std::string folded = Folded(valueName);
        for (auto &v : values)
            if (Folded(v.name) == folded) return &v;
        return nullptr;
    }
    Key *FindSubkey(std::string_view keyName) {
        auto it = subkeys.find(Folded(keyName));
        return it == subkeys.end() ? nullptr : it->second.get();
    }
    // operator[] inserts an empty slot for a new name, and only that new key takes keyName. A
    // later call whose name folds the same returns the existing key with its first spelling.
    Key *MakeSubkey(const std::string &keyName) {
        auto &slot = subkeys[Folded(keyName)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = keyName;
        }
        return slot.get();
    }
};

// ---- file format -------------------------------------------------------
//
//   ; comment
//   [Software\Qorvel\Connection]
//   "RefCount"="1"
//   @="default value"
//   "NetworkAddress"=hex(3):0a,ff
//
// Text is UTF-8 in the file (the stored bytes are Latin-1); control
// characters are written as \xHH inside quotes and as %HH in key names.

void AppendUtf8(std::string &out, unsigned char c) {
    // Writes a byte as a Latin-1 character in UTF-8: 0xE9 becomes 0xC3 (0xC0 | 0xE9 >> 6) followed
    // by 0xA9 (0x80 | 0x29).
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Lowercase digits, so everything written uses lowercase hex; the readers accept either case.
const char kHex[] = "0123456789abcdef";

// Doubles as the writer for value names and for text values. A quote or backslash gets a backslash
// before it, and a tab is written as \x09.
std::string QuoteText(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            AppendUtf8(out, c);
        }
    }
    out += '"';
    return out;
}

// '%' is encoded because it is the escape, and ']' because it would end the [..] header early. For
// example, "50%" is written as "50%25".
std::string EncodeKeyName(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F || c == '%' || c == ']') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one UTF-8 character that must be Latin-1; false on anything else.
bool ReadUtf8(std::string_view s, size_t &i, std::string &out) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        out += static_cast<char>(c);
        ++i;
        return true;
    }
    if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
        unsigned char d = static_cast<unsigned char>(s[i + 1]);
        if ((d & 0xC0) != 0x80) return false;
        out += static_cast<char>(((c & 0x1F) << 6) | (d & 0x3F));
        i += 2;
        return true;
    }
    return false;
}

// Appends to out. A '%' needs two hex digits after it, so "%4" at the end fails.
bool DecodeKeyName(std::string_view s, std::string &out) {
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '%') {
            if (i + 2 >= s.size()) return false;
            int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
            if (h < 0 || l < 0) return false;
            out += static_cast<char>(h * 16 + l);
            i += 3;
        } else if (!ReadUtf8(s, i, out)) {
            return false;
        }
    }
    return true;
}

// Parses a quoted text starting at s[i] == '"'; leaves i after the quote.
bool ParseQuoted(std::string_view s, size_t &i, std::string &out) {
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\') {
            if (i + 1 >= s.size()) return false;
            char e = s[i + 1];
            if (e == '"' || e == '\\') {
                out += e;
                i += 2;
            } else if (e == 'x' && i + 3 < s.size()) {
                int h = HexDigit(s[i + 2]), l = HexDigit(s[i + 3]);
                if (h < 0 || l < 0) return false;
                out += static_cast<char>(h * 16 + l);
                i += 4;
            } else {
                return false;
            }
        } else if (!ReadUtf8(s, i, out)) {
            return false;
        }
    }
    return false;
}

// A non-root key gets a header when it has values or no subkeys. That keeps an empty leaf key in
// the file, while a key that only has subkeys is left out, because reading its children's headers
// creates it again. The root is written as "[]" only when it holds values.
void WriteKey(const Key &key, const std::string &path, std::string &out) {
    if (!path.empty() && (!key.values.empty() || key.subkeys.empty())) {
        out += "\n[" + path + "]\n";
    } else if (path.empty() && !key.values.empty()) {
        out += "\n[]\n";
    }
    for (const auto &v : key.values) {
        out += v.name.empty() ? std::string("@") : QuoteText(v.name);
        out += '=';
        if (v.value.type == kTypeString) {
            out += QuoteText(v.value.data);
        } else if (v.value.type == kTypeExpandString) {
            out += "expand:" + QuoteText(v.value.data);
        } else {
            out += "hex(" + std::to_string(v.value.type) + "):";
            for (size_t i = 0; i < v.value.data.size(); ++i) {
                unsigned char c = static_cast<unsigned char>(v.value.data[i]);
                if (i) out += ',';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        out += '\n';
    }
    // Children come in map order and their paths are joined with backslashes, so every header
    // names its full path from the root.
    for (const auto &[folded, sub] : key.subkeys) {
        std::string name = EncodeKeyName(sub->name);
        WriteKey(*sub, path.empty() ? name : path + "\\" + name, out);
    }
}

// Every key section starts with a blank line after this one comment line. Parse skips both the
// blank lines and the comment.
std::string Serialize(const Key &root) {
    std::string out =
        "; Zorvane settings store. Written by the program; edit only while it is not running.\n";
    WriteKey(root, std::string(), out);
    return out;
}

// Expects a non-empty, trimmed line. "@" and an empty quoted name both mean the default value.
// Blanks are allowed around '='.
bool ParseValueLine(std::string_view line, Key &key, std::string &why) {
    size_t i = 0;
    std::string name;
    if (line[0] == '@') {
        i = 1;
    } else if (!ParseQuoted(line, i, name)) {
        why = "bad value name";
        return false;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '=') {
        why = "missing \"=\"";
        return false;
    }
    ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    Value value;
    std::string_view rest = line.substr(i);
    if (!rest.empty() && rest[0] == '"') {
        value.type = kTypeString;
        // A quoted value must end the line: anything after the closing quote makes the line bad.
        if (!ParseQuoted(line, i, value.data) || i != line.size()) {
            why = "bad text value";
            return false;
        }
    } else if (rest.substr(0, 7) == "expand:") {
        value.type = kTypeExpandString;
        i += 7;
        if (!ParseQuoted(line, i, value.data) || i != line.size()) {
            why = "bad text value";
            return false;
        }
    } else if (rest.substr(0, 4) == "hex(") {
        size_t close = rest.find("):");
        if (close == std::string_view::npos || close == 4) {
            why = "bad value type";
            return false;
        }
        std::string typeText(rest.substr(4, close - 4));
        // At most nine digits, so std::stol cannot overflow.
        if (typeText.find_first_not_of("0123456789") != std::string::npos || typeText.size() > 9) {
            why = "bad value type";
            return false;
        }
        value.type = std::stol(typeText);
        std::string_view bytes = rest.substr(close + 2);
        // Bytes come as pairs of hex digits joined by single commas. An empty list gives empty
        // data, and a trailing comma is rejected. For example, "hex(3):0a,ff" gives type 3 and the
        // bytes 0x0A 0xFF.
        for (size_t j = 0; j < bytes.size();) {
            if (j + 1 >= bytes.size()) {
                why = "bad byte list";
                return false;
            }
            int h = HexDigit(bytes[j]), l = HexDigit(bytes[j + 1]);
            if (h < 0 || l < 0) {
                why = "bad byte list";
                return false;
            }
            value.data += static_cast<char>(h * 16 + l);
            j += 2;
            if (j < bytes.size()) {
                if (bytes[j] != ',') {
                    why = "bad byte list";
                    return false;
                }
                ++j;
                if (j == bytes.size()) {
                    why = "bad byte list";
                    return false;
                }
            }
        }
    } else {
        why = "bad value";
        return false;
    }
    // A second line for the same value name overwrites the first, which keeps its place in the
    // order.
    if (NamedValue *existing = key.FindValue(name)) {
        existing->value = std::move(value);
    } else {
        key.values.push_back({name, std::move(value)});
    }
    return true;
}

// Stops at the first bad line and reports it as "line N: reason". A key header starts again from
// the root, so two headers for one path fill the same key. Values that come before any header are
// rejected.
bool Parse(const std::string &text, Key &root, std::string &why) {
    Key *current = nullptr;
    size_t lineNo = 0;
    size_t pos = 0;
    // The `<=` also reads a last line that has no newline. After a final newline, one empty line
    // is read and then the loop stops.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Blanks around a line are a person's editing, not content.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::string bad;
        if (line[0] == '[') {
            if (line.back() != ']') {
                bad = "bad key line";
            } else {
                // The path is split on backslashes before decoding, so an encoded character inside
                // a name cannot split it. "[]" selects the root itself.
                std::string_view path = line.substr(1, line.size() - 2);
                current = &root;
                if (!path.empty()) {
                    size_t start = 0;
                    while (true) {
                        size_t sep = path.find('\\', start);
                        std::string_view piece =
                            path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
                        std::string name;
                        if (piece.empty() || !DecodeKeyName(piece, name) || name.empty() ||
                            name.size() > kMaxKeyNameLength) {
                            bad = "bad key name";
                            break;
                        }
                        current = current->MakeSubkey(name);
                        if (sep == std::string_view::npos) break;
                        start = sep + 1;
                    }
                }
            }
        } else if (!current) {
            bad = "value outside a key";
        } else {
            // Its result is not needed here: a failure shows up as a reason written into `bad`.
            ParseValueLine(line, *current, bad);
        }
        if (!bad.empty()) {
            why = "line " + std::to_string(lineNo) + ": " + bad;
            return false;
        }
        if (end == text.size()) break;
    }
    return true;
}

// ---- one hive's file, cached ---------------------------------------------

struct FileStamp {
    // A missing file stamps as all zeros, so two missing files compare equal. A file replaced by
    // rename gets a new inode, which the comparison notices even when its size and times match.
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FileStamp &o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileStamp StampOf(const std::string &path) {
    FileStamp s;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
        s.ctime = st.st_ctim;
    }
    return s;
}

// One per hive, shared by all threads. The mutex keeps threads of this process apart, and the
// flock in Session keeps processes apart. An empty path marks the cache as stale, so the next
// Refresh reads the file again.
struct HiveState {
    std::mutex mutex;
    std::string path;  // file the cache belongs to
    FileStamp stamp;
    std::unique_ptr<Key> root = std::make_unique<Key>();
    // A file that could be neither read nor moved aside: never written over.
    bool blocked = false;
    // A Batch of this thread holds the hive; its changes wait for Commit.
    bool inBatch = false;
    std::thread::id batchThread;
    bool batchChanged = false;
    // The stamp the blocked file had. Save refuses to write only while the file still has this
    // stamp.
    FileStamp blockedStamp;
};

// Hive::CurrentUser uses the first slot and every other hive uses the second.
HiveState &StateOf(Hive hive) {
    static HiveState states[2];
    return states[hive == Hive::CurrentUser ? 0 : 1];
}

const char *HiveFileName(Hive hive) {
    return hive == Hive::CurrentUser ? "CurrentUser.reg" : "LocalMachine.reg";
}

// When the single mkdir fails for another reason, every prefix that ends before a '/' is made in
// turn, and then the full path. A prefix that already exists is fine. Folders are made with mode
// 0700.
bool MakeFolders(const std::string &folder) {
    // Nearly always the folder is there already, which one call tells.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Reads in 64 KiB chunks and retries reads interrupted by a signal. On failure, err holds the
// errno of the step that failed.
bool ReadWholeFile(const std::string &path, std::string &text, int &err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    text.clear();
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Moves a file that cannot be used out of the way, so that it is never
// overwritten, and says so once.
bool SetAside(const std::string &path, const std::string &why) {
    char stamp[32];
    time_t now = ::time(nullptr);
    struct tm tmNow {};
    ::localtime_r(&now, &tmNow);
    ::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmNow);
    std::string aside;
    for (int n = 0; n < 1000; ++n) {
        aside = path + ".unreadable-" + stamp + (n ? "-" + std::to_string(n) : std::string());
        struct stat st {};
        if (::stat(aside.c_str(), &st) != 0) break;
    }
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr, "zorvane: settings file %s cannot be used (%s); moved to %s, starting empty.\n",
                     path.c_str(), why.c_str(), aside.c_str());
        return true;
    }
    std::fprintf(stderr, "zorvane: settings file %s cannot be used (%s) nor moved aside (%s).\n",
                 path.c_str(), why.c_str(), std::strerror(errno));
    return false;
}

// Holds the hive's file lock for one call and keeps the cache current; within
// a Batch of the same thread, borrows the batch's hold and defers the save.
class Session {
public:
    // When this thread's Batch already holds the hive, the Session takes no lock and does not
    // refresh: the batch's own Session did both and still holds them. On an error, error_ is set
    // and the mutex stays held until the Session is destroyed.
    Session(Hive hive) : state_(StateOf(hive)) {
        folder_ = StoreFolder();
        path_ = folder_ + "/" + HiveFileName(hive);
        if (state_.inBatch && state_.batchThread == std::this_thread::get_id()) {
            borrowed_ = true;
            return;
        }
        lock_ = std::unique_lock<std::mutex>(state_.mutex);
        if (!MakeFolders(folder_)) {
            error_ = Fail(kErrIoFailed, "The settings folder " + folder_ + " cannot be made: " + std::strerror(errno));
            return;
        }
        std::string lockPath = path_ + ".lock";
        lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd_ < 0) {
            error_ = Fail(kErrIoFailed, "The settings lock " + lockPath + " cannot be opened: " + std::strerror(errno));
            return;
        }
        // Waits for other processes' sessions, and tries again when a signal interrupts the wait.
        while (::flock(lockFd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = Fail(kErrIoFailed, "The settings lock cannot be taken: " + std::string(std::strerror(errno)));
                return;
            }
        }
        Refresh();
    }
    // Closing the descriptor drops the flock. The mutex member is released later, when the members
    // are destroyed, so this process's lock outlasts the file lock.
    ~Session() {
        if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
    }

    long Error() const { return error_; }
    bool Borrowed() const { return borrowed_; }
    Key &Root() { return *state_.root; }

    // The blocked check comes first, so even a borrowed Session refuses to change a file that
    // could not be moved aside. A borrowed save only marks the batch as changed, and Commit writes
    // it.
    long Save() {
        if (state_.blocked && StampOf(path_) == state_.blockedStamp)
            return Fail(kErrIoFailed, "The settings file " + path_ + " cannot be read and is kept as it is; move it away.");
        if (borrowed_) {
            state_.batchChanged = true;
            return kOk;
        }
        state_.blocked = false;
        std::string text = Serialize(*state_.root);
        // The temporary file lies in the same folder, so that rename replaces the hive file in one
        // step and a reader sees either the old file or the new one.
        std::string temp = path_ + ".XXXXXX";
        std::vector<char> name(temp.begin(), temp.end());
        name.push_back('\0');
        int fd = ::mkstemp(name.data());
        if (fd < 0) return Fail(kErrAccessDenied, "The settings file cannot be written in " + folder_ + ": " + std::strerror(errno));
        ::fchmod(fd, 0600);
        size_t done = 0;
        bool ok = true;
        while (done < text.size()) {
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
        int writeErr = errno;
        if (ok && ::fsync(fd) != 0) ok = false;
        ::close(fd);
        if (!ok || ::rename(name.data(), path_.c_str()) != 0) {
            if (ok) writeErr = errno;
            ::unlink(name.data());
            // The file on disk is unchanged: drop the cache so the next call rereads it.
            state_.path.clear();
            return Fail(kErrIoFailed, "The settings file " + path_ + " cannot be written: " + std::strerror(writeErr));
        }
        // Recording our own write's stamp keeps the next Refresh from reading back the file we
        // just wrote.
        state_.stamp = StampOf(path_);
        return kOk;
    }

private:
    // A failed parse is built in a separate tree, so a half-read file never becomes the cache. A
    // missing file gives an empty hive.
    void Refresh() {
        FileStamp now = StampOf(path_);
        if (state_.path == path_ && state_.stamp == now) return;
        state_.path = path_;
        state_.root = std::make_unique<Key>();
        if (!now.exists) {
            state_.stamp = now;
            return;
        }
        std::string text;
        int err = 0;
        std::string why;
        if (!ReadWholeFile(path_, text, err)) {
            why = std::strerror(err);
        } else {
            auto root = std::make_unique<Key>();
            if (Parse(text, *root, why)) {
                state_.root = std::move(root);
                state_.stamp = now;
                return;
            }
        }
        // A file that cannot be read or parsed is moved aside, and the hive starts empty. If the
        // move fails, the file stays and is blocked, together with its current stamp.
        bool moved = SetAside(path_, why);
        state_.stamp = StampOf(path_);
        state_.blocked = !moved;
        state_.blockedStamp = state_.stamp;
    }

    HiveState &state_;
    std::unique_lock<std::mutex> lock_;
    bool borrowed_ = false;
    std::string folder_;
    std::string path_;
    int lockFd_ = -1;
    long error_ = kOk;
};

// Counts bytes. An empty name is allowed, since it is the default value.
long CheckValueName(std::string_view name) {
    if (name.size() > kMaxValueNameLength)
        return Fail(kErrNameTooLong, "The value name is longer than " + std::to_string(kMaxValueNameLength) + " characters.");
    return kOk;
}

// Walks to a key; with `create` makes missing keys. Null when missing.
Key *Walk(Key &root, const std::vector<std::string> &names, bool create) {
    Key *key = &root;
    for (const auto &n : names) {
        Key *next = key->FindSubkey(n);
        if (!next) {
            if (!create) return nullptr;
            next = key->MakeSubkey(n);
        }
        key = next;
    }
    return key;
}

std::string PathText(std::string_view keyPath) {
    return keyPath.empty() ? std::string("(root)") : "\"" + std::string(keyPath) + "\"";
}

long MissingKey(std::string_view keyPath) {
    return Fail(kErrNotFound, "The key " + PathText(keyPath) + " does not exist.");
}

long MissingValue(std::string_view name, std::string_view keyPath) {
    return Fail(kErrNotFound,
                "The value \"" + std::string(name) + "\" does not exist under " + PathText(keyPath) + ".");
}

// Runs `use(key, session)` on the existing key at `keyPath` while the hive's
// lock is held. A value name, when given, is checked before the store is read.
template <class Use>
long WithKey(Hive hive, std::string_view keyPath, std::optional<std::string_view> valueName, Use use) {
    std::vector<std::string> names;
    if (long e = SplitKeyPath(keyPath, names)) return e;
    if (valueName)
        if (long e = CheckValueName(*valueName)) return e;
    Session s(hive);
    if (s.Error()) return s.Error();
    Key *key = Walk(s.Root(), names, false);
    if (!key) return MissingKey(keyPath);
    return use(*key, s);
}

}  // namespace

namespace {
// The Session is built before state is set, and it holds the hive's locks for as long as the hold
// lives.
struct BatchHold {
    explicit BatchHold(Hive hive) : session(hive), state(StateOf(hive)) {}
    Session session;
    HiveState &state;
};
}  // namespace

// If the Session failed, or this thread's batch already holds the hive, hold_ stays empty. This
// Batch then does nothing and its Commit returns kOk. Meanwhile other threads' calls wait on the
// mutex that the hold keeps.
Batch::Batch(Hive hive) {
    auto hold = std::make_shared<BatchHold>(hive);
    // Unheld, each change goes on its own; inside another batch, that one
    // commits.
    if (hold->session.Error() || hold->session.Borrowed()) return;
    hold->state.inBatch = true;
    hold->state.batchThread = std::this_thread::get_id();
    hold->state.batchChanged = false;
    hold_ = std::move(hold);
}

// inBatch is cleared before hold_ goes, while the locks are still held.
Batch::~Batch() {
    auto *hold = static_cast<BatchHold *>(hold_.get());
    if (!hold) return;
    // Changes never committed are dropped: the next call reads the file.
    if (hold->state.batchChanged) hold->state.path.clear();
    hold->state.inBatch = false;
}

// Writes every change of the batch in one save, then drops the hold and so releases the locks. A
// second Commit finds no hold and returns kOk. When the write itself fails, Save has already
// marked the cache as stale.
long Batch::Commit() {
    auto *hold = static_cast<BatchHold *>(hold_.get());
    if (!hold) return kOk;
    HiveState &state = hold->state;
    state.inBatch = false;
    long e = state.batchChanged ? hold->session.Save() : kOk;
    state.batchChanged = false;
    hold_.reset();
    return e;
}

// Splits on either '\\' or '^'. An empty piece anywhere fails: at the start, at the end or between
// two separators. An empty path gives no names, which means the root. Name lengths are counted in
// bytes.
long SplitKeyPath(std::string_view keyPath, std::vector<std::string> &names) {
    names.clear();
    if (keyPath.empty()) return Succeed();
    size_t start = 0;
    while (true) {
        size_t sep = keyPath.find_first_of("\\^", start);
        std::string_view piece =
            keyPath.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
        if (piece.empty())
            return Fail(kErrBadPathname, "The key path \"" + std::string(keyPath) + "\" has an empty key name.");
        if (piece.size() > kMaxKeyNameLength)
            return Fail(kErrNameTooLong, "A key name in the key path is longer than " +
                                             std::to_string(kMaxKeyNameLength) + " characters.");
        names.emplace_back(piece);
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return Succeed();
}

// XDG_CONFIG_HOME is used only when it is an absolute path. Otherwise the base is HOME/.config, or
// /tmp/.config when HOME is unset or empty.
std::string StoreFolder() {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char *home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    return base + "/Qorvel";
}

// The same path a Session builds, so it names the file that calls read and write.
std::string HiveFile(Hive hive) { return StoreFolder() + "/" + HiveFileName(hive); }

// Every check runs before the lock is taken. Missing keys along the path are created. A value that
// already exists is replaced in place and keeps its position in the listing order.
long SetTypedValue(Hive hive, std::string_view keyPath, std::string_view name, const Value &value) {
    std::vector<std::string> names;
    if (long e = SplitKeyPath(keyPath, names)) return e;
    if (long e = CheckValueName(name)) return e;
    if (value.data.size() > kMaxValueDataLength)
        return Fail(kErrInvalidParameter, "The value \"" + std::string(name) + "\" is longer than " +
                                              std::to_string(kMaxValueDataLength) + " bytes.");
    if (value.type < 0 || value.type > 0x7FFFFFFFL) return Fail(kErrInvalidParameter, "The value type is not valid.");
    Session s(hive);
    if (s.Error()) return s.Error();
    Key *key = Walk(s.Root(), names, true);
    if (NamedValue *v = key->FindValue(name)) {
        v->value = value;
    } else {
        key->values.push_back({std::string(name), value});
    }
    if (long e = s.Save()) return e;
    return Succeed();
}

// Stores the text as kTypeString.
long SetValue(Hive hive, std::string_view keyPath, std::string_view name, std::string_view text) {
    return SetTypedValue(hive, keyPath, name, Value{kTypeString, std::string(text)});
}

// Copies the whole value, type included. On any error, value is left as it was.
long GetTypedValue(Hive hive, std::string_view keyPath, std::string_view name, Value &value) {
    return WithKey(hive, keyPath, name, [&](Key &key, Session &) {
        NamedValue *v = key.FindValue(name);
        if (!v) return MissingValue(name, keyPath);
        value = v->value;
        return Succeed();
    });
}

// Returns the data bytes whatever the value's type is, not only for text values.
long GetValue(Hive hive, std::string_view keyPath, std::string_view name, std::string &text) {
    Value v;
    if (long e = GetTypedValue(hive, keyPath, name, v)) return e;
    text = std::move(v.data);
    return kOk;
}

long DeleteValue(Hive hive, std::string_view keyPath, std::string_view name) {
    return WithKey(hive, keyPath, name, [&](Key &key, Session &s) {
        NamedValue *v = key.FindValue(name);
        if (!v) return MissingValue(name, keyPath);
        // The position is worked out from the found pointer's distance to the start of the vector.
        key.values.erase(key.values.begin() + (v - key.values.data()));
        if (long e = s.Save()) return e;
        return Succeed();
    });
}

// The parent is found without creating anything. Erasing the map entry removes the key's values
// and all of its subkeys with it.
long DeleteKey(Hive hive, std::string_view keyPath) {
    std::vector<std::string> names;
    if (long e = SplitKeyPath(keyPath, names)) return e;
    if (names.empty()) return Fail(kErrInvalidParameter, "The root of a hive cannot be deleted.");
    Session s(hive);
    if (s.Error()) return s.Error();
    std::vector<std::string> parentNames(names.begin(), names.end() - 1);
    Key *parent = Walk(s.Root(), parentNames, false);
    if (!parent || !parent->FindSubkey(names.back())) return MissingKey(keyPath);
    parent->subkeys.erase(Folded(names.back()));
    if (long e = s.Save()) return e;
    return Succeed();
}

// An existing key, the root included, succeeds without writing the file. Only a key that was
// missing causes a save.
long CreateKey(Hive hive, std::string_view keyPath) {
    std::vector<std::string> names;
    if (long e = SplitKeyPath(keyPath, names)) return e;
    Session s(hive);
    if (s.Error()) return s.Error();
    if (Walk(s.Root(), names, false)) return Succeed();
    Walk(s.Root(), names, true);
    if (long e = s.Save()) return e;
    return Succeed();
}

// kOk when the key exists and kErrNotFound when it does not, besides any path or store error.
long KeyExists(Hive hive, std::string_view keyPath) {
    return WithKey(hive, keyPath, std::nullopt, [](Key &, Session &) { return Succeed(); });
}

// Names come in creation order. The default value appears as an empty name.
long ListValueNames(Hive hive, std::string_view keyPath, std::vector<std::string> &out) {
    return WithKey(hive, keyPath, std::nullopt, [&](Key &key, Session &) {
        out.clear();
        for (const auto &v : key.values) out.push_back(v.name);
        return Succeed();
    });
}

// Subkey names keep their first spelling and come in the order of their folded names.
long ListSubkeyNames(Hive hive, std::string_view keyPath, std::vector<std::string> &out) {
    return WithKey(hive, keyPath, std::nullopt, [&](Key &key, Session &) {
        out.clear();
        for (const auto &[folded, sub] : key.subkeys) out.push_back(sub->name);
        return Succeed();
    });
}

// All three texts must convert; if any fails, the call returns kErrNoTranslation before the store
// is touched.
long SetQtValue(Hive hive, const QString &keyPath, const QString &name, const QString &text) {
    auto p = rt::FromQtStrict(keyPath), n = rt::FromQtStrict(name), t = rt::FromQtStrict(text);
    if (!p || !n || !t)
        return Fail(kErrNoTranslation, "The text holds characters that the settings store cannot keep (only Latin-1).");
    return SetValue(hive, *p, *n, *t);
}

// text changes only when the read succeeds.
long GetQtValue(Hive hive, const QString &keyPath, const QString &name, QString &text) {
    auto p = rt::FromQtStrict(keyPath), n = rt::FromQtStrict(name);
    if (!p || !n) return Fail(kErrNoTranslation, "The key path or value name holds characters that are not Latin-1.");
    std::string t;
    if (long e = GetValue(hive, *p, *n, t)) return e;
    text = rt::ToQt(t);
    return kOk;
}

// Each known code has a fixed sentence. Any other code is shown with its number.
std::string ErrorText(long error) {
    switch (error) {
    case kOk: return "The operation completed successfully.";
    case kErrNotFound: return "The key or value does not exist.";
    case kErrAccessDenied: return "Access to the settings store is denied.";
    case kErrInvalidParameter: return "The value is too long or not valid.";
    case kErrBadPathname: return "The key path has an empty key name.";
    case kErrNameTooLong: return "A key name or value name is too long.";
    case kErrKeyHasChildren: return "The key has subkeys.";
    case kErrIoFailed: return "The settings store could not be read or written.";
    case kErrNoTranslation: return "The text holds characters that are not Latin-1.";
    default: return "Registry error " + std::to_string(error) + ".";
    }
}

// Returns this thread's message, which is empty after a call that succeeded.
std::string LastErrorText() { return tLastError; }

}  // namespace zor::registry
