/*
 * Moves values between window controls and record-set fields. A code set is read from piece 8 of a
 * "^" field definition, as ";"-separated "code:text" entries, and drives combo boxes. Text boxes
 * are stored line by line in word-processing fields joined by gsLineSep. Dates pass between
 * pickers or boxes and the internal form through ConvertDT and VADT. GetProviderNarrative finds or
 * adds a PROVIDER NARRATIVE entry, and when a filing's answer is lost it looks again before
 * reporting.
 */
#include "zorvane/common/fieldmoves.h"

#include "zorvane/common/filing.h"

#include "platform/controls/datepicker.h"
#include "platform/forms/intrinsic.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

std::string Codes(const std::string &fieldDef) { return GetPiece(fieldDef, "^", 8); }
// The piece after the final ";" is not counted. "M:MALE;F:FEMALE;" has 3 pieces and so holds 2
// codes.
int CodeCount(const std::string &codes) { return GetNumOfPieces(codes, ";") - 1; }
std::string CodeOf(const std::string &codes, int i) { return GetPiece(GetPiece(codes, ";", i), ":", 1); }
std::string TextOf(const std::string &codes, int i) { return GetPiece(GetPiece(codes, ";", i), ":", 2); }

// The count from goLib is used only when the call returns 0. Otherwise, or without goLib, the
// box's own LineCount is used.
int BoxLineCount(zor::TextBox &box) {
    int32_t count = 0;
    if (auto lib = goLib.Get())
        if (lib->LineCount(static_cast<int32_t>(box.hWnd()), count) == 0) return count;
    return box.LineCount();
}

std::string JoinedLines(zor::TextBox &box, const std::string &separator) {
    std::string text;
    const int n = BoxLineCount(box);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) text += separator;
        text += GetTextBoxLine(box, i);
    }
    return text;
}

} // namespace

// For each of `count` positions, the IENS list is read again and piece j is taken. An entry is
// kept only when text follows recordIEN in it. Kept values are joined by "\r\n".
std::string GetMultipleValues(vantor::IMFile &file, const std::string &field, const std::string &recordIEN) {
    int32_t count = 0;
    file.get_ValueCount(field, count);
    std::string result;
    bool first = true;
    for (int j = 1; j <= count; ++j) {
        std::string list;
        file.get_IENS(field, list);
        const std::string entry = GetPiece(list, "^", j);
        if (GetPiece(entry, recordIEN, 2).empty()) continue;
        if (!first) result += "\r\n";
        first = false;
        result += FieldValue(file, field, entry);
    }
    return result;
}

// Line breaks are stored as gsLineSep.
void SetWordProcessingField(vantor::IMFile &file, const std::string &field, const std::string &iens,
                            const std::string &text) {
    file.put_Value(field, iens, GetTranslate(text, "\r\n", gsLineSep));
}

void TextBoxToFieldLines(vantor::IMFile &file, const std::string &field, const std::string &iens,
                         zor::TextBox &box) {
    file.put_Value(field, iens, JoinedLines(box, gsLineSep));
}

void VisibleTextBoxToLines(vantor::IMFile &file, const std::string &field, const std::string &iens,
                           zor::TextBox &box) {
    // A hidden box clears the field instead of leaving its old value.
    if (box.Visible()) TextBoxToFieldLines(file, field, iens, box);
    else file.put_Value(field, iens, "");
}

// Lines count from 1, and a line outside 1 to LineCount gives "". Each line is cut to 255
// characters.
std::string GetTextBoxLine(zor::TextBox &box, int line) {
    if (line < 1 || line > box.LineCount()) return std::string();
    return box.Line(line - 1).substr(0, 255);
}

std::string GetTextBoxLine(long hWnd, int line) {
    auto *box = dynamic_cast<zor::TextBox *>(zor::ControlFromHandle(hWnd));
    return box ? GetTextBoxLine(*box, line) : std::string();
}

