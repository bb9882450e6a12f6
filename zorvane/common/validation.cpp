/*
 * Checks entered values and shows the standard error message when one fails, and builds the
 * messages for record sets that fail to open or update. The entry checks return true when the
 * value is acceptable. CheckOrder returns true when the order is wrong, and CheckTime uses it for
 * its hour and minute ranges. The data-access helpers ask ServerNotReached to decide between a
 * server's refusal and a lost connection. Some of them also leave the message in gsLastError for
 * the caller's save message.
 */
#include "zorvane/common/validation.h"

#include "platform/forms/intrinsic.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"

#include <cctype>

namespace zorvane {

namespace {

// An empty string is not digits; a sign or a decimal point fails.
bool AllDigits(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Example: "" gives "00", "7" gives "07", "14" stays "14".
std::string Pad2(const std::string &s) {
    if (s.empty()) return "00";
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

bool RequireValue(const std::string &caption, const std::string &value) {
    if (!value.empty()) return true;
    ErrMsg("No value entered for required field " + caption + "!");
    return false;
}

bool RequireFieldValue(const std::string &caption, const std::string &note, const std::string &value) {
    if (!value.empty()) return true;
    std::string message;
    if (!note.empty()) message = note + "\r\n\r\n";
    ErrMsg(message + "No value was entered for field " + caption + "!");
    return false;
}

void RequireListColumn(int index, const std::vector<std::string> &list) {
    // An index outside the list gives an empty entry and so an empty name. Example: "Dose,mg^x" is
    // cut at '^' to "Dose,mg", then at ',' to "Dose".
    const std::string entry = index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : "";
    std::string name = entry.substr(0, entry.find('^'));
    name = name.substr(0, name.find(','));
    ErrMsg("No value entered for " + name + "!");
}

bool CheckNumber(const std::string &caption, const std::string &value) {
    if (rt::IsNumeric(value)) return true;
    ErrMsg("Enter a number for " + caption + "!");
    return false;
}

bool CheckWholeNumber(const std::string &caption, const std::string &value) {
    if (!CheckNumber(caption, value)) return false;
    // Any '.' fails, so "3.0" is not a whole number even though it is numeric.
    if (value.find('.') == std::string::npos) return true;
    ErrMsg("Enter a whole number for " + caption + ", no decimal!");
    return false;
}

// The output is cleared first, so an empty value is accepted with an empty internal date. A failed
// check also leaves it empty unless VADT gives a non-empty result.
bool CheckDate(const std::string &caption, const std::string &value, std::string &internal) {
    internal.clear();
    if (value.empty()) return true;
    std::string taken;
    bool relative = false;
    bool ok = false;
    if (rt::IsDate(value)) {
        taken = value;
        ok = true;
    } else if (value.size() <= 8) {
        if (rt::IsNumeric(value)) {
            if (AllDigits(value) && (value.size() == 4 || value.size() == 6 || value.size() == 8)) {
                taken = value.substr(0, 2) + "/" + value.substr(2, 2);
                if (value.size() > 4) taken += "/" + value.substr(4);
                ok = true;
            }
        } else if (value[0] == 'T' || value[0] == 't') {
            // "T" alone, or "T" with a sign and digits, such as "t-30", goes to VADT unchanged.
            // "T+" fails because AllDigits rejects the empty rest.
            if (value.size() == 1 ||
                ((value[1] == '+' || value[1] == '-') && AllDigits(value.substr(2)))) {
                taken = value;
                relative = ok = true;
            }
        }
    }
    if (ok && !relative) {
        // Dots become slashes only for non-relative dates, so "3.15.24" is read as "3/15/24".
        for (char &c : taken)
            if (c == '.') c = '/';
        // Four-digit years, so dates before 1930 keep their century.
        auto date = rt::CDate(taken);
        ok = date.has_value();
        if (ok) {
            taken = rt::Format(*date, "mm/dd/yyyy");
            ok = rt::IsDate(taken);
        }
    }
    if (ok) {
        internal = VADT(taken);
        // Even a well-formed date fails when VADT gives an empty result.
        ok = !internal.empty();
    }
    if (!ok) {
        ErrMsg("Enter a date for " + caption + "!");
        return false;
    }
    return true;
}

bool CheckTime(const std::string &caption, const std::string &value, std::string &hhmm) {
    std::string hours, minutes;
    bool twentyFour = false;
    char meridian = 0;
    // Exactly four numeric characters count as a 24-hour time, so "1430" is split into hours "14"
    // and minutes "30". Longer numeric values are rejected outright.
    if (rt::IsNumeric(value) && value.size() == 4) {
        twentyFour = true;
        hours = value.substr(0, 2);
        minutes = value.substr(2, 2);
    } else if (rt::IsNumeric(value) && value.size() > 4) {
        ErrMsg("Invalid value entered for " + caption + "!");
        return false;
    } else {
        std::string t;
        for (char c : value)
            if (c != ' ') t += c;
        t = rt::UCase(t);
        // Spaces are removed and the text is upper-cased, and everything from the first 'A' (or
        // else 'P') on is cut. Example: "2:30 pm" becomes "2:30", with meridian P.
        size_t cut = t.find('A');
        if (cut != std::string::npos) meridian = 'A';
        else if ((cut = t.find('P')) != std::string::npos) meridian = 'P';
        if (meridian) t = t.substr(0, cut);
        size_t colon = t.find(':');
        if (colon != std::string::npos) {
            hours = t.substr(0, colon);
            minutes = t.substr(colon + 1);
        } else if (t.size() <= 2) {
            hours = t;
        } else {
            hours = t.substr(0, t.size() - 2);
            minutes = t.substr(t.size() - 2);
        }
        if (hours.empty() && minutes.empty()) {
            ErrMsg("Invalid value entered for " + caption + "!");
            return false;
        }
        if (!hours.empty() && !CheckWholeNumber(caption, hours)) return false;
        if (!minutes.empty() && !CheckWholeNumber(caption, minutes)) return false;
    }
    const std::string capHours = caption + " hours";
    const std::string capMinutes = caption + " minutes";
    // CheckNumberOrder returns true on a wrong order. Hours must be at least 1 on a 12-hour clock
    // and at least 0 on a 24-hour one, and no more than 12 on a 12-hour clock or under 24 on a
    // 24-hour one. Minutes must be at least 0 and under 60.
    if (CheckNumberOrder(capHours, hours, twentyFour ? "0" : "1", twentyFour ? "0" : "1", false, false))
        return false;
    if (twentyFour ? CheckNumberOrder(capHours, hours, "24", "24", false, true)
                   : CheckNumberOrder(capHours, hours, "12", "12", true, false))
        return false;
    if (CheckNumberOrder(capMinutes, minutes, "0", "0", false, false)) return false;
    if (CheckNumberOrder(capMinutes, minutes, "60", "60", false, true)) return false;

    // A four-digit 24-hour entry is returned exactly as typed.
    if (twentyFour) {
        hhmm = value;
        return true;
    }
    int h = static_cast<int>(rt::Val(hours));
    // With no A or P, hours 1 to 5 and 12 are taken as afternoon and the rest as morning. Example:
    // "9" gives "0900", "3" gives "1500", and "12" gives "1200".
    if (!meridian) meridian = (h >= 1 && h <= 5) || h == 12 ? 'P' : 'A';
    if (meridian == 'P' && h < 12) h += 12;
    // 12 A becomes 0, so "12:15a" gives "0015".
    if (meridian == 'A' && h == 12) h = 0;
    hhmm = Pad2(std::to_string(h)) + Pad2(minutes.empty() ? "" : std::to_string(static_cast<int>(rt::Val(minutes))));
    return true;
}

namespace {

bool CheckOrder(const std::string &caption1, const std::string &value1, const std::string &caption2,
                const std::string &value2, bool later, bool must, const char *laterWord, const char *earlierWord) {
    const double a = rt::Val(value1), b = rt::Val(value2);
    // Returns true when the values break the rule. Without `must`, equal values pass; with it,
    // they fail. Example: later=true and must=false with 5 and 3 reports "cannot be later than".
    const bool wrong = must ? (later ? !(a > b) : !(a < b)) : (later ? a > b : a < b);
    if (!wrong) return false;
    ErrMsg(caption1 + " " + (must ? "must" : "cannot") + " be " + (later ? laterWord : earlierWord) + " than " +
           caption2 + "!");
    return true;
}

} // namespace

bool CheckDateOrder(const std::string &caption1, const std::string &value1, const std::string &caption2,
                    const std::string &value2, bool later, bool must) {
    return CheckOrder(caption1, value1, caption2, value2, later, must, "later", "earlier");
}

bool CheckNumberOrder(const std::string &caption1, const std::string &value1, const std::string &caption2,
                      const std::string &value2, bool greater, bool must) {
    return CheckOrder(caption1, value1, caption2, value2, greater, must, "greater", "less");
}

bool LimitTextLength(const std::string &caption, zor::TextBox &box, int maxLength) {
    const std::string text = box.Text();
    // A negative maximum means no limit. The text is cut and the user is told only when it is
    // longer than the maximum.
    if (maxLength < 0 || static_cast<int>(text.size()) <= maxLength) return false;
    box.SetText(text.substr(0, maxLength));
    InfoMsg("You have entered the maximum characters allowed for " + caption + "!");
    return true;
}

std::shared_ptr<vantor::IMFile> NewRecordSet() {
    auto server = goServer.Get();
    if (!server) return nullptr;
    // A set is made to be read or filed at once.
    ReachServer();
    std::shared_ptr<zor::com::Object> object;
    server->CreateFileObject(object);
    return zor::com::QueryInterface<vantor::IMFile>(object);
}

std::string FieldValue(vantor::IMFile &file, const std::string &field, const std::string &iens) {
    std::string v;
    file.get_Value(field, iens, v);
    return v;
}

// Returns the message even when quiet, so the caller can use it for its own report.
std::string FileObjectFailed(const std::string &file, bool quiet) {
    const std::string message = "File Object Creation failed for " + file + "!";
    if (!quiet) ErrMsg(message);
    return message;
}

std::string FileNotOpen(const std::string &name, bool quiet) {
    // "is not open!" is the server's answer; without a server the cause is
    // that it could not be reached.
    const std::string message = ServerNotReached() ? NotReachedLead(name) : name + " is not open!";
    if (!quiet) ErrMsg(message);
    return message;
}

// The first letter of `what` is capitalised so it can begin a sentence. Example: "the facility
// code" gives the lead followed by " The facility code could not be read."
std::string NotReachedLead(const std::string &what) {
    std::string lead = kServerNotReached;
    if (what.empty()) return lead;
    std::string named = what;
    named[0] = char(std::toupper(static_cast<unsigned char>(named[0])));
    return lead + " " + named + " could not be read.";
}

std::string NotOpenReason(vantor::IMFile &file, const std::string &name, const std::string &what,
                          bool quiet) {
    // A reachable server means the file refused to open. Otherwise the unread item is reported
    // unless quiet, and the lead is returned.
    if (!ServerNotReached(file)) return FileNotOpen(name, quiet);
    if (!quiet) Unread(what);
    return NotReachedLead(what);
}

std::string FileNotOpen(vantor::IMFile &file, bool quiet) {
    std::string name;
    file.get_File(name);
    return FileNotOpen(name, quiet);
}

// A null record set fails without any message.
bool OpenFileByIEN(std::shared_ptr<vantor::IMFile> &file, const std::string &ien) {
    if (!file) return false;
    if (!ien.empty()) file->put_IEN(ien);
    // A failed open clears the record set, its file name too.
    std::string name;
    file->get_File(name);
    int16_t opened = 0;
    file->OpenFile(opened);
    if (opened != 0) return true;
    // The not-reached message is shown here, while FileNotOpen with quiet false shows its own.
    // Either way gsLastError holds the message and the caller's pointer is released.
    if (ServerNotReached(*file)) {
        gsLastError = NotReachedLead(name);
        ErrMsg(gsLastError);
    } else {
        gsLastError = FileNotOpen(name, false);
    }
    file.reset();
    return false;
}

// An empty LastError means the update succeeded, and the record set is left open. Only a failure
// closes it.
bool CheckFileUpdate(vantor::IMFile &file, std::string &message, bool quiet) {
    file.get_LastError(message);
    if (message.empty()) return false;
    std::string name;
    file.get_File(name);
    // "File Update failed!" is the server's answer; without a server its
    // request may have gone out before the connection was lost.
    message = ServerNotReached()
                  ? std::string(kServerNotReached) + " " + name + " may not have been updated."
                  : name + " File Update failed! - " + message;
    int16_t closed = 0;
    file.CloseFile(closed);
    if (!quiet) ErrMsg(message);
    return true;
}

// Reports the error quietly, so the caller decides how to show the message left in gsLastError.
bool UpdateFiled(vantor::IMFile &file) {
    file.Update();
    std::string message;
    if (!CheckFileUpdate(file, message, true)) return true;
    gsLastError = message;
    return false;
}

} // namespace zorvane
