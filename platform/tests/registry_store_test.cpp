/*
 * Tests a registry-like settings store that keeps each hive as a plain-text file in a per-user
 * folder chosen from XDG_CONFIG_HOME. Keys are paths split by "^" or "\", and key and value names
 * match regardless of case. Values may be text or typed data. Every call returns an error code and
 * sets LastErrorText, and a bad call leaves the file as it was. A file that cannot be parsed or
 * read is moved aside as "*.unreadable-*" and a new one begun. Writers in several processes share
 * a lock file, and a Batch holds the hive and saves all of its changes in one commit.
 */
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zor::registry;

namespace {

// Every test gets a settings folder of its own.
class RegistryTest : public ::testing::Test {
protected:
    // Pointing XDG_CONFIG_HOME at the temporary folder makes StoreFolder() and HiveFile() resolve
    // inside it, so no test touches the user's real settings. The previous value is saved so
    // TearDown can put it back.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        old_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override { setenv("XDG_CONFIG_HOME", old_.c_str(), 1); }

    // A file that cannot be opened reads as "", the same as an empty one.
    std::string FileText(Hive hive = Hive::CurrentUser) {
        QFile f(QString::fromStdString(HiveFile(hive)));
        if (!f.open(QIODevice::ReadOnly)) return std::string();
        return f.readAll().toStdString();
    }
    // Writing a hive file back, even with its own text, is how these tests make the store load it
    // afresh, as a separate process would.
    void WriteFile(const std::string &text, Hive hive = Hive::CurrentUser) {
        QDir().mkpath(QString::fromStdString(StoreFolder()));
        QFile f(QString::fromStdString(HiveFile(hive)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Lists the files that were moved aside because they could not be used.
    QStringList FilesAside() {
        return QDir(QString::fromStdString(StoreFolder())).entryList({"*.unreadable-*"}, QDir::Files);
    }

    QTemporaryDir dir_;
    std::string old_;
};

// "^" and "\" separate keys equally, and key and value names match in any case. When "REFCOUNT" is
// written over "RefCount", the value keeps the spelling it was first given. The same path in a
// different hive is a separate value.
TEST_F(RegistryTest, TextValuesRoundTripAcrossBothSeparatorsAndCase) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software^Qorvel^Connection", "RefCount", "1"), zor::registry::kOk);
    std::string v;
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\Qorvel\\Connection", "RefCount", v), zor::registry::kOk);
    EXPECT_EQ(v, "1");
    EXPECT_EQ(GetValue(Hive::CurrentUser, "SOFTWARE^qorvel\\CONNECTION", "refcount", v), zor::registry::kOk);
    EXPECT_EQ(v, "1");

    // Overwriting keeps one value with the name's first spelling.
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software^Qorvel^Connection", "REFCOUNT", "2"), zor::registry::kOk);
    std::vector<std::string> names;
    ASSERT_EQ(ListValueNames(Hive::CurrentUser, "Software^Qorvel^Connection", names), zor::registry::kOk);
    EXPECT_EQ(names, std::vector<std::string>{"RefCount"});
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software^Qorvel^Connection", "RefCount", v), zor::registry::kOk);
    EXPECT_EQ(v, "2");

    // The hives are apart.
    EXPECT_EQ(GetValue(Hive::LocalMachine, "Software^Qorvel^Connection", "RefCount", v), kErrNotFound);
}

// The value holds every byte from 1 to 255, then a NUL and "tail"; the length is given explicitly
// so the NUL is kept. The name contains a quote, a backslash, "=" and a control byte, so the
// file's escaping must round-trip all of them. An empty path with an empty name stores the root
// key's default value.
TEST_F(RegistryTest, EveryByteOfATextSurvivesTheFile) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    all += std::string("\0tail", 5);
    const std::string name = "we\"ird\\ name=\x1e\xe9";
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software\\K\xe9y %1]", name, all), zor::registry::kOk);
    ASSERT_EQ(SetValue(Hive::CurrentUser, "", "", "root default"), zor::registry::kOk);
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Empty", "", ""), zor::registry::kOk);

