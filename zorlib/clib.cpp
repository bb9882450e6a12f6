// Class CLib: the general routine object, and the library's registration
// and class factory.
#include "zorlib/clib.h"

#include "platform/controls/listview.h"
#include "platform/forms/control.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "zorlib/detail.h"
#include "zorlib/wexbind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace zorlib {

namespace {

using detail::Raise;
using detail::RunTimeError;

// Runs a member's body; a run-time error becomes the member's status.
template <class Body>
long Run(Body &&body) {
    // Every wrapped member returns 0 on success. A RunTimeError reports its own number, out of
    // memory reports 7 and any other exception reports 5, each through RunTimeErrorStatus, so no
    // exception leaves the member.
    try {
        body();
        return 0;
    } catch (const RunTimeError &e) {
        return RunTimeErrorStatus(e.number);
    } catch (const std::bad_alloc &) {
        return RunTimeErrorStatus(7);  // out of memory
    } catch (...) {
        return RunTimeErrorStatus(5);  // invalid procedure call
    }
}

// Maps a C++ bool onto the library's kTrue and kFalse values.
VBool Flag(bool b) { return b ? kTrue : kFalse; }

int16_t To16(long v) {
    // A value outside the int16 range raises kErrOverflow instead of being truncated, and Run
    // turns that into the member's status.
    if (v > 32767 || v < -32768) Raise(kErrOverflow);
    return static_cast<int16_t>(v);
}

// Saturates a 64-bit count into 31 bits. For example, 8 GiB gives INT_MAX, and a negative value
// gives 0.
int32_t Clamp32(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < 0) return 0;
    return static_cast<int32_t>(v);
}

// Returns null when the handle names no control or a control that is not a TextBox.
zor::TextBox *TextBoxOf(int32_t hWnd) { return dynamic_cast<zor::TextBox *>(zor::ControlFromHandle(hWnd)); }

// The line of an edit box, counted from 1, up to its first 255 characters.
std::string EditLine(int32_t hWnd, int32_t lineNo) {
    // A single-line box returns its whole text for any positive line number. A multi-line box uses
    // the index lineNo - 1 and gives empty text past LineCount. The text is cut at 255 characters,
    // then at the first NUL.
    if (lineNo <= 0) return std::string();
    zor::TextBox *box = TextBoxOf(hWnd);
    if (!box) return std::string();
    std::string line;
    if (!box->MultiLine()) {
        line = box->Text();
    } else {
        if (lineNo > box->LineCount()) return std::string();
        line = box->Line(lineNo - 1);
    }
    if (line.size() > 255) line.resize(255);
    return line.substr(0, line.find('\0'));
}

// The selection of an edit box as its window answers for it: the start in
// the low 16 bits, the end in the high 16 bits.
int32_t SelectionAnswer(int32_t hWnd) {
    zor::TextBox *box = TextBoxOf(hWnd);
    if (!box) return 0;
    // For example, SelStart 3 and SelLength 4 give end 7 and the answer 0x00070003. Values above
    // 65535 keep only their low 16 bits, and a missing box answers 0.
    uint32_t start = static_cast<uint32_t>(box->SelStart());
    uint32_t end = start + static_cast<uint32_t>(box->SelLength());
    return static_cast<int32_t>(((end & 0xFFFFu) << 16) | (start & 0xFFFFu));
}

// All sizes are in bytes. load is the used share of physical memory as a percentage.
struct MemoryStatus {
    long long totalPhys = 0, availPhys = 0, totalVirtual = 0, availVirtual = 0;
    int load = 0;
};

