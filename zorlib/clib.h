// The general routine object: class CLib of ZorLib, created by its program
// identifier "LibClass.CLib", interface _CLib.
//
//     auto lib = zor::com::CreateObjectAs<zorlib::_CLib>("LibClass.CLib");
//     std::string internal;
//     lib->VADT("T+3", internal);
//
// Every member returns a status (0 on success) and hands its result back
// through its last argument. A member that meets a run-time error (overflow
// 6, subscript out of range 9, a missing WexLib routine 453 ...) returns
// RunTimeErrorStatus(number) and its result is not to be used. Flags are
// -1 (true) and 0 (false). Texts are Latin-1. Only the arguments the
// members correct (GetPiece's piece numbers, the key filters' key code) are
// taken by reference; the key filters write the filtered code back.
//
// Window handles are the handles the forms run time gives each window and
// control (Form::hWnd(), Control::hWnd()). Root keys: kHKeyCurrentUser,
// kHKeyLocalMachine.
#pragma once

#include "platform/com/com.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorlib {

using VBool = int16_t;  // -1 true, 0 false
constexpr VBool kTrue = -1;
constexpr VBool kFalse = 0;

constexpr int32_t kHKeyCurrentUser = static_cast<int32_t>(0x80000001u);
constexpr int32_t kHKeyLocalMachine = static_cast<int32_t>(0x80000002u);

// Status of a member that stopped on a run-time error.
constexpr long kRunTimeErrorBase = 0x800A0000L;
inline long RunTimeErrorStatus(int number) { return kRunTimeErrorBase | static_cast<long>(number & 0xFFFF); }
// The run-time error number a status carries (0 for success or another status).
inline int RunTimeErrorNumber(long status) {
    return (status & ~0xFFFFL) == kRunTimeErrorBase ? static_cast<int>(status & 0xFFFF) : 0;
}

// Run-time errors the members raise.
constexpr int kErrOverflow = 6;
constexpr int kErrSubscriptOutOfRange = 9;
constexpr int kErrFileNotFound = 53;      // WexLib or a system library missing
constexpr int kErrEntryNotFound = 453;    // a WexLib routine missing

// The program identifier of the class.
inline constexpr const char *kCLibProgId = "LibClass.CLib";