std::string TextBoxToText(zor::TextBox &box) { return JoinedLines(box, "\r\n"); }

// Texts are added in the order of the definition. A code that matches nothing leaves the selection
// as it was, and with duplicate codes the last match is selected.
void FillComboFromCodes(zor::ComboBox &combo, const std::string &fieldDef, const std::string &currentCode) {
    const std::string codes = Codes(fieldDef);
    const int n = CodeCount(codes);
    for (int i = 1; i <= n; ++i) {
        combo.AddItem(TextOf(codes, i));
        if (CodeOf(codes, i) == currentCode) combo.SetListIndex(combo.NewIndex());
    }
}

// The index is cleared first so that an unknown code leaves no selection. Index i-1 assumes the
// combo lists the codes in definition order, as FillComboFromCodes adds them.
void SelectComboCode(zor::ComboBox &combo, const std::string &fieldDef, const std::string &code) {
    combo.SetListIndex(-1);
    const std::string codes = Codes(fieldDef);
    const int n = CodeCount(codes);
    for (int i = 1; i <= n; ++i) {
        if (CodeOf(codes, i) != code) continue;
        combo.SetListIndex(i - 1);
        if (combo.Style() != zor::vbComboDropdownList) combo.SetText(TextOf(codes, i));
        return;
    }
}

// With "FEMALE" (code "F") selected, swap false returns "F" and sets text to "FEMALE". Swap true
// returns "FEMALE" and sets text to "F". With no selection the code is "".
std::string GetComboCode(zor::ComboBox &combo, const std::string &fieldDef, std::string &text, bool swap) {
    const int i = combo.ListIndex() + 1;
    const std::string code = i >= 1 ? CodeOf(Codes(fieldDef), i) : std::string();
    text = combo.Text();
    if (!swap) return code;
    std::string shown = text;
    text = code;
    return shown;
}

// The first match wins, and no match gives "".
std::string TranslateCode(const std::string &fieldDef, const std::string &value, bool byCode) {
    const std::string codes = Codes(fieldDef);
    const int n = CodeCount(codes);
    for (int i = 1; i <= n; ++i) {
        if (byCode && CodeOf(codes, i) == value) return TextOf(codes, i);
        if (!byCode && TextOf(codes, i) == value) return CodeOf(codes, i);
    }
    return std::string();
}

// An empty date only unchecks a picker that has a check box, and its value is kept. A text that
// does not convert leaves the picker unchanged.
void ShowDateInPicker(zor::DatePicker &picker, const std::string &internalDate) {
    if (internalDate.empty()) {
        if (picker.CheckBox()) picker.SetChecked(false);
        return;
    }
    // Four-digit years: a two-digit year would move dates before 1930 a century on.
    auto date = rt::CDate(ConvertDT(internalDate, "mm/dd/yyyy"));
    if (!date) return; // not a date the picker can show
    picker.SetValue(date->Serial());
    if (picker.CheckBox()) picker.SetChecked(true);
}

// A null picker gives "". DateValue drops the picker's time of day. A control that is neither a
// picker nor a text box gives "".
std::string GetControlDate(zor::Control &control, bool display) {
    std::optional<rt::DateTime> date;
    if (auto *picker = dynamic_cast<zor::DatePicker *>(&control)) {
        if (!picker->IsNull()) date = rt::DateValue(rt::DateTime::FromSerial(picker->Value()));
    } else if (auto *box = dynamic_cast<zor::TextBox *>(&control)) {
        date = rt::CDate(box->Text());
    }
    if (!date) return std::string();
    if (display) return rt::Format(*date, "mm/dd/yy");
    return VADT(rt::Format(*date, "mm/dd/yyyy"));
}

std::string ConvertDateText(const std::string &text, bool toDisplay) {
    if (text.empty()) return std::string();
    return toDisplay ? ConvertDT(text, "mm/dd/yy") : VADT(text);
}

