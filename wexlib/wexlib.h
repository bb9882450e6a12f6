// WexLib: small general routines exported by name ("C" linkage), for callers
// that look them up at run time (zor::com::ResolveExport("wexlib", name)).
//
// Conventions:
// - Text arguments are NUL-terminated Latin-1 strings; a null pointer counts
//   as the empty text.
// - A text result is a newly allocated NUL-terminated string (malloc) that
//   the caller frees with free(); the empty text comes back as a null
//   pointer.
// - Root keys are the predefined numbers kWexKeyCurrentUser and
//   kWexKeyLocalMachine; key paths have "\" between key names (an empty key
//   name names the key reached so far).
// - Window arguments are the handles the forms run time gives each control
//   (Control::hWnd()).
// - Nothing is kept between calls.
#pragma once

#include <cstdint>

// Predefined root keys.
constexpr int32_t kWexKeyCurrentUser = static_cast<int32_t>(0x80000001u);
constexpr int32_t kWexKeyLocalMachine = static_cast<int32_t>(0x80000002u);

extern "C" {

// Writes a text value, creating missing keys on the path. 0 or the error
// number of the step that failed (keys created before it stay).
int32_t SetRegistryValueStr(int32_t rootKey, const char *keyPath, const char *valueName, const char *value);
// Reads a value: 0 and the value's text form in *slot ("String", char 30,
// the text; RegistryValueText in wexlib/core.h), or an error
// number (2 when a key or value is missing) with *slot untouched. The
// slot's earlier string is not freed.
int32_t GetRegistryValue(int32_t rootKey, const char *keyPath, const char *valueName, char **slot);

// The running system's name and version number ("Linux 6.1.0"), or the empty text.
char *GetWindowsType();
// A file's "FileVersion", or "No File Version Available".
char *GetFileVers(const char *fileName);
// Any item of a file's version data, or "No " item " Info Available".
char *GetFileVersInfo(const char *fileName, const char *itemName);

// Pieces first to last of `text` cut by `delim` (WexLib's rules: after an
// occurrence the search goes on one character after its start).
char *GetPiece(const char *text, const char *delim, int32_t first, int32_t last);
int32_t PieceNo(const char *text, const char *delim);

// The most copies the named printer takes, or -1 when it is unknown.
int32_t CopyNo(const char *deviceName);

// List views, list boxes and combo boxes by handle. Indexes count from 0.
int32_t GetLVSelectedItem(int32_t hWnd);
int32_t SetLVItemFocus(int32_t hWnd, int32_t itemNumber);  // item counted from 1; always 1
int32_t ClearLVBox(int32_t hWnd);                          // unselects every item; always 1
int32_t InListView(int32_t hWnd, const char *text);        // exact text, case ignored
int32_t InListBox(int32_t hWnd, const char *text);         // exact text and case
int32_t InComboBox(int32_t hWnd, const char *text);        // exact text and case
}