class _CLib : public virtual zor::com::Object {
public:
    // (1) Trailing "0"s of a number dropped; "" when not numeric or nothing is left.
    virtual long StripTrailZ(const std::string &sNum, std::string &result) = 0;
    // (2) A date or date expression to the server's internal form YYYMMDD[.HHMMSS], or "".
    virtual long VADT(std::string sDateTime, std::string &result) = 0;
    // (3) The list view selects whole rows.
    virtual long SetFullRowSelect(int32_t hWnd) = 0;
    // (4) Waits, letting the windows handle their events.
    virtual long Wait(int32_t lMilliSeconds) = 0;
    // (5) Centres a window on the screen (not when maximised or minimised).
    virtual long FormCenter(int32_t hWnd) = 0;
    // (6, 7) Height / width of the client area in twips, or -1.
    virtual long ClientHeight(int32_t hWnd, int16_t &result) = 0;
    virtual long ClientWidth(int32_t hWnd, int16_t &result) = 0;
    // (8-10) Index of the item with that text, or -1.
    virtual long InCombo(int32_t hWnd, const std::string &strText, int16_t &result) = 0;
    virtual long InList(int32_t hWnd, const std::string &strText, int32_t &result) = 0;
    virtual long InLV(int32_t hWnd, const std::string &sText, int32_t &result) = 0;
    // (11, 12) Free physical memory; free user address space (bytes).
    virtual long AvailPhys(int32_t &result) = 0;
    virtual long AvailVirtual(int32_t &result) = 0;
    // (13) Unselects every item of a list view.
    virtual long ClearListView(int32_t hWnd) = 0;
    // (14) Upper-case key filter.
    virtual long MakeUpper(const std::string &sText, int16_t &KeyAscii, int16_t bTextRequired,
                           zor::com::Variant &result) = 0;
    // (15, 16) Low 16 bits; value / 65536 rounded (halves to even).
    virtual long LoWord(int32_t lNum, int32_t &result) = 0;
    virtual long HiWord(int32_t lNum, int32_t &result) = 0;
    // (17) Decimal-number key filter of an edit box.
    virtual long FloatOnly(int32_t hWnd, int16_t &KeyAscii, int16_t nDecimalPlace, VBool bTextRequired,
                           zor::com::Variant &result) = 0;
    // (18) Digit key filter: 13 for a refused key, 0 for an Enter taken.
    virtual long NumberOnly(const std::string &sText, int16_t &KeyAscii, int16_t bTextRequired, int16_t &result) = 0;
    // (19, 20) Horizontal extent (pixels) and tab stops (dialog units) of a list box.
    virtual long SetListHScroll(int32_t hWnd, int16_t iWidth) = 0;
    virtual long SetListTabs(int32_t hWnd, const std::vector<int32_t> &cTabs) = 0;
    // (21) Selects an edit box's whole text.
    virtual long SelectText(int32_t hWnd) = 0;
    // (22) A file's version text, or "No File Version Available".
    virtual long GetFileVersion(const std::string &sFileName, std::string &result) = 0;
    // (23) Free disk space in units of 1,024,000 bytes.
    virtual long GetFreeDiskSpace(const std::string &sRootName, float &result) = 0;
    // (24) Index of the first selected list-view item, or -1.
    virtual long GetLVSelItem(int32_t hWnd, int32_t &result) = 0;
    // (25) A registry value's text ("" when missing or not text).
    virtual long GetRegVal(int32_t hBaseKey, std::string sKeyNames, std::string sValueName, std::string &result) = 0;
    // (26) Number text stepped up (past lMax: lMin).
    virtual long IncStr(const std::string &sVal, int32_t lValue, int32_t lMax, int32_t lMin, std::string &result) = 0;
    // (27) Whether a list-view item is selected.
    virtual long LVItemSelected(int32_t hWnd, VBool &result) = 0;
    // (28) Memory in use, percent.
    virtual long MemoryLoad(int32_t &result) = 0;
    // (29) Number of pieces (occurrences searched behind the previous one).
    virtual long PieceNo(const std::string &sStr, const std::string &sDelim, int16_t &result) = 0;
    // (30) A text repeated.
    virtual long StringOf(int16_t nNumber, const std::string &sS, std::string &result) = 0;
    // (31) Piece nPiece replaced.
    virtual long SetPiece(const std::string &sStr, const std::string &sPiece, const std::string &sDelim,
                          int16_t nPiece, std::string &result) = 0;
    // (32) Pieces iStart to iEnd; corrected piece numbers are written back.
    virtual long GetPiece(const std::string &sStr, const std::string &sDelim, int16_t &iStart, int16_t &iEnd,
                          std::string &result) = 0;
    // (33) A date-time expression evaluated and formatted; the text unchanged when it cannot be.
    virtual long DT(const std::string &sDateTime, const std::string &sFormatString, std::string &result) = 0;
    // (34) An internal date-time as display text.
    virtual long ConvertDT(const std::string &sDateTime, const std::string &sFormatString, std::string &result) = 0;
    // (35) Every occurrence replaced (the inserted text is not searched again).
    virtual long ReplaceStr(std::string sSource, std::string sReplace, std::string sReplaceWith,
                            std::string &result) = 0;
    // (36) Writes a registry text value; result 0 or the error number.
    virtual long SetRegValStr(int32_t hBaseKey, std::string sKeyNames, std::string sValueName, std::string sValue,
                              int32_t &result) = 0;
    // (37) Number text stepped down (below lMin: lMax).
    virtual long DecStr(const std::string &sVal, int32_t lValue, int32_t lMax, int32_t lMin, std::string &result) = 0;
    // (38, 39) Physical memory; user address space (bytes).
    virtual long TotalPhys(int32_t &result) = 0;
    virtual long TotalVirtual(int32_t &result) = 0;
    // (40) Characters translated (x of at most 20 characters).
    virtual long TR(const std::string &x, const std::string &CHFRM, const std::string &CHTO, std::string &result) = 0;
    // (41) Whether a text is a date or a date expression.
    virtual long DateOK(const std::string &sDate, VBool &result) = 0;
    // (42) Digits after the point.
    virtual long DecPlace(const std::string &sNum, int16_t &result) = 0;
    // (43) Error box (caption "Error").
    virtual long ErrMsg(const std::string &sMsg) = 0;
    // (44) Whether the file can be opened for reading.
    virtual long FileExists(const std::string &sFileName, VBool &result) = 0;
    // (45) Focus state to a list-view item counted from 1.
    virtual long SetLViewItemFocus(int32_t hWnd, int32_t nIndex) = 0;
    // (46) Question box (caption "Confirm"): 6 Yes, 7 No.
    virtual long GetYesOrNo(const std::string &sPrompt, int16_t &result) = 0;
    // (47) Information box (caption "Information").
    virtual long InfoMsg(const std::string &sMsg) = 0;
    // (48) Whether a text is all digits.
    virtual long IsInteger(const std::string &sVal, VBool &result) = 0;
    // (49) Whether a text is a time.
    virtual long TimeOK(const std::string &sTime, VBool &result) = 0;
    // (50, 51) The running system's name and version ("6.01").
    virtual long WindowsType(std::string &result) = 0;
    virtual long WindowsVersion(std::string &result) = 0;
    // (52) Lines of an edit box.
    virtual long LineCount(int32_t hWind, int32_t &result) = 0;
    // (53) One line of an edit box, counted from 1.
    virtual long GetLine(int32_t hWind, int32_t lLineNo, std::string &result) = 0;
};

}  // namespace zorlib
