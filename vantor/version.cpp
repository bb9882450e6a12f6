#include "platform/runtime/fileversion.h"

// Read from the file by the about box (through WexLib's GetFileVers).
ZOR_FILE_VERSION_INFO("FileVersion=1.0.0\n"
                      "ProductVersion=1.0.0\n"
                      "FileDescription=Vantor server data access\n"
                      "InternalName=vantor\n"
                      "OriginalFilename=libvantor.so\n"
                      "ProductName=Zorvane\n"
                      "CompanyName=Qorvel\n")

extern "C" const char *vantor_version() { return "1.0.0"; }
