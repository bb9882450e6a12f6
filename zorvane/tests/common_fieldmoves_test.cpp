// Field moves between controls and the fields of record sets on the
// stand-in: multiples, word processing, text-box lines, codes, dates and the
// provider narrative.
#include "testenv.h"

#include "platform/controls/datepicker.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/validation.h"

#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace common_fieldmoves_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// Tests for the helpers that move data between form controls and the fields of visit record sets.
// They cover reading a multiple, filing word-processing text, wrapped text-box lines, code sets in
// a combo, dates in pickers and text, and finding or adding a provider narrative. They also check
// filing results and opening by entry number. Each test runs on a fresh shown form and a test
// environment whose server keeps data in globals; the tests read those globals back to confirm
// what was filed. The robot types into controls and answers expected message boxes.
const std::string RS = "\x1e";

// The form the helpers read from and write to. Its sizes fix the wrapping: txtNote is narrow
// enough to wrap a long sentence, while txtWide is far wider than any text typed into it.
class frmVisit : public zor::Form {
  public:
    frmVisit() : Form("frmVisit") {
        Move(0, 0, 9000, 6000);
        txtNote.Move(0, 0, 2400, 2000);
        txtWide.Move(0, 4000, 120000, 600);
        // Both pickers start on a known date, so a test can tell whether ShowDateInPicker changed
        // them or left them alone.
        dtpPlain.SetValue(zor::DateSerialOf(2001, 5, 6));
        // With the check box on, this picker can hold no date at all, which the plain picker
        // cannot.
        dtpOptional.SetCheckBox(true);
        dtpOptional.SetValue(zor::DateSerialOf(2001, 5, 6));
    }
    zor::TextBox txtNote{*this, "txtNote", true};
    zor::TextBox txtWide{*this, "txtWide", true};
    // A dropdown-list combo, so its text can only be one of its list items.
    zor::ComboBox cmbSex{*this, "cmbSex", zor::vbComboDropdownList};
    zor::DatePicker dtpPlain{*this, "dtpPlain"};
    zor::DatePicker dtpOptional{*this, "dtpOptional"};
    zor::TextBox txtDate{*this, "txtDate"};
};

class FieldMoveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The robot is a single shared object, so expectations left by an earlier test are cleared
        // here; CheckAllUsed in TearDown then fails any test whose expected message box never came
        // up.
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        // Shown, so the text boxes wrap at their own width.
        f.Show();
        // Lets the show finish before any test types into the boxes.
        zor::DoEvents();
        // gsLastError is global and the narrative and open tests read it, so each test starts with
        // it empty.
        gsLastError.clear();
    }
    void TearDown() override {
        f.Unload();
        Robot::Get().CheckAllUsed();
    }
    // Every record set is made through goServer as a COM object and then asked for its IMFile
    // interface.
    std::shared_ptr<vantor::IMFile> NewFile() {
        std::shared_ptr<zor::com::Object> object;
        goServer->CreateFileObject(object);
        return zor::com::QueryInterface<vantor::IMFile>(object);
    }
    // The visit record set with its fields, opened on one record.
    std::shared_ptr<vantor::IMFile> OpenVisit(const std::string &ien) {
        // Maps field names to field numbers. PROVIDER is the .01 subfield of multiple 1, NOTE is
        // word-processing field 2, and the IEN picks the record before opening.
        auto file = NewFile();
        file->put_File("ZOR TEST VISIT");
        file->put_Field("NAME", ".01");
        file->put_Field("SEX", ".02");
        file->put_Field("PROVIDER", "1!.01");
        file->put_Field("NOTE", "2");
        file->put_IEN(ien);
        int16_t ok = 0;
        file->OpenFile(ok);
        // The check is an EXPECT and not an ASSERT, so a failed open is reported but the record
        // set is still returned.
        EXPECT_TRUE(ok);
        return file;
    }
    void Close(vantor::IMFile &file) {
        int16_t closed = 0;
        file.CloseFile(closed);
    }
    // The word-processing lines the server holds for a visit.
    std::vector<std::string> NoteLines(const std::string &ien) {
        std::vector<std::string> lines;
        auto &g = env.Server().globals();
        // Walks the subscripts under ZORTV(ien,2) in order, starting after "0" and stopping at the
        // first empty subscript, and collects the "0" node of each one as a line.
        for (std::string line = g.order("ZORTV", {ien, "2", "0"}); !line.empty();
             line = g.order("ZORTV", {ien, "2", line}))
            lines.push_back(g.get("ZORTV", {ien, "2", line, "0"}));
        return lines;
    }
    std::string NewVisit(const std::string &name, const std::function<void(vantor::IMFile &)> &fill) {
        // Adds one record with the given name and lets the caller fill its other fields before
        // Update. After a successful update, get_Value("IEN","0") returns the new entry number,
        // which is returned once the record set is closed.
        auto file = NewFile();
        file->put_File("ZOR TEST VISIT");
        file->put_Field("NAME", ".01");
        file->put_Field("NOTE", "2");
        int16_t ok = 0;
        file->OpenFile(ok);
        file->AddNew();
        file->put_Value("NAME", "", name);
        fill(*file);
        file->Update();
        std::string error, ien;
        file->get_LastError(error);
        EXPECT_EQ(error, "");
        file->get_Value("IEN", "0", ien);
        Close(*file);
        return ien;
    }

    // Members are built in declaration order, so the environment exists before the form and
    // outlives it.
    testenv::TestEnv env;
    frmVisit f;
};