    // Read the file afresh as another process would.
    std::string text = FileText();
    // Appending a newline changes the file, so the next GetValue reads it afresh instead of using
    // what the store already holds.
    WriteFile(text + "\n");
    std::string v;
    // The key is looked up in another case, including its non-ASCII byte.
    ASSERT_EQ(GetValue(Hive::CurrentUser, "software\\k\xc9y %1]", name, v), zor::registry::kOk);
    EXPECT_EQ(v, all);
    EXPECT_EQ(GetValue(Hive::CurrentUser, "", "", v), zor::registry::kOk);
    EXPECT_EQ(v, "root default");
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Empty", "", v), zor::registry::kOk);
    EXPECT_EQ(v, "");
    EXPECT_TRUE(FilesAside().isEmpty());
}

// Key headers are written with "\" separators even when "^" was used, and value text is written as
// UTF-8. A control byte appears as a "\x" escape, so the file stays readable.
TEST_F(RegistryTest, FileIsPlainTextAPersonCanRead) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software^Qorvel^Connection", "ServerAddress", "caf\xe9 server"), zor::registry::kOk);
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software^Qorvel^Connection", "Sep", "a\x1e" "b"), zor::registry::kOk);
    std::string text = FileText();
    EXPECT_NE(text.find("[Software\\Qorvel\\Connection]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"ServerAddress\"=\"caf\xc3\xa9 server\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Sep\"=\"a\\x1eb\"\n"), std::string::npos) << text;
    struct stat st {};
    ASSERT_EQ(stat(HiveFile(Hive::CurrentUser).c_str(), &st), 0);
    // Masking with 077 keeps the group and other permission bits; they must all be zero.
    EXPECT_EQ(st.st_mode & 077, 0u) << "settings are the user's alone";
}

// The parser has to accept ";" comment lines, CRLF line endings, blank lines, spaces around
// brackets and "=", and leading tabs. Since all of these are valid, nothing may be set aside.
TEST_F(RegistryTest, HandEditedFileIsRead) {
    WriteFile("; my settings\r\n"
              "  [Software\\Qorvel\\WEXSYNC\\MRUServerData]  \r\n"
              "\"MRUServers\" = \"10.0.0.5;alpha\"   \n"
              "\n"
              "[Software\\Qorvel\\Connection]\n"
              "\t\"ServerPort\"=\"9300\"\n");
    std::string v;
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software^Qorvel^WEXSYNC^MRUServerData", "MRUServers", v), zor::registry::kOk);
    EXPECT_EQ(v, "10.0.0.5;alpha");
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software^Qorvel^Connection", "ServerPort", v), zor::registry::kOk);
    EXPECT_EQ(v, "9300");
    EXPECT_TRUE(FilesAside().isEmpty());
}

// Binary data containing a NUL, a four-byte dword and an expandable string must each come back
// with the same type and the same bytes after the file is reread.
TEST_F(RegistryTest, TypedValuesKeepTheirType) {
    Value bin{kTypeBinary, std::string("\x0a\xff\x00", 3)};
    Value dword{kTypeDWord, std::string("\x03\x00\x00\x00", 4)};
    Value expand{kTypeExpandString, "%HOME%\\x"};
    ASSERT_EQ(SetTypedValue(Hive::LocalMachine, "SOFTWARE^Description^Rpc", "NetworkAddress", bin), zor::registry::kOk);
    ASSERT_EQ(SetTypedValue(Hive::LocalMachine, "SOFTWARE^Description^Rpc", "Number", dword), zor::registry::kOk);
    ASSERT_EQ(SetTypedValue(Hive::LocalMachine, "SOFTWARE^Description^Rpc", "Path", expand), zor::registry::kOk);
    WriteFile(FileText(Hive::LocalMachine), Hive::LocalMachine);  // force a reread
    Value v;
    ASSERT_EQ(GetTypedValue(Hive::LocalMachine, "SOFTWARE\\Description\\Rpc", "NetworkAddress", v), zor::registry::kOk);
    EXPECT_EQ(v.type, kTypeBinary);
    EXPECT_EQ(v.data, bin.data);
    ASSERT_EQ(GetTypedValue(Hive::LocalMachine, "SOFTWARE\\Description\\Rpc", "Number", v), zor::registry::kOk);
    EXPECT_EQ(v.type, kTypeDWord);
    EXPECT_EQ(v.data, dword.data);
    ASSERT_EQ(GetTypedValue(Hive::LocalMachine, "SOFTWARE\\Description\\Rpc", "Path", v), zor::registry::kOk);
    EXPECT_EQ(v.type, kTypeExpandString);
    EXPECT_EQ(v.data, expand.data);
}

