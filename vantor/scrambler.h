// The two code scramblers shared by the client library and the stand-in
// server. Both ends must hold the same rows: the server checks a code by
// scrambling what it knows and comparing with what arrived.
#pragma once

#include <string>

namespace vantor {

// Scrambles an access or verify code as it goes on the wire. The text is taken
// as it is (callers upper-case typed codes first); only its first 20
// characters count. The result has at most 20 characters and never holds "^".
std::string ScrambleCode(const std::string &text);

// Signature scrambler: upper-cases the text, uses its first 20 characters and
// gives 20 characters (empty text gives empty text).
std::string EncriptSig(const std::string &text);

// Row `row` (0..19) of scrambler set `set` (1 = codes, 2 = signatures); each
// row is an arrangement of the 94 printable characters other than "^".
// Exposed so tests can check the tables. Returns nullptr when out of range.
const char *ScramblerRow(int set, int row);

} // namespace vantor
