/*
 * Embeds the library's version data through the platform's version macro, and exports
 * wexlib_version by name with C linkage, returning the same version text.
 */
#include "platform/runtime/fileversion.h"

ZOR_FILE_VERSION_INFO("FileVersion=" ZOR_VERSION_TEXT "\n"
                      "ProductVersion=" ZOR_VERSION_TEXT "\n"
                      "FileDescription=WexLib general routines\n"
                      "InternalName=wexlib\n"
                      "OriginalFilename=libwexlib.so\n"
                      "ProductName=Zorvane\n"
                      "CompanyName=Qorvel\n")

extern "C" const char *wexlib_version() { return ZOR_VERSION_TEXT; }