// Every bad call must return its error and set LastErrorText. A GetValue with the same path and
// name must leave the output untouched. For a bad path or name, GetValue reports the same error as
// SetValue. The too-long value has a valid path and was never stored, so reading it gives
// kErrNotFound. Afterwards the file must be exactly as it was.
TEST_F(RegistryTest, BadInputGivesClearErrorsAndChangesNothing) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "A", "v", "kept"), zor::registry::kOk);
    const std::string before = FileText();
    struct Case {
        const char *what;
        std::string path, name, value;
        long error;
    } cases[] = {
        {"empty key name in the middle", "A\\\\B", "v", "x", kErrBadPathname},
        {"empty key name at the end", "A^", "v", "x", kErrBadPathname},
        {"empty key name at the start", "\\A", "v", "x", kErrBadPathname},
        {"key name too long", std::string(256, 'k'), "v", "x", zor::registry::kErrNameTooLong},
        {"value name too long", "A", std::string(kMaxValueNameLength + 1, 'n'), "x", zor::registry::kErrNameTooLong},
        {"value too long", "A", "w", std::string(kMaxValueDataLength + 1, 'x'), kErrInvalidParameter},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SetValue(Hive::CurrentUser, c.path, c.name, c.value), c.error) << c.what;
        EXPECT_FALSE(LastErrorText().empty()) << c.what;
        std::string slot = "untouched";
        EXPECT_EQ(GetValue(Hive::CurrentUser, c.path, c.name, slot),
                  c.error == kErrInvalidParameter ? kErrNotFound : c.error)
            << c.what;
        EXPECT_EQ(slot, "untouched") << c.what;
    }
    EXPECT_EQ(FileText(), before);

    // The limits themselves are allowed.
    EXPECT_EQ(SetValue(Hive::CurrentUser, std::string(255, 'k'), std::string(kMaxValueNameLength, 'n'),
                       std::string(kMaxValueDataLength, 'x')),
              zor::registry::kOk);
}

// A missing key or value gives kErrNotFound from every call that reads, lists, checks or deletes.
// It leaves the caller's output as it was, and LastErrorText names the missing path.
TEST_F(RegistryTest, MissingKeysAndValuesAreErrorTwo) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software\\Qorvel\\Zorvane\\Defaults", "ViewOption", "2"), zor::registry::kOk);
    std::string slot = "earlier";
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\Qorvel\\Nothing", "ViewOption", slot), kErrNotFound);
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\Qorvel\\Zorvane\\Defaults", "Nothing", slot), kErrNotFound);
    EXPECT_EQ(slot, "earlier");
    EXPECT_EQ(DeleteValue(Hive::CurrentUser, "Software\\Qorvel\\Zorvane\\Defaults", "Nothing"), kErrNotFound);
    EXPECT_EQ(DeleteKey(Hive::CurrentUser, "Software\\Nothing"), kErrNotFound);
    EXPECT_EQ(KeyExists(Hive::CurrentUser, "Software\\Nothing"), kErrNotFound);
    std::vector<std::string> names;
    EXPECT_EQ(ListSubkeyNames(Hive::CurrentUser, "Software\\Nothing", names), kErrNotFound);
    EXPECT_NE(LastErrorText().find("Software\\Nothing"), std::string::npos);
}

