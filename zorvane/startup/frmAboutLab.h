// The about box: the program's name and version, and facts support staff
// ask for: the system, the physical memory, the versions of the libraries
// the program loads and the machine's network address.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <cstdint>
#include <functional>

namespace zorvane {

class frmAboutLab : public zor::Form {
public:
    frmAboutLab();

    zor::Image Image1{*this, "Image1"};
    zor::Label lblProgram{*this, "lblProgram", "Program Name"};
    zor::Label lblVersion{*this, "lblVersion"};
    zor::Line Line1{*this, "Line1"};
    zor::Label Label1{*this, "Label1", "Windows Version:"};
    zor::Label lblWindVersion{*this, "lblWindVersion"};
    zor::Label Label3{*this, "Label3", "Physical Memory:"};
    zor::Label lblAvailMem{*this, "lblAvailMem"};
    zor::Label lblDiskSpaceCapt{*this, "lblDiskSpaceCapt", "Free Disk Space On C:"};
    zor::Label lblDiskSpace{*this, "lblDiskSpace"};
    zor::Label Label5{*this, "Label5", "VANTOR DLL Version:"};
    zor::Label lblWexVantor{*this, "lblWexVantor"};
    zor::Label Label6{*this, "Label6", "WexLib DLL Version:"};
    zor::Label lblDLLVersion{*this, "lblDLLVersion"};
    zor::Label Label7{*this, "Label7", "CLib DLL Version:"};
    zor::Label lblCLibVersion{*this, "lblCLibVersion"};
    zor::Label lblNetCard{*this, "lblNetCard", "NetWork Card Address:"};
    zor::Label lblCardAddress{*this, "lblCardAddress"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};

protected:
    void Form_Load() override;
};

// "#,# K" of a byte count (kilobytes, grouped; "0 K" for 0).
std::string MemoryText(uint64_t totalBytes);
// The file version of one of our libraries by its base name (or a path).
std::string LibraryVersion(const std::string &baseName);
// The machine's total physical memory in bytes; tests may replace it.
std::function<uint64_t()> &TotalPhysicalMemory();

} // namespace zorvane