TEST_F(FieldMoveTest, MultipleValuesOfOneRecord) {
    auto visit = OpenVisit("1");
    // Record 1 holds two providers, joined here with CRLF; record 2 holds none, which gives an
    // empty string.
    EXPECT_EQ(GetMultipleValues(*visit, "PROVIDER", "1"), "SMITH,ANN\r\nJONES,BOB");
    Close(*visit);
    auto other = OpenVisit("2");
    EXPECT_EQ(GetMultipleValues(*other, "PROVIDER", "2"), "");
    Close(*other);
}

TEST_F(FieldMoveTest, WordProcessingTextIsFiledLineByLine) {
    const std::string ien = NewVisit("WP VISIT", [](vantor::IMFile &file) {
        SetWordProcessingField(file, "NOTE", "+1", "line1\r\nline2\r\nline3");
    });
    ASSERT_FALSE(ien.empty());
    // The CRLF-separated text comes back as three stored lines, in order.
    EXPECT_EQ(NoteLines(ien), (std::vector<std::string>{"line1", "line2", "line3"}));
}

TEST_F(FieldMoveTest, TextBoxLinesAsTheBoxShowsThem) {
    Robot::Get().Type(f.txtNote, "The patient reports mild pain after the long walk home each evening.\rSecond paragraph.");
    const std::vector<std::string> shown = f.txtNote.Lines();
    ASSERT_GT(shown.size(), 2u); // the box wraps the first paragraph
    std::string joined;
    for (size_t i = 0; i < shown.size(); ++i) joined += (i ? "\r\n" : "") + shown[i];
    // TextBoxToText joins the lines as the box wraps them, not as they were typed, so the wrapped
    // first paragraph becomes several lines.
    EXPECT_EQ(TextBoxToText(f.txtNote), joined);

    const std::string ien = NewVisit("BOX VISIT", [&](vantor::IMFile &file) {
        TextBoxToFieldLines(file, "NOTE", "+1", f.txtNote);
    });
    ASSERT_FALSE(ien.empty());
    EXPECT_EQ(NoteLines(ien), shown);

    // A hidden box clears the field.
    f.txtNote.SetVisible(false);
    // With the box hidden, each stored line must be empty.
    const std::string hidden = NewVisit("HIDDEN VISIT", [&](vantor::IMFile &file) {
        VisibleTextBoxToLines(file, "NOTE", "+1", f.txtNote);
    });
    for (const std::string &line : NoteLines(hidden)) EXPECT_EQ(line, "");
}

TEST_F(FieldMoveTest, SingleLinesOfABox) {
    // 300 characters on the first line, then a carriage return and a second line.
    std::string text(300, 'A');
    text.append("\rnext");
    Robot::Get().Type(f.txtWide, text);
    EXPECT_EQ(GetTextBoxLine(f.txtWide, 0), "");
    EXPECT_EQ(GetTextBoxLine(f.txtWide, 1), std::string(255, 'A'));
    // The window-handle form of the call reads the same lines.
    EXPECT_EQ(GetTextBoxLine(f.txtWide.hWnd(), 2), "next");
    EXPECT_EQ(GetTextBoxLine(f.txtWide, 3), "");
}