// Subkeys come back in name order: One, Three, Two. A key made empty by CreateKey survives a
// reread of the file. DeleteKey matches in any case, accepts "^", and removes everything below the
// key. Deleting the root, "", is refused as an invalid parameter.
TEST_F(RegistryTest, KeysAreMadeListedAndDeletedWithEverythingBelow) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "S\\Classes\\One\\Deep", "x", "1"), zor::registry::kOk);
    ASSERT_EQ(SetValue(Hive::CurrentUser, "S\\Classes\\Two", "y", "2"), zor::registry::kOk);
    ASSERT_EQ(CreateKey(Hive::CurrentUser, "S\\Classes\\Three"), zor::registry::kOk);
    std::vector<std::string> names;
    ASSERT_EQ(ListSubkeyNames(Hive::CurrentUser, "S\\Classes", names), zor::registry::kOk);
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Three", "Two"}));

    // An empty key survives a reread.
    WriteFile(FileText());
    EXPECT_EQ(KeyExists(Hive::CurrentUser, "S\\Classes\\Three"), zor::registry::kOk);

    ASSERT_EQ(DeleteKey(Hive::CurrentUser, "s^classes^one"), zor::registry::kOk);
    std::string v;
    EXPECT_EQ(GetValue(Hive::CurrentUser, "S\\Classes\\One\\Deep", "x", v), kErrNotFound);
    ASSERT_EQ(ListSubkeyNames(Hive::CurrentUser, "S\\Classes", names), zor::registry::kOk);
    EXPECT_EQ(names, (std::vector<std::string>{"Three", "Two"}));
    EXPECT_EQ(DeleteKey(Hive::CurrentUser, ""), kErrInvalidParameter);

    ASSERT_EQ(DeleteValue(Hive::CurrentUser, "S\\Classes\\Two", "Y"), zor::registry::kOk);
    ASSERT_EQ(ListValueNames(Hive::CurrentUser, "S\\Classes\\Two", names), zor::registry::kOk);
    EXPECT_TRUE(names.empty());
}

// Text given as a QString is stored as Latin-1. A character outside that range, whether in the
// value or in the key path, gives kErrNoTranslation, and nothing is written.
TEST_F(RegistryTest, QtTextMustBeLatin1) {
    EXPECT_EQ(SetQtValue(Hive::CurrentUser, QString("Software\\Qorvel"), QString("Name"), QString::fromUtf8("caf\xc3\xa9")), zor::registry::kOk);
    QString q;
    ASSERT_EQ(GetQtValue(Hive::CurrentUser, QString("Software\\Qorvel"), QString("Name"), q), zor::registry::kOk);
    EXPECT_EQ(q, QString::fromUtf8("caf\xc3\xa9"));

    const std::string before = FileText();
    EXPECT_EQ(SetQtValue(Hive::CurrentUser, QString("Software\\Qorvel"), QString("Name"), QString::fromUtf8("\xe2\x82\xac 5")),
              kErrNoTranslation);
    EXPECT_EQ(SetQtValue(Hive::CurrentUser, QString::fromUtf8("Software\\\xd0\x96"), QString("Name"), QString("x")),
              kErrNoTranslation);
    EXPECT_NE(LastErrorText().find("Latin-1"), std::string::npos);
    EXPECT_EQ(FileText(), before);
}

// The third line is not a valid value, so the whole file is treated as unusable. It is moved aside
// with its bytes unchanged, and the read reports kErrNotFound. Later writes start a new file.
// Across all three calls the warning on stderr appears only once.
TEST_F(RegistryTest, CorruptFileIsSetAsideOnceAndNeverOverwritten) {
    const std::string garbage = "[Software\\Qorvel]\n\"RefCount\"=\"1\"\nthis line is not a value\n";
    WriteFile(garbage);
    ::testing::internal::CaptureStderr();
    std::string v = "slot";
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\Qorvel", "RefCount", v), kErrNotFound);
    EXPECT_EQ(v, "slot");
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software\\Qorvel", "RefCount", "5"), zor::registry::kOk);
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\Qorvel", "RefCount", v), zor::registry::kOk);
    std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(err.find("cannot be used"), std::string::npos) << err;
    EXPECT_EQ(err.find("cannot be used"), err.rfind("cannot be used")) << "reported once: " << err;
    QStringList aside = FilesAside();
    ASSERT_EQ(aside.size(), 1);
    QFile f(QString::fromStdString(StoreFolder()) + "/" + aside[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), garbage);
    EXPECT_EQ(v, "5");
}

