// Reply forms of remote procedures. Every helper ends the last record with a
// separator, so the end byte 4 that the transport appends never sticks to a
// value the client reads.
#pragma once

#include <string>
#include <vector>

namespace varnix {

constexpr char kRecordSep = '\x1e'; // character 30
constexpr char kEndByte = '\x04';
constexpr char kServerErrorMark = '\x18'; // character 24

// "n" RS record RS record RS ... : the count record, then the data records.
std::string CountedReply(const std::vector<std::string> &records);
// "0" RS: no data.
std::string EmptyCountedReply();
// "-1" RS text RS: the error form, the text shown to the user.
std::string ErrorReply(const std::string &text);
// 24 text 24: what the server's error trap sends.
std::string ServerErrorReply(const std::string &text);

// Joins texts with a one-character separator.
std::string JoinPieces(const std::vector<std::string> &parts, char sep = '^');
// Splits on one character; "" gives one empty piece.
std::vector<std::string> SplitPieces(const std::string &text, char sep = '^');
// Piece n (from 1) of s; "" past the end.
std::string Piece(const std::string &s, char sep, int n);
// s with piece n replaced (pieces added as needed, trailing empties cut).
std::string SetPiece(const std::string &s, char sep, int n, const std::string &value);

} // namespace varnix