TEST_F(FieldMoveTest, SetOfCodesInACombo) {
    auto visit = OpenVisit("1");
    std::string def;
    visit->get_FieldDef("SEX", def);
    Close(*visit);
    // The field definition holds the code set as code:text pairs separated by semicolons.
    ASSERT_NE(def.find("M:MALE;F:FEMALE;"), std::string::npos) << def;

    // The list shows the texts in the same order as the code set, and the one whose code is F is
    // selected, so the index is 1.
    FillComboFromCodes(f.cmbSex, def, "F");
    ASSERT_EQ(f.cmbSex.ListCount(), 2);
    EXPECT_EQ(f.cmbSex.List(0), "MALE");
    EXPECT_EQ(f.cmbSex.List(1), "FEMALE");
    EXPECT_EQ(f.cmbSex.ListIndex(), 1);
    std::string text;
    // With false, the call returns the code and puts the text in the out argument; with true, the
    // two are swapped.
    EXPECT_EQ(GetComboCode(f.cmbSex, def, text, false), "F");
    EXPECT_EQ(text, "FEMALE");
    EXPECT_EQ(GetComboCode(f.cmbSex, def, text, true), "FEMALE");
    EXPECT_EQ(text, "F");

    SelectComboCode(f.cmbSex, def, "M");
    EXPECT_EQ(f.cmbSex.ListIndex(), 0);
    EXPECT_EQ(f.cmbSex.Text(), "MALE");
    // A code that is not in the set clears the selection to -1, and the combo then gives no code.
    SelectComboCode(f.cmbSex, def, "X");
    EXPECT_EQ(f.cmbSex.ListIndex(), -1);
    EXPECT_EQ(GetComboCode(f.cmbSex, def, text, false), "");

    // true maps a code to its text and false maps a text to its code, so F looked up as a text
    // finds nothing.
    EXPECT_EQ(TranslateCode(def, "F", true), "FEMALE");
    EXPECT_EQ(TranslateCode(def, "MALE", false), "M");
    EXPECT_EQ(TranslateCode(def, "X", true), "");
    EXPECT_EQ(TranslateCode(def, "F", false), "");
}

TEST_F(FieldMoveTest, DatesInPickersAndText) {
    // The test pairs 3050102 with 2 January 2005, and with 01/02/05 for display.
    ShowDateInPicker(f.dtpPlain, "3050102");
    EXPECT_EQ(f.dtpPlain.Year(), 2005);
    EXPECT_EQ(f.dtpPlain.Month(), 1);
    EXPECT_EQ(f.dtpPlain.Day(), 2);
    EXPECT_EQ(GetControlDate(f.dtpPlain, true), "01/02/05");
    EXPECT_EQ(GetControlDate(f.dtpPlain, false), "3050102");
    // A date before 1930 keeps its century both ways.
    ShowDateInPicker(f.dtpPlain, "2250102");
    EXPECT_EQ(f.dtpPlain.Year(), 1925);
    EXPECT_EQ(GetControlDate(f.dtpPlain, false), "2250102");
    // No date: a plain picker keeps its date, one with a check box clears.
    ShowDateInPicker(f.dtpPlain, "");
    // Still 1925 from the step above.
    EXPECT_EQ(f.dtpPlain.Year(), 1925);
    ShowDateInPicker(f.dtpOptional, "");
    EXPECT_TRUE(f.dtpOptional.IsNull());
    EXPECT_EQ(GetControlDate(f.dtpOptional, true), "");
    ShowDateInPicker(f.dtpOptional, "3050102");
    EXPECT_FALSE(f.dtpOptional.IsNull());
    // A stored date that is no date leaves the picker as it was.
    ShowDateInPicker(f.dtpOptional, "garbage");
    // Still 2005 from the stored value shown at the line before.
    EXPECT_EQ(f.dtpOptional.Year(), 2005);

    Robot::Get().Retype(f.txtDate, "1/2/2005");
    // Typed text is read as a date and converted, so 1/2/2005 becomes 3050102; text that is no
    // date gives an empty string.
    EXPECT_EQ(GetControlDate(f.txtDate, false), "3050102");
    Robot::Get().Retype(f.txtDate, "nonsense");
    EXPECT_EQ(GetControlDate(f.txtDate, true), "");

    EXPECT_EQ(ConvertDateText("", true), "");
    EXPECT_EQ(ConvertDateText("", false), "");
    EXPECT_EQ(ConvertDateText("01/02/05", false), "3050102");
    EXPECT_EQ(ConvertDateText("3050102", true), "01/02/05");
}

