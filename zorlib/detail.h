// The routines behind CLib's members, as plain C++. A routine that meets a
// run-time error throws RunTimeError; the members turn it into their status.
#pragma once

#include <cstdint>
#include <string>

namespace zorlib::detail {

struct RunTimeError {
    int number;
};
[[noreturn]] void Raise(int number);

// Texts and pieces (occurrences never overlap).
int16_t PieceNo(const std::string &sStr, const std::string &sDelim);
std::string GetPiece(const std::string &sStr, const std::string &sDelim, int16_t &iStart, int16_t &iEnd);
std::string GetPiece(const std::string &sStr, const std::string &sDelim, int first, int last);
std::string SetPiece(const std::string &sStr, const std::string &sPiece, const std::string &sDelim, int16_t nPiece);
std::string StringOf(int16_t nNumber, const std::string &sS);
std::string ReplaceStr(const std::string &sSource, const std::string &sReplace, const std::string &sReplaceWith);
std::string TR(const std::string &x, const std::string &from, const std::string &to);
std::string IncStr(const std::string &sVal, int32_t lValue, int32_t lMax, int32_t lMin);
std::string DecStr(const std::string &sVal, int32_t lValue, int32_t lMax, int32_t lMin);
bool IsInteger(const std::string &sVal);
int16_t DecPlace(const std::string &sNum);
int32_t LoWord(int32_t lNum);
int32_t HiWord(int32_t lNum);

// Key filters: the filtered key code (13 refused, 0 an Enter taken).
int16_t NumberOnly(const std::string &sText, int16_t keyAscii, int16_t bTextRequired);
int16_t MakeUpper(const std::string &sText, int16_t keyAscii, int16_t bTextRequired);
// `text` is the edit box's text as it will be once the key replaces the selection.
int16_t FloatOnly(const std::string &text, int16_t keyAscii, int16_t nDecimalPlace, bool bTextRequired);
// The text an edit box will hold once a key replaces its selection, from
// the box's text and its selection answer (start in the low word, end in
// the high word).
std::string TextAfterSelection(const std::string &text, int32_t selectionAnswer);

// Server dates and date expressions.
std::string StripTrailZ(const std::string &sNum);
std::string VADT(const std::string &sDateTime);
std::string ConvertDT(const std::string &sDateTime, const std::string &sFormatString);
std::string DT(const std::string &sDateTime, const std::string &sFormatString);
bool DateOK(const std::string &sDate);
bool TimeOK(const std::string &sTime);
bool ValidTimeText(const std::string &s);
bool ValidDateText(const std::string &s);
std::string NormalizeTimeText(const std::string &s);
std::string NormalizeDateText(const std::string &s);

}  // namespace zorlib::detail