MemoryStatus ReadMemoryStatus() {
    MemoryStatus m;
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long value;
    std::string unit;
    // Only MemTotal and MemAvailable are used; their values come in kB and are scaled to bytes.
    // Each line's rest is consumed as the unit. If the file is unreadable, every field stays 0.
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == "MemTotal:") m.totalPhys = value * 1024;
        else if (key == "MemAvailable:") m.availPhys = value * 1024;
    }
    // For example, a total of 8000 kB with 2000 kB available gives a load of 75.
    if (m.totalPhys > 0) m.load = static_cast<int>((m.totalPhys - m.availPhys) * 100 / m.totalPhys);
    if (m.load < 0) m.load = 0;
    if (m.load > 100) m.load = 100;
    // User address space: the process's limit when it has one, else the
    // whole space a 64-bit process may use.
    struct rlimit rl {};
    long long space = 1LL << 47;
    if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) space = static_cast<long long>(rl.rlim_cur);
    m.totalVirtual = space;
    long long used = 0;
    // VmSize in this process's status file is the space already in use, in kB. The available space
    // is floored at 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            std::istringstream ls(line.substr(7));
            ls >> used;
            used *= 1024;
        }
    }
    m.availVirtual = space > used ? space - used : 0;
    return m;
}

// Each member of CLib is implemented by running its body inside Run, so it returns a status code
// and hands values back through its reference arguments. Most members pass straight to detail or
// wex routines.
class CLib final : public _CLib {
public:
    long StripTrailZ(const std::string &sNum, std::string &result) override {
        return Run([&] { result = detail::StripTrailZ(sNum); });
    }
    long VADT(std::string sDateTime, std::string &result) override {
        return Run([&] { result = detail::VADT(sDateTime); });
    }
    long SetFullRowSelect(int32_t hWnd) override {
        return Run([&] {
            // A handle that is not a list view is ignored, and the status is still 0.
            if (auto *lv = dynamic_cast<zor::ListView *>(zor::ControlFromHandle(hWnd))) lv->SetFullRowSelect(true);
        });
    }
    long Wait(int32_t lMilliSeconds) override {
        return Run([&] {
            // Events are processed at least once per pass until the time has elapsed. A wait of
            // zero or less returns at once.
            if (lMilliSeconds <= 0) return;
            QElapsedTimer timer;
            timer.start();
            do {
                zor::DoEvents();
                // Sleep briefly between passes so a wait does not spin the processor.
                if (timer.elapsed() < lMilliSeconds) QThread::msleep(1);
            } while (timer.elapsed() < lMilliSeconds);
        });
    }
    long FormCenter(int32_t hWnd) override {
        return Run([&] {
            zor::Form *f = zor::FormFromHandle(hWnd);
            // Maximized and minimized forms are left alone. Sizes are converted from twips to
            // pixels, centred, then converted back, so the form lands on a whole pixel; for
            // example, a 1920-pixel screen and an 800-pixel form give a left of 560 pixels. The
            // size is unchanged.
            if (!f || f->WindowState() == zor::vbMaximized || f->WindowState() == zor::vbMinimized) return;
            const int tppX = zor::Screen::TwipsPerPixelX(), tppY = zor::Screen::TwipsPerPixelY();
            const long screenW = std::lround(double(zor::Screen::Width())) / tppX;
            const long screenH = std::lround(double(zor::Screen::Height())) / tppY;
            const long w = f->Width() / tppX, h = f->Height() / tppY;
            const long left = (screenW - w) / 2, top = (screenH - h) / 2;
            f->Move(int(left * tppX), int(top * tppY), f->Width(), f->Height());
            f->Refresh();
        });
    }
    long ClientHeight(int32_t hWnd, int16_t &result) override {
        return Run([&] { result = ClientSize(hWnd, false); });
    }
    long ClientWidth(int32_t hWnd, int16_t &result) override {
        return Run([&] { result = ClientSize(hWnd, true); });
    }
    long InCombo(int32_t hWnd, const std::string &strText, int16_t &result) override {
        // The index is narrowed through To16, so one beyond the int16 range returns an overflow
        // status.
        return Run([&] { result = To16(wex::InComboBox(hWnd, strText)); });
    }
    long InList(int32_t hWnd, const std::string &strText, int32_t &result) override {
        return Run([&] { result = wex::InListBox(hWnd, strText); });
    }
    long InLV(int32_t hWnd, const std::string &sText, int32_t &result) override {
        return Run([&] { result = wex::InListView(hWnd, sText); });
    }
    long AvailPhys(int32_t &result) override {
        // Each memory member reads the system files again on every call.
        return Run([&] { result = Clamp32(ReadMemoryStatus().availPhys); });
    }
    long AvailVirtual(int32_t &result) override {
        return Run([&] { result = Clamp32(ReadMemoryStatus().availVirtual); });
    }
    long ClearListView(int32_t hWnd) override {
        return Run([&] { wex::ClearLVBox(hWnd); });
    }
    long MakeUpper(const std::string &sText, int16_t &KeyAscii, int16_t bTextRequired,
                   zor::com::Variant &result) override {
        return Run([&] {
            // The key is updated in place and also returned as a Variant.
            KeyAscii = detail::MakeUpper(sText, KeyAscii, bTextRequired);
            result = zor::com::Variant(static_cast<long>(KeyAscii));
        });
    }
    long LoWord(int32_t lNum, int32_t &result) override {
        return Run([&] { result = detail::LoWord(lNum); });
    }
    long HiWord(int32_t lNum, int32_t &result) override {
        return Run([&] { result = detail::HiWord(lNum); });
    }
    long FloatOnly(int32_t hWnd, int16_t &KeyAscii, int16_t nDecimalPlace, VBool bTextRequired,
                   zor::com::Variant &result) override {
        return Run([&] {
            // Only the box's first line (at most 255 characters) is checked. When it is not empty,
            // it is first cut according to the box's selection answer.
            std::string text = EditLine(hWnd, 1);
            if (!text.empty()) text = detail::TextAfterSelection(text, SelectionAnswer(hWnd));
            KeyAscii = detail::FloatOnly(text, KeyAscii, nDecimalPlace, bTextRequired != 0);
            result = zor::com::Variant(static_cast<long>(KeyAscii));
        });
    }
    long NumberOnly(const std::string &sText, int16_t &KeyAscii, int16_t bTextRequired, int16_t &result) override {
        return Run([&] {
            KeyAscii = detail::NumberOnly(sText, KeyAscii, bTextRequired);
            result = KeyAscii;
        });
    }
    // Accepted and ignored; returns 0 without going through Run.
    long SetListHScroll(int32_t, int16_t) override {
        // List boxes here scroll sideways by themselves when an entry is wider than the box.
        return 0;
    }
    long SetListTabs(int32_t, const std::vector<int32_t> &) override {
        // List boxes here show tab characters at fixed stops.
        return 0;
    }
    long SelectText(int32_t hWnd) override {
        return Run([&] {
            if (zor::TextBox *box = TextBoxOf(hWnd)) {
                box->SetSelStart(0);
                // Selects all of the box's text.
                box->SetSelLength(static_cast<int>(box->Text().size()));
            }
        });
    }
    long GetFileVersion(const std::string &sFileName, std::string &result) override {
        return Run([&] { result = wex::GetFileVers(sFileName); });
    }
    long GetFreeDiskSpace(const std::string &sRootName, float &result) override {
        return Run([&] {
            struct statvfs st {};
            double bytes = 0;
            // Space left to unprivileged users is f_bavail blocks times the fragment size. An
            // empty path or a failed statvfs gives 0, and the byte count is divided by 1024000.
            if (!sRootName.empty() && ::statvfs(sRootName.c_str(), &st) == 0)
                bytes = double(st.f_bavail) * double(st.f_frsize);
            result = static_cast<float>(bytes / 1024000.0);
        });
    }
    long GetLVSelItem(int32_t hWnd, int32_t &result) override {
        return Run([&] { result = wex::GetLVSelectedItem(hWnd); });
    }
    long GetRegVal(int32_t hBaseKey, std::string sKeyNames, std::string sValueName, std::string &result) override {
        return Run([&] {
            std::string text;
            // A nonzero status from the lookup leaves the result empty. Otherwise the second piece
            // of the text, split at the '\x1e' character, is returned.
            if (wex::GetRegistryValue(hBaseKey, sKeyNames, sValueName, text) != 0) {
                result.clear();
                return;
            }
            result = detail::GetPiece(text, std::string(1, '\x1e'), 2, 2);
        });
    }
    long IncStr(const std::string &sVal, int32_t lValue, int32_t lMax, int32_t lMin, std::string &result) override {
        return Run([&] { result = detail::IncStr(sVal, lValue, lMax, lMin); });
    }
    long LVItemSelected(int32_t hWnd, VBool &result) override {
        // A selected index of -1 means no item is selected.
        return Run([&] { result = Flag(wex::GetLVSelectedItem(hWnd) != -1); });
    }
    long MemoryLoad(int32_t &result) override {
        return Run([&] { result = ReadMemoryStatus().load; });
    }
    long PieceNo(const std::string &sStr, const std::string &sDelim, int16_t &result) override {
        return Run([&] { result = detail::PieceNo(sStr, sDelim); });
    }
    long StringOf(int16_t nNumber, const std::string &sS, std::string &result) override {
        return Run([&] { result = detail::StringOf(nNumber, sS); });
    }
    long SetPiece(const std::string &sStr, const std::string &sPiece, const std::string &sDelim, int16_t nPiece,
                  std::string &result) override {
        return Run([&] { result = detail::SetPiece(sStr, sPiece, sDelim, nPiece); });
    }
    long GetPiece(const std::string &sStr, const std::string &sDelim, int16_t &iStart, int16_t &iEnd,
                  std::string &result) override {
        return Run([&] { result = detail::GetPiece(sStr, sDelim, iStart, iEnd); });
    }
    long DT(const std::string &sDateTime, const std::string &sFormatString, std::string &result) override {
        return Run([&] { result = detail::DT(sDateTime, sFormatString); });
    }
    long ConvertDT(const std::string &sDateTime, const std::string &sFormatString, std::string &result) override {
        return Run([&] { result = detail::ConvertDT(sDateTime, sFormatString); });
    }
    long ReplaceStr(std::string sSource, std::string sReplace, std::string sReplaceWith,
                    std::string &result) override {
        return Run([&] { result = detail::ReplaceStr(sSource, sReplace, sReplaceWith); });
    }
    long SetRegValStr(int32_t hBaseKey, std::string sKeyNames, std::string sValueName, std::string sValue,
                      int32_t &result) override {
        return Run([&] { result = wex::SetRegistryValueStr(hBaseKey, sKeyNames, sValueName, sValue); });
    }
    long DecStr(const std::string &sVal, int32_t lValue, int32_t lMax, int32_t lMin, std::string &result) override {
        return Run([&] { result = detail::DecStr(sVal, lValue, lMax, lMin); });
    }
    long TotalPhys(int32_t &result) override {
        return Run([&] { result = Clamp32(ReadMemoryStatus().totalPhys); });
    }
    long TotalVirtual(int32_t &result) override {
        return Run([&] { result = Clamp32(ReadMemoryStatus().totalVirtual); });
    }
    long TR(const std::string &x, const std::string &CHFRM, const std::string &CHTO, std::string &result) override {
        return Run([&] { result = detail::TR(x, CHFRM, CHTO); });
    }
    long DateOK(const std::string &sDate, VBool &result) override {
        return Run([&] { result = Flag(detail::DateOK(sDate)); });
    }
    long DecPlace(const std::string &sNum, int16_t &result) override {
        return Run([&] { result = detail::DecPlace(sNum); });
    }
    long ErrMsg(const std::string &sMsg) override {
        return Run([&] {
            QApplication::beep();
            zor::MsgBox(sMsg, zor::vbOKOnly | zor::vbCritical, "Error");
        });
    }
    long FileExists(const std::string &sFileName, VBool &result) override {
        return Run([&] {
            bool ok = false;
            struct stat st {};
            // A file counts only when it is not a directory and opens for reading. O_NONBLOCK
            // keeps the open of a FIFO from waiting, and the descriptor is closed at once.
            if (!sFileName.empty() && ::stat(sFileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                int fd = ::open(sFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ok = true;
                    ::close(fd);
                }
            }
            result = Flag(ok);
        });
    }
    long SetLViewItemFocus(int32_t hWnd, int32_t nIndex) override {
        return Run([&] { wex::SetLVItemFocus(hWnd, nIndex); });
    }
    long GetYesOrNo(const std::string &sPrompt, int16_t &result) override {
        return Run([&] {
            // No is the default button, and any answer other than Yes is reported as vbNo.
            int answer = zor::MsgBox(sPrompt, zor::vbYesNo | zor::vbQuestion | zor::vbDefaultButton2, "Confirm");
            result = static_cast<int16_t>(answer == zor::vbYes ? zor::vbYes : zor::vbNo);
        });
    }
    long InfoMsg(const std::string &sMsg) override {
        return Run([&] { zor::MsgBox(sMsg, zor::vbOKOnly | zor::vbInformation, "Information"); });
    }
    long IsInteger(const std::string &sVal, VBool &result) override {
        return Run([&] { result = Flag(detail::IsInteger(sVal)); });
    }
    long TimeOK(const std::string &sTime, VBool &result) override {
        return Run([&] { result = Flag(detail::TimeOK(sTime)); });
    }
    long WindowsType(std::string &result) override {
        return Run([&] {
            struct utsname u {};
            // Reports the kernel's system name from uname. It gives "Unknown" when uname fails or
            // the name is empty.
            result = ::uname(&u) == 0 && u.sysname[0] ? std::string(u.sysname) : std::string("Unknown");
        });
    }
    long WindowsVersion(std::string &result) override {
        return Run([&] {
            int major = 0, minor = 0;
            struct utsname u {};
            // The leading major.minor numbers are read from the kernel release, and either one
            // stays 0 when parsing fails.
            if (::uname(&u) == 0) std::sscanf(u.release, "%d.%d", &major, &minor);
            result = rt::Format(double(major), "##") + "." + rt::Format(double(minor), "00");
        });
    }
    long LineCount(int32_t hWind, int32_t &result) override {
        return Run([&] {
            zor::TextBox *box = TextBoxOf(hWind);
            // A box always reports at least one line, and a handle that is not a text box reports
            // 0.
            result = box ? std::max(1, box->LineCount()) : 0;
        });
    }
    long GetLine(int32_t hWind, int32_t lLineNo, std::string &result) override {
        return Run([&] { result = EditLine(hWind, lLineNo); });
    }

private:
    // Forms report their scale width or height, and -1 when minimized. Other controls report their
    // outer Width or Height, and an unknown handle gives -1. Values beyond the int16 range raise
    // an overflow through To16.
    static int16_t ClientSize(int32_t hWnd, bool width) {
        if (zor::Form *f = zor::FormFromHandle(hWnd)) {
            if (f->WindowState() == zor::vbMinimized) return -1;
            return To16(width ? f->ScaleWidth() : f->ScaleHeight());
        }
        if (zor::Control *c = zor::ControlFromHandle(hWnd)) return To16(width ? c->Width() : c->Height());
        return -1;
    }
};

}  // namespace

}  // namespace zorlib

// ---------------------------------------------------------------- registration

ZOR_EXPORT long ZorRegisterServer(const char *libraryPath) {
    // A null path fails; otherwise the class's ProgID is registered with the given library path.
    if (!libraryPath) return zor::com::kErrFail;
    return zor::com::RegisterClass(zorlib::kCLibProgId, libraryPath, "Qorvel General Routine Library");
}

ZOR_EXPORT long ZorCreateInstance(const char *progId, std::shared_ptr<zor::com::Object> *out) {
    // Null arguments fail, and any ProgID other than the library's is not available. *out is
    // written only on success, and a failed allocation returns kErrFail.
    if (!progId || !out) return zor::com::kErrFail;
    if (std::string(progId) != zorlib::kCLibProgId) return zor::com::kErrClassNotAvailable;
    try {
        *out = std::make_shared<zorlib::CLib>();
    } catch (...) {
        return zor::com::kErrFail;
    }
    return zor::com::kOk;
}
