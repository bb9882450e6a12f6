// WexLib's routines, looked up by name on their first call.
#pragma once

#include <cstdint>
#include <string>

namespace zorlib::wex {

// Each raises the run-time error 53 when WexLib cannot be found and 453
// when it lacks the routine.
int32_t InComboBox(int32_t hWnd, const std::string &text);
int32_t InListBox(int32_t hWnd, const std::string &text);
int32_t InListView(int32_t hWnd, const std::string &text);
int32_t ClearLVBox(int32_t hWnd);
int32_t GetLVSelectedItem(int32_t hWnd);
int32_t SetLVItemFocus(int32_t hWnd, int32_t itemNumber);
std::string GetFileVers(const std::string &fileName);
// 0 and the value's text form in `text`, or an error number with `text` unchanged.
int32_t GetRegistryValue(int32_t rootKey, const std::string &keyPath, const std::string &valueName, std::string &text);
int32_t SetRegistryValueStr(int32_t rootKey, const std::string &keyPath, const std::string &valueName,
                            const std::string &value);

}  // namespace zorlib::wex