// Each text is broken in a different way: an unterminated string, a value before any key, a bad
// hex digit, bytes that are not valid UTF-8, and an empty key name. Each one adds exactly one file
// set aside, and listing the root still succeeds, with no keys.
TEST_F(RegistryTest, BrokenTextInTheFileIsCorruptToo) {
    const char *files[] = {
        "[Software\\Qorvel]\n\"a\"=\"unterminated\n",
        "\"value\"=\"before any key\"\n",
        "[K]\n\"b\"=hex(3):0g\n",
        "[K]\n\"c\"=\"\xff\xfe not utf-8\"\n",
        "[K\\\\L]\n",
    };
    int n = 0;
    for (const char *text : files) {
        WriteFile(text);
        ::testing::internal::CaptureStderr();
        std::vector<std::string> names;
        EXPECT_EQ(ListSubkeyNames(Hive::CurrentUser, "", names), zor::registry::kOk) << text;
        EXPECT_TRUE(names.empty()) << text;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(FilesAside().size(), ++n) << text;
    }
}

// The file that could not be read is set aside as a folder, and a new file can then be written in
// its place.
TEST_F(RegistryTest, UnreadableFileIsSetAside) {
    // A folder where the file should be cannot be read, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(HiveFile(Hive::CurrentUser))));
    ::testing::internal::CaptureStderr();
    std::string v;
    EXPECT_EQ(GetValue(Hive::CurrentUser, "K", "v", v), kErrNotFound);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(QDir(QString::fromStdString(StoreFolder())).entryList({"*.unreadable-*"}, QDir::Dirs).size(), 1);
    EXPECT_EQ(SetValue(Hive::CurrentUser, "K", "v", "1"), zor::registry::kOk);
}

// Two processes writing at once lose no update, and each sees the other's.
TEST_F(RegistryTest, ConcurrentWritersInSeveralProcessesLoseNothing) {
    // Written before the fork, so each child can check that it sees a value from another process.
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Shared", "parent", "here"), zor::registry::kOk);
    constexpr int kChildren = 4, kEach = 40;
    std::vector<pid_t> kids;
    for (int c = 0; c < kChildren; ++c) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int bad = 0;
            for (int i = 0; i < kEach; ++i) {
                std::string name = "c" + std::to_string(c) + "-" + std::to_string(i);
                if (SetValue(Hive::CurrentUser, "Shared", name, name) != zor::registry::kOk) ++bad;
            }
            std::string v;
            if (GetValue(Hive::CurrentUser, "Shared", "parent", v) != zor::registry::kOk || v != "here") ++bad;
            // _exit ends the child without running the test framework's exit handlers or any
            // destructors a second time; the exit status carries the result to the parent.
            _exit(bad ? 1 : 0);
        }
        kids.push_back(pid);
    }
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(SetValue(Hive::CurrentUser, "Shared", "p" + std::to_string(i), "x"), zor::registry::kOk);
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> names;
    ASSERT_EQ(ListValueNames(Hive::CurrentUser, "Shared", names), zor::registry::kOk);
    // 1 parent value, 40 "p" values and 4 × 40 child values make 201.
    EXPECT_EQ(names.size(), static_cast<size_t>(1 + kEach + kChildren * kEach));
    std::string v;
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Shared", "c3-39", v), zor::registry::kOk);
    EXPECT_EQ(v, "c3-39");
    // Only the hive file and its lock file may remain, so every temporary file used while saving
    // must have been renamed or removed.
    EXPECT_EQ(QDir(QString::fromStdString(StoreFolder())).entryList(QDir::Files),
              (QStringList{"CurrentUser.reg", "CurrentUser.reg.lock"}))
        << "no temporary files left behind";
}