namespace {

constexpr const char *kNarrativeFile = "PROVIDER NARRATIVE";

// A record set on the entries of PROVIDER NARRATIVE whose text begins as
// `narrative`'s first 30 characters (along "B"); null when it could not be
// read (why, in gsLastError).
std::shared_ptr<vantor::IMFile> OpenNarrativeLookUp(const std::string &narrative, bool quiet) {
    auto file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kNarrativeFile, quiet);
        return nullptr;
    }
    // A narrative shorter than 30 characters is used whole. Finish at start + "~" bounds the "B"
    // range to entries beginning with those characters.
    const std::string start = narrative.substr(0, 30);
    file->put_File(kNarrativeFile);
    file->put_Max(999);
    file->put_XRef("B");
    file->put_Start(start);
    file->put_Finish(start + "~");
    file->put_Field("NARRATIVE", ".01");
    if (OpenRecordSet(*file)) return file;
    // A server that did not answer is said as such, not as a file not open.
    if (ServerNotReached(*file)) {
        gsLastError =
            std::string(kServerNotReached) + " The provider narrative could not be looked up.";
        if (!quiet) ErrMsg(gsLastError);
    } else {
        gsLastError = FileNotOpen(kNarrativeFile, quiet);
    }
    CloseRecordSet(*file);
    return nullptr;
}

// The entry of the look-up holding exactly `narrative`; "" when none does.
std::string MatchingNarrative(vantor::IMFile &file, const std::string &narrative) {
    // The look-up matched only the first 30 characters, so the full text is compared here. Of two
    // narratives sharing that start, only the exact one is returned.
    file.MoveFirst();
    for (int16_t eof = 0; file.get_EOF(eof), !eof; file.MoveNext())
        if (FieldValue(file, "NARRATIVE", "") == narrative) return FieldValue(file, "IEN", "0");
    return std::string();
}

} // namespace

// If the look-up cannot open, the result is NotFiled. An existing entry gives Filed with its IEN.
// Otherwise a new entry is added, and UpdateLanding decides Filed, NotFiled or Unknown, which is
// passed to `landing`.
std::string GetProviderNarrative(const std::string &narrative, bool quiet, Landing *landing) {
    auto done = [landing](Landing outcome, const std::string &ien) {
        if (landing) *landing = outcome;
        return ien;
    };
    auto file = OpenNarrativeLookUp(narrative, quiet);
    if (!file) return done(Landing::NotFiled, "");
    std::string ien = MatchingNarrative(*file, narrative);
    if (!ien.empty()) {
        CloseRecordSet(*file);
        return done(Landing::Filed, ien);
    }
    file->AddNew();
    file->put_Value("NARRATIVE", "", narrative);
    std::string error;
    Landing outcome = UpdateLanding(*file, error);
    // The IEN is read before the record set is closed.
    if (outcome == Landing::Filed) ien = FieldValue(*file, "IEN", "0");
    CloseRecordSet(*file);
    if (outcome == Landing::Unknown) {
        // The reply was lost: the entry is looked for before anything is said.
        outcome = SettleLostFiling([&] {
            auto again = OpenNarrativeLookUp(narrative, true);
            if (!again) return Landing::Unknown;
            ien = MatchingNarrative(*again, narrative);
            CloseRecordSet(*again);
            return ien.empty() ? Landing::NotFiled : Landing::Filed;
        });
        // NotFiled or Unknown after settling both clear the IEN and report the connection as lost.
        if (outcome != Landing::Filed) {
            ien.clear();
            gsLastError = kConnectionLostLead;
            if (!quiet) ErrMsg(CauseFirst(gsLastError));
        }
    } else if (outcome == Landing::NotFiled) {
        gsLastError = NoReplyError(error)
                          ? std::string(kNoConnectionLead)
                          : std::string(kNarrativeFile) + " File Update failed! - " + error;
        if (!quiet) ErrMsg(CauseFirst(gsLastError));
    }
    return done(outcome, ien);
}

} // namespace zorvane
