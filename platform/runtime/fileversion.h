// Version data kept inside a library or program file, so that it can be read
// from the file without loading it (the about box shows it, and the general
// routines' GetFileVers reads it).
//
// Put one use in one source file of the library:
//
//     ZOR_FILE_VERSION_INFO("FileVersion=1.0.0\n"
//                           "FileDescription=General routines\n")
//
// Items are "Name=text" lines. The block starts with the bytes 1,
// "ZorFileVersionInfo", 2 and ends with the byte 3; readers take the first
// well-formed block of a file.
#pragma once

#define ZOR_FILE_VERSION_INFO(items)                                              \
    __attribute__((used)) static const char zor_file_version_info_block[] =       \
        "\001ZorFileVersionInfo\002" items "\003";
