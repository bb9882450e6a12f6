// Record-set requests written and replies read as raw text, the way the
// client's record set does, for the stand-in's tests.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "varnix/server/reply.h"

namespace varnix::rawrs {

// RS ends each reply piece. REC begins each record and joins filing items. P joins an item's path
// to its value in replies, and a field to its entry numbers in filing items.
inline const std::string RS = "\x1e", REC = "\xaf", V = "\x14", P = "\x19";

// One record of a list reply: its entry number, then its items in reply order, each a path, P and
// a value.
struct Record {
  std::string ien;
  std::vector<std::string> items;
  bool has(const std::string &item) const {
    for (const auto &i : items)
      if (i == item)
        return true;
    return false;
  }
  // The values of the items whose path is `path`, in reply order.
  std::vector<std::string> values(const std::string &path) const {
    // A match needs P right after the path, so path "1" does not pick up items of path "10".
    std::vector<std::string> out;
    for (const auto &i : items)
      if (i.size() > path.size() && i.compare(0, path.size(), path) == 0 && i[path.size()] == P[0])
        out.push_back(i.substr(path.size() + 1));
    return out;
  }
};

struct ListReply {
  bool error = false;
  std::string errorText;
  // Both stay -1 for an error reply; more also stays -1 when the header has no second piece.
  int count = -1, more = -1;
  std::vector<Record> records;
  std::vector<std::string> iens() const {
    std::vector<std::string> out;
    for (const auto &r : records)
      out.push_back(r.ien);
    return out;
  }
};

// Reads a list reply the way the record set does.
inline ListReply parseList(const std::string &reply) {
  ListReply r;
  auto recs = SplitPieces(reply, '\x1e');
  // The first RS piece is the header, and "-1" there marks an error whose text is the next piece.
  // Otherwise atoi of the whole reply reads the count up to the first '^'. Each piece after a REC
  // is one record: the text before V is its entry number, and the rest splits on RS with empty
  // pieces dropped.
  if (recs[0] == "-1") {
    r.error = true;
    r.errorText = recs.size() > 1 ? recs[1] : "";
    return r;
  }
  r.count = std::atoi(reply.c_str());
  auto head = SplitPieces(recs[0], '^');
  r.more = head.size() > 1 ? std::atoi(head[1].c_str()) : -1;
  auto parts = SplitPieces(reply, '\xaf');
  for (size_t k = 1; k < parts.size(); ++k) {
    Record rec;
    size_t v = parts[k].find('\x14');
    rec.ien = parts[k].substr(0, v);
    if (v != std::string::npos)
      for (const auto &item : SplitPieces(parts[k].substr(v + 1), '\x1e'))
        if (!item.empty())
          rec.items.push_back(item);
    r.records.push_back(rec);
  }
  return r;
}

inline std::string genlist(const std::string &file, const std::string &ien, const std::string &xref,
                           const std::string &max, const std::string &start, const std::string &finish,
                           const std::string &fields, const std::string &direction = "",
                           const std::string &screen = "", const std::string &id = "OBJ1",
                           const std::string &condition = "") {
  // The third piece is "1" only when no entry number is given; the condition goes last, after the
  // object id.
  return "WEX GENLIST^" + file + "^" + ien + "^" + (ien.empty() ? "1" : "") + "^" + xref + "^" + max + "^" + start +
         "^" + finish + "^" + fields + "^" + direction + "^" + screen + "^" + id + "^" + condition;
}

inline std::string filer(const std::string &file, const std::vector<std::string> &items, const std::string &mode) {
  std::string r = "WEX FILER^" + file + "^";
  // Items are joined by REC, and the mode is followed by a trailing '^'.
  for (size_t i = 0; i < items.size(); ++i)
    r += (i ? "\xaf" : "") + items[i];
  return r + "^" + mode + "^";
}
inline std::string item(const std::string &field, const std::string &value) { return field + V + value; }
inline std::string item(const std::string &field, const std::string &iens, const std::string &value) {
  return field + P + iens + V + value;
}

} // namespace varnix::rawrs