TEST_F(FieldMoveTest, ProviderNarrativeFoundOrAdded) {
    EXPECT_EQ(GetProviderNarrative("CHEST PAIN"), "1");
    EXPECT_EQ(GetProviderNarrative("FOLLOW UP VISIT FOR HYPERTENSION, POORLY CONTROLLED"), "3");
    // Both texts already exist as entries 1 and 3, so they are found without one filer request.
    EXPECT_EQ(env.Server().requestCount("WEX FILER"), 0);

    // Same first 30 characters, different whole text: one new entry.
    const std::string resolved = "FOLLOW UP VISIT FOR HYPERTENSION, RESOLVED";
    const std::string added = GetProviderNarrative(resolved);
    EXPECT_EQ(added, "4");
    EXPECT_EQ(env.Server().requestCount("WEX FILER"), 1);
    // The new entry stores the whole text on its zero node, and asking again finds entry 4 with no
    // second request.
    EXPECT_EQ(env.Server().globals().get("ZORNAR", {"4", "0"}), resolved);
    EXPECT_EQ(GetProviderNarrative(resolved), "4");
    EXPECT_EQ(env.Server().requestCount("WEX FILER"), 1);

    // The comparison is exact.
    EXPECT_EQ(GetProviderNarrative("chest pain"), "5");
    EXPECT_EQ(gsLastError, "");
}

TEST_F(FieldMoveTest, ProviderNarrativeThatCannotBeFiled) {
    // The box is expected before the call because it comes up inside it.
    Robot::Get().ExpectMsgBox("PROVIDER NARRATIVE");
    EXPECT_EQ(GetProviderNarrative("PAIN^LEFT KNEE"), "");
    EXPECT_NE(gsLastError.find("PROVIDER NARRATIVE"), std::string::npos) << gsLastError;
    // Nothing is sent to the filer when the text is refused.
    EXPECT_EQ(env.Server().requestCount("WEX FILER"), 0);
}

// ---- opening and filing checks ---------------------------------------------

TEST_F(FieldMoveTest, UpdateCheckedAfterSuccessAndFailure) {
    auto visit = OpenVisit("2");
    visit->Edit();
    visit->put_Value("NAME", "", "SECOND VISIT, EDITED");
    visit->Update();
    // Set beforehand to show that a successful check clears the message; the return value is true
    // only on failure.
    std::string message = "left";
    EXPECT_FALSE(CheckFileUpdate(*visit, message, false));
    EXPECT_EQ(message, "");
    int16_t open = 0;
    visit->get_IsFileOpen(open);
    EXPECT_TRUE(open); // left open for the caller
    EXPECT_EQ(env.Server().globals().get("ZORTV", {"2", "0"}).substr(0, 20), "SECOND VISIT, EDITED");

    // From here on, every filer request fails with this reply.
    env.Server().registerProcedure("WEX FILER", [](varnix::Session &, const varnix::Request &) {
        return varnix::ErrorReply("The entry is locked by another user");
    });
    visit->Edit();
    visit->put_Value("NAME", "", "ANOTHER NAME");
    visit->Update();
    const std::string expected = "ZOR TEST VISIT File Update failed! - The entry is locked by another user";
    Robot::Get().ExpectMsgBox(expected);
    EXPECT_TRUE(CheckFileUpdate(*visit, message, false));
    EXPECT_EQ(message, expected);
    visit->get_IsFileOpen(open);
    EXPECT_FALSE(open); // closed by the check
    // Quiet: the same text, no box.
    auto again = OpenVisit("2");
    again->Edit();
    again->put_Value("NAME", "", "ANOTHER NAME");
    again->Update();
    EXPECT_TRUE(CheckFileUpdate(*again, message, true));
    EXPECT_EQ(message, expected);
}

TEST_F(FieldMoveTest, OpenByEntryNumber) {
    auto file = NewFile();
    file->put_File("ZOR TEST VISIT");
    file->put_Field("NAME", ".01");
    file->put_IEN("2");
    // An empty entry number opens the record set on the one it holds.
    ASSERT_TRUE(OpenFileByIEN(file, ""));
    std::string name;
    file->get_Value("NAME", "", name);
    EXPECT_EQ(name, "SECOND VISIT");
    Close(*file);

    auto missing = NewFile();
    missing->put_File("NO SUCH FILE");
    missing->put_Field("NAME", ".01");
    // An unknown file brings up this box and returns false. The pointer passed in is reset to
    // null, and the same text goes into gsLastError.
    Robot::Get().ExpectMsgBox("NO SUCH FILE is not open!");
    EXPECT_FALSE(OpenFileByIEN(missing, "1"));
    EXPECT_EQ(missing, nullptr); // released
    EXPECT_EQ(gsLastError, "NO SUCH FILE is not open!");
}

} // namespace common_fieldmoves_test_cases
