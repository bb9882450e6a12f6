// M-style globals: trees of text nodes addressed by a global name and a list
// of subscripts, ordered in M collation (canonical numbers first, in numeric
// order, then other texts byte by byte). Stored in SQLite; every node is also
// held in memory so reads and walks never touch the database.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace varnix {

using Subs = std::vector<std::string>;

// True when s is an M canonical number: "0", "12", "-3", ".5", "-1.25";
// not "01", "1.", "1.50", "-0", "+1", "1E3", "".
bool IsCanonicalNumber(const std::string &s);

// M collation of two subscripts: <0, 0 or >0.
int CollateSubscripts(const std::string &a, const std::string &b);

// Order-preserving byte encoding of one subscript (memcmp order == collation).
std::string EncodeSubscript(const std::string &s);

class Globals {
public:
  // path ":memory:" (or empty) keeps everything in memory.
  static std::unique_ptr<Globals> Open(const std::string &path, std::string *error = nullptr);
  static std::unique_ptr<Globals> OpenMemory() { return Open(":memory:"); }
  ~Globals();

  Globals(const Globals &) = delete;
  Globals &operator=(const Globals &) = delete;

  // Value of a node; false (and value untouched) when the node holds no value.
  bool get(const std::string &global, const Subs &subs, std::string *value) const;
  // Value of a node or "" ($G).
  std::string get(const std::string &global, const Subs &subs) const;
  // Empty subscripts are refused (false).
  bool set(const std::string &global, const Subs &subs, const std::string &value);
  // Removes the node and everything below it.
  void kill(const std::string &global, const Subs &subs);
  // $D: 0 none, 1 value only, 10 descendants only, 11 both.
  int data(const std::string &global, const Subs &subs) const;
  // $O: the subscript that follows (direction 1) or precedes (direction -1)
  // the last subscript of subs among its siblings. An empty last subscript
  // starts from the beginning/end. "" when there is none.
  std::string order(const std::string &global, const Subs &subs, int direction = 1) const;
  // Calls visit with the subscripts and value of every node of one global,
  // in collation order, until it returns false; `shared` counts the leading
  // subscripts the node has in common with the one before (0 for the
  // first). The store is locked meanwhile: visit reads the store but never
  // writes it.
  void walk(const std::string &global,
            const std::function<bool(const Subs &subs, size_t shared, const std::string &value)> &visit) const;
  // Number of nodes with a value in one global (for tests and diagnostics).
  size_t nodeCount(const std::string &global) const;
  // Names of the globals that hold nodes, sorted.
  std::vector<std::string> globalNames() const;

  // Every node as bytes, and back: restore() fills an empty store kept in
  // memory only; false (the store left empty) for any other store or for
  // bytes that are not a whole snapshot.
  std::string snapshot() const;
  bool restore(const std::string &bytes);
  // True for a store without a file.
  bool inMemory() const;

  // Transactions nest; only the outermost commit reaches the database. The
  // store's lock is held for the life of a transaction, so a request that
  // writes sees and leaves a consistent store.
  void begin();
  bool commit();
  void rollback();

  // Scoped transaction: rolls back unless committed.
  class Transaction {
  public:
    explicit Transaction(Globals &g) : g_(g) { g_.begin(); }
    ~Transaction() {
      if (!done_)
        g_.rollback();
    }
    bool commit() {
      done_ = true;
      return g_.commit();
    }
    void rollback() {
      done_ = true;
      g_.rollback();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

  private:
    Globals &g_;
    bool done_ = false;
  };

  // For readers that need several calls to see one state.
  std::recursive_mutex &mutex() const { return mutex_; }

  const std::string &lastError() const { return lastError_; }

private:
  friend std::string DumpGlobalsText(const Globals &g, const std::string &global);
  Globals();
  struct Impl;
  std::unique_ptr<Impl> d_;
  mutable std::recursive_mutex mutex_;
  std::string lastError_;
};

// Plain-text global data, one node a line, for fixtures:
//   ^DPT(1,0)="DOE,JANE^F^2650412"
//   ^DPT("B","DOE,JANE",1)=""
//   ^X(1,"TEXT")="a"_$C(30)_"b"
// Blank lines and lines starting with "#" or ";" are skipped.
bool LoadGlobalsText(Globals &g, const std::string &text, std::string *error);
bool LoadGlobalsFile(Globals &g, const std::string &path, std::string *error);
// The whole of a file; false when it cannot be read.
bool ReadWholeFile(const std::string &path, std::string *text);
// Writes a file whole (owner only): a reader sees the old file or the new
// one, never a part. False when it cannot be written.
bool WriteWholeFile(const std::string &path, const std::string &text);
// Writes every node of one global (or all globals when empty) in that form.
std::string DumpGlobalsText(const Globals &g, const std::string &global = std::string());
// Formats one subscript or value the way the text form writes it.
std::string QuoteMValue(const std::string &s);
// Reads the quoted text starting at line[pos] ('"'), a doubled quote standing
// for one, appending it to out; pos ends past the closing quote. False when
// the quote is never closed.
bool ReadQuotedText(const std::string &line, size_t &pos, std::string &out);

} // namespace varnix
