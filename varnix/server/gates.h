// The security keys that guard the stand-in's data: one table of every
// remote procedure, screened walk ("SC:tag|routine") and file that a key
// guards, consulted by the dispatch of remote procedures and by the
// record-set reads ("WEX GENLIST") and writes ("WEX FILER"). The client
// gates the same paths by the same keys; the server refuses what a user
// without the key asks for anyway.
//
// Keys are written "KEY1;KEY2": holding any one of them is enough (a path
// reached from several windows answers the key of each). An empty column
// leaves that access open. Programmers hold every key.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnix {

struct Request;

enum class GateKind { Procedure, Walk, File };

struct Gate {
    GateKind kind;
    // Procedure name, screened walk "SC:TAG|ROUTINE" (the routine is
    // compared without regard to case) or file name.
    const char *name;
    // A procedure whose action is named in its request: the row holds for
    // that action only. Piece `actionPiece` ("^"-pieces counted from 1, the
    // name being 1), and of it the first "|"-piece when `actionInBars`.
    const char *action = "";
    int actionPiece = 0;
    bool actionInBars = false;
    // Reading: a procedure that answers data, a walk, a file's records.
    const char *read = "";
    // Changing: a procedure that files, a file's adds and edits.
    const char *change = "";
    // Removing a file's entries; empty: as changing.
    const char *remove = "";
    // What the refusal calls the request ("deleting a problem"); empty: its
    // name.
    const char *what = "";
};

// The whole table, in the order it is kept.
const std::vector<Gate> &Gates();

// The keys of a column, split.
std::vector<std::string> GateKeys(const char *column);

using KeyCheck = std::function<bool(const std::string &key)>;

// Each returns "" when the user may go on, else the refusal's text.
std::string ProcedureRefusal(const Request &request, const KeyCheck &hasKey);
// A list request of the file by the cross-reference `xref` ("" or an index
// or "SC:...").
std::string ListRefusal(const std::string &fileName, const std::string &xref, const KeyCheck &hasKey);
// A filing of the file in mode "C", "M" or "D".
std::string FilingRefusal(const std::string &fileName, const std::string &mode, const KeyCheck &hasKey);

} // namespace varnix
