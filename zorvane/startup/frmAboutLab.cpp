/*
 * Lays out the about box at fixed positions and fills it on load. Library versions and the system
 * type come from exports in wexlib, resolved at the moment of each call. Memory comes from the
 * system's page counts, and the network card address comes from the server object.
 */
#include "zorvane/startup/frmAboutLab.h"

#include "platform/com/com.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"

#include <cstdlib>
#include <unistd.h>

namespace zorvane {

namespace {

using TextFn = char *();
using FileTextFn = char *(const char *);

// Copies a returned C string and releases it with free, so each export's text is taken as malloc
// memory. A null pointer gives an empty string.
std::string Taken(char *text) {
    std::string s = text ? text : "";
    if (text) std::free(text);
    return s;
}

std::string SystemType() {
    // If the export is absent, the system caption is left empty.
    auto type = zor::com::ResolveExportAs<TextFn>("wexlib", "GetWindowsType");
    return type ? Taken(type()) : std::string();
}

} // namespace

std::string LibraryVersion(const std::string &baseName) {
    auto fileVers = zor::com::ResolveExportAs<FileTextFn>("wexlib", "GetFileVers");
    // When the export cannot be resolved, each version label shows this fixed text.
    if (!fileVers) return "No File Version Available";
    return Taken(fileVers(zor::com::FindLibrary(baseName).c_str()));
}

std::function<uint64_t()> &TotalPhysicalMemory() {
    // Held in a static std::function so tests can assign a replacement. The default multiplies
    // page count by page size and gives 0 when either is unavailable.
    static std::function<uint64_t()> total = [] {
        long pages = sysconf(_SC_PHYS_PAGES);
        long size = sysconf(_SC_PAGE_SIZE);
        return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : uint64_t(0);
    };
    return total;
}

std::string MemoryText(uint64_t totalBytes) {
    // Whole kilobytes by integer division. For example, 8589934592 bytes become 8388608 and show
    // as 8,388,608 K; anything under 1024 bytes shows 0 K.
    const uint64_t kb = totalBytes / 1024;
    if (kb == 0) return "0 K";
    return rt::Format(double(kb), "#,#") + " K";
}

frmAboutLab::frmAboutLab() : Form("frmAboutLab") {
    SetCaption("About Zorvane");
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 3990, 3795);

    Image1.Move(240, 120, 480, 480);
    Image1.SetStretch(true);
    Image1.LoadPicture(zor::App::Path() + "/Help/zorvane.png");
    lblProgram.Move(900, 0, 2520, 240);
    lblProgram.SetAlignment(zor::vbCenter);
    lblProgram.SetFontBold(true);
    lblVersion.Move(900, 240, 2520, 240);
    lblVersion.SetAlignment(zor::vbCenter);
    Line1.SetPoints(0, 840, 3990, 840);

    struct Row {
        zor::Label &caption;
        zor::Label &value;
        int top;
    };
    Row rows[] = {{Label1, lblWindVersion, 1080},         {Label3, lblAvailMem, 1320},
                  {lblDiskSpaceCapt, lblDiskSpace, 1560}, {Label5, lblWexVantor, 1800},
                  {Label6, lblDLLVersion, 2010},          {Label7, lblCLibVersion, 2235},
                  {lblNetCard, lblCardAddress, 2460}};
    for (Row &r : rows) {
        r.caption.Move(60, r.top, 2280, 225);
        r.caption.SetAlignment(zor::vbRightJustify);
        r.value.Move(2400, r.top, 1500, 225);
        r.value.SetForeColor(zor::vbBlue);
    }
    // Set after the loop, which would otherwise put it back at 2400.
    lblWexVantor.SetLeft(2415);
    lblDiskSpaceCapt.SetVisible(false);

    cmdOK.Move(1590, 3330, 975, 375);
    cmdOK.SetDefault(true);
    // OK is both the default and the cancel button, so Enter and Escape both close the box.
    cmdOK.SetCancel(true);
    cmdOK.Click = [this] { Unload(); };
}

void frmAboutLab::Form_Load() {
    SetFormWindowState(*this);
    std::string card;
    if (auto server = goServer.Get()) server->get_CardAddress(card);
    // The address row appears only when the server reports an address.
    lblNetCard.SetVisible(!card.empty());
    lblCardAddress.SetVisible(!card.empty());
    if (!card.empty()) lblCardAddress.SetCaption(card);
    lblProgram.SetCaption("Qorvel Zorvane");
    lblVersion.SetCaption("Version " + std::to_string(zor::App::Major()) + "." +
                          std::to_string(zor::App::Minor()) + "." +
                          std::to_string(zor::App::Revision()));
    lblDLLVersion.SetCaption(LibraryVersion("wexlib"));
    lblWexVantor.SetCaption(LibraryVersion("vantor"));
    lblCLibVersion.SetCaption(LibraryVersion("zorlib"));
    lblWindVersion.SetCaption(SystemType());
    lblAvailMem.SetCaption(MemoryText(TotalPhysicalMemory()()));
}

} // namespace zorvane
