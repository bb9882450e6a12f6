/*
 * Embeds version information built from ZOR_VERSION_TEXT and exposes the same text through the
 * C-linkage function zorlib_version.
 */
#include "platform/runtime/fileversion.h"

ZOR_FILE_VERSION_INFO("FileVersion=" ZOR_VERSION_TEXT "\n"
                      "ProductVersion=" ZOR_VERSION_TEXT "\n"
                      "FileDescription=Qorvel General Routine Library\n"
                      "InternalName=zorlib\n"
                      "OriginalFilename=libzorlib.so\n"
                      "ProductName=Zorvane\n"
                      "CompanyName=Qorvel\n")

extern "C" const char *zorlib_version() { return ZOR_VERSION_TEXT; }