// Inside a Batch, changes stay in memory and are readable by the batch itself until Commit writes
// them in one save. A nested batch's Commit leaves the saving to the outer batch. While the batch
// is open, another process's read blocks, which the 300 ms wait shows. A batch destroyed without a
// Commit drops its writes and its deletions alike.
TEST_F(RegistryTest, ABatchSavesItsChangesOnceAndHoldsTheHiveMeanwhile) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Shared", "before", "1"), zor::registry::kOk);
    const std::string onDisk = FileText();
    std::string v;
    {
        Batch batch(Hive::CurrentUser);
        ASSERT_EQ(SetValue(Hive::CurrentUser, "Shared", "a", "x"), zor::registry::kOk);
        ASSERT_EQ(SetValue(Hive::CurrentUser, "Shared^Deeper", "b", "y"), zor::registry::kOk);
        EXPECT_EQ(FileText(), onDisk) << "nothing written before the commit";
        EXPECT_EQ(GetValue(Hive::CurrentUser, "Shared", "a", v), zor::registry::kOk) << "the batch reads its own changes";
        EXPECT_EQ(v, "x");
        {
            Batch inner(Hive::CurrentUser);  // inside another batch: the outer one commits
            ASSERT_EQ(SetValue(Hive::CurrentUser, "Shared", "c", "z"), zor::registry::kOk);
            EXPECT_EQ(inner.Commit(), zor::registry::kOk);
        }
        EXPECT_EQ(FileText(), onDisk);

        // Another process waits for the hive until the commit.
        QProcess other;
        // ZOR_BIN_DIR must be set in the environment and name the folder that holds the zorreg
        // tool.
        other.start(QString::fromLocal8Bit(std::getenv("ZOR_BIN_DIR")) + "/zorreg", {"get", "HKCU", "Shared", "a"});
        ASSERT_TRUE(other.waitForStarted());
        EXPECT_FALSE(other.waitForFinished(300)) << "the other process did not wait";
        EXPECT_EQ(batch.Commit(), zor::registry::kOk);
        ASSERT_TRUE(other.waitForFinished(10000));
        EXPECT_EQ(other.exitCode(), 0);
        EXPECT_EQ(other.readAllStandardOutput().trimmed(), "x") << "it did not see the committed value";
    }
    for (auto [key, name, value] : {std::tuple{"Shared", "a", "x"}, {"Shared^Deeper", "b", "y"}, {"Shared", "c", "z"}}) {
        EXPECT_EQ(GetValue(Hive::CurrentUser, key, name, v), zor::registry::kOk) << name;
        EXPECT_EQ(v, value);
    }

    // A batch that ends without its commit leaves the store as it was.
    {
        Batch dropped(Hive::CurrentUser);
        ASSERT_EQ(SetValue(Hive::CurrentUser, "Shared", "never", "1"), zor::registry::kOk);
        ASSERT_EQ(DeleteValue(Hive::CurrentUser, "Shared", "before"), zor::registry::kOk);
    }
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Shared", "never", v), zor::registry::kErrNotFound);
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Shared", "before", v), zor::registry::kOk);
}

// Replacing the file with a folder makes the final rename fail, so Commit returns an error. The
// file is then restored from `before`, and a reread shows that the batch's change was not kept.
TEST_F(RegistryTest, ABatchWhoseCommitFailsKeepsNothingOfIt) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Shared", "kept", "1"), zor::registry::kOk);
    const std::string before = FileText();
    const QString file = QString::fromStdString(HiveFile(Hive::CurrentUser));
    {
        Batch batch(Hive::CurrentUser);
        ASSERT_EQ(SetValue(Hive::CurrentUser, "Shared", "new", "1"), zor::registry::kOk);
        // A folder where the file was: the save cannot rename over it.
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file + "/in-the-way"));
        EXPECT_NE(batch.Commit(), zor::registry::kOk);
    }
    ASSERT_TRUE(QDir(file).removeRecursively());
    WriteFile(before);
    std::string v;
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Shared", "new", v), zor::registry::kErrNotFound) << "a failed commit keeps nothing";
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Shared", "kept", v), zor::registry::kOk);
}

}  // namespace
