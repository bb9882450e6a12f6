/*
 * Records a skin test given to the current patient (test, date given, date read, result, reading,
 * visit category, provider and location) through the window's visit filing. In edit mode it
 * instead changes the result, reading and date read of a history row already on file. The
 * constructor lays out the frames and wires the handlers, while Form_Load only arms
 * bFirstActivate, so InitSkinForm runs on the first activation of each loaded window. Choosing a
 * test shows the entry frames, picking a history row loads it through LoadSkinHistoryItem, and
 * Save checks the fields and then either sends a new record or edits the loaded entry.
 * SkinAddWindow hands the chart and its list loaders one window, replaced by a fresh one once
 * closed.
 */
#include "zorvane/clinical/frmSkinAdd.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/clinical/immvisit.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/immglobals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/startup/startup.h"

#include <algorithm>
#include <cctype>

namespace zorvane {

namespace {

// The result choices in list order; Save maps list index 0 to 3 onto the codes P, N, D and O in
// this same order.
const char *const kResults[] = {"Positive", "Negative", "Doubtful", "Not Taken"};

constexpr long kSkinFrameCaption = 0x000080; // dark red

// True for the empty string as well, so a blank reading passes Save's check and is sent empty.
bool AllDigits(const std::string &s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Case-blind equality of equal-length strings: "positive" matches "Positive", while "Pos" does
// not.
bool SkinSameLetters(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

frmSkinAdd::frmSkinAdd() : Form("frmSkinAdd") {
    // Every way of closing asks first about a filing in doubt.
    filings_.ShowsIn(chartplace::kImmunizations);
    filings_.GuardClose(*this);
    SetCaption("Skin Test");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9510, 6825);

    // Places the banner labels, history and forecast lists and bottom buttons that the
    // immunization windows share; this window puts its title at 360 and its lists at 3240, 3060
    // high.
    PlaceImmWindow({.name = &lblName,
                    .ssn = &lblSSN,
                    .chartNo = &lblChartNo,
                    .dob = &lblDOB,
                    .sex = &lblSex,
                    .age = &lblAge,
                    .title = &lblTitle,
                    .historyFrame = &frHistory,
                    .history = &lvSkinAddHistory,
                    .historyRefresh = &cmdSkinAddHistRefresh,
                    .forecastFrame = &frForecast,
                    .forecast = &lvSkinAddForecast,
                    .forecastRefresh = &cmdSkinAddForRefresh,
                    .tip = &lblSkinAddTip,
                    .save = &cmdSkinAddSave,
                    .exit = &cmdSkinAddExit,
                    .clear = &cmdSkinAddClear,
                    .titleTop = 360,
                    .listsTop = 3240,
                    .listsHeight = 3060});

    for (zor::Frame *f : {&frSkinTest, &frDateGiven, &frDateRead, &frResults, &frReading,
                          &frCategory, &frProvider, &frLocation, &frHistory, &frForecast})
        f->SetForeColor(kSkinFrameCaption);
    frSkinTest.Move(120, 720, 3975, 735);
    lblSkinAddType.Move(120, 300, 3300, 315);
    ShowAsChoice(lblSkinAddType, true);
    cmdSkinAddType.Move(3480, 270, 375, 375);
    cmdSkinAddType.SetToolTipText("Choose the Skin Test");
    frDateGiven.Move(4440, 720, 2055, 735);
    dtpSkinAddDateGiven.Move(120, 300, 1815, 315);
    frDateRead.Move(6720, 720, 2055, 735);
    dtpSkinAddDateRead.Move(120, 300, 1815, 315);
    // Both pickers share the custom date format, the key tag and the entry date range.
    for (zor::DatePicker *p : {&dtpSkinAddDateGiven, &dtpSkinAddDateRead}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yyy");
        p->SetKeyTag("ZORRXPMD");
        SetEntryDateRange(*p);
    }
    // "No date" is the picker's cleared check box.
    dtpSkinAddDateRead.SetCheckBox(true);
    // Hidden until a test is chosen or a history row is loaded, like the other entry frames.
    frDateRead.SetVisible(false);
    frResults.Move(120, 1560, 1815, 735);
    cbSkinAddResults.Move(120, 300, 1575, 315);
    frReading.Move(1935, 1560, 2160, 735);
    txtSkinAddReading.Move(120, 300, 1920, 315);
    // Typed readings are held to two characters; the KeyPress and Change handlers below keep them
    // to digits.
    txtSkinAddReading.SetMaxLength(2);
    frCategory.Move(4440, 1560, 4335, 735);
    rbMechanism.Add(0, frCategory, "&Out Patient").Move(120, 330, 1260, 255);
    rbMechanism.Add(1, frCategory, "&In Patient").Move(1500, 330, 1200, 255);
    rbMechanism.Add(2, frCategory, "&History Event").Move(2820, 330, 1395, 255);
    // Option indices 0 to 2 are the values the Click handlers store in nCategory, which Save turns
    // into a one-letter category.
    rbMechanism[0].SetValue(true);
    frProvider.Move(120, 2400, 3975, 735);
    lblSkinAddProv.Move(120, 300, 3300, 315);
    ShowAsChoice(lblSkinAddProv, false);
    cmdSkinAddProv.Move(3480, 270, 375, 375);
    cmdSkinAddProv.SetToolTipText("Choose the Provider");
    frLocation.Move(4440, 2400, 4335, 735);
    lblSkinAddLocation.Move(120, 300, 3660, 315);
    ShowAsChoice(lblSkinAddLocation, false);
    cmdSkinAddLocation.Move(3840, 270, 375, 375);
    cmdSkinAddLocation.SetToolTipText("Choose the Location");

    // Hooks the shared list, provider, location and refresh behaviour; choosing a history row
    // stores its index in nPickedRow and then runs LoadSkinHistoryItem.
    ConnectImmWindow({.form = this,
                      .history = &lvSkinAddHistory,
                      .forecast = &lvSkinAddForecast,
                      .provider = &cmdSkinAddProv,
                      .location = &cmdSkinAddLocation,
                      .providerLabel = &lblSkinAddProv,
                      .locationLabel = &lblSkinAddLocation,
                      .historyRefresh = &cmdSkinAddHistRefresh,
                      .forecastRefresh = &cmdSkinAddForRefresh,
                      .exit = &cmdSkinAddExit,
                      .pickedRow = &nPickedRow,
                      .loadPickedRow = [this] { LoadSkinHistoryItem(); }});
    cmdSkinAddType.Click = [this] {
        std::string name, ien;
        ChooseSkinTest(name, ien);
        if (ien.empty() && name == "?") name.clear(); // the chooser's starting text
        // Runs even when nothing was chosen: the frames open, but with sSkinTestIEN empty Save
        // refuses with "No Skin Test Selected!".
        SkinTestChosen(name, ien);
    };
    for (int i = 0; i <= 2; ++i)
        rbMechanism[i].Click = [this, i] { nCategory = static_cast<int16_t>(i); };
    txtSkinAddReading.KeyPress = [this](int &KeyAscii) {
        int16_t key = static_cast<int16_t>(KeyAscii), result = key;
        // With no library at hand every key passes; otherwise a non-zero answer from NumberOnly
        // turns the key into Enter, which the next step drops.
        if (auto lib = goLib.Get())
            if (lib->NumberOnly(txtSkinAddReading.Text(), key, 0, result) != 0) result = 13;
        // Enter and every refused key insert nothing.
        KeyAscii = result == 13 ? 0 : result;
    };
    // Pasted text keeps its digits only: a reading can never shift the
    // record's fields.
    txtSkinAddReading.Change = [this] {
        const std::string text = txtSkinAddReading.Text();
        // Digits-only text returns at once, which also ends any Change raised by the SetText
        // below.
        if (AllDigits(text)) return;
        std::string digits;
        for (char c : text)
            if (c >= '0' && c <= '9') digits += c;
        txtSkinAddReading.SetText(digits);
    };
    cmdSkinAddSave.Click = [this] { Save(); };
    cmdSkinAddClear.Click = [this] { Clear(); };
}

void frmSkinAdd::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    // Set on every load, so the set-up in Form_Activate runs once per loaded window and not on
    // later activations.
    bFirstActivate = true;
}

void frmSkinAdd::Form_Activate() {
    if (!bFirstActivate) return;
    bFirstActivate = false;
    InitSkinForm();
    // Edit mode hides the test frame, since an edit works on a history row rather than a new test.
    if (gbEditMode != kFalse) {
        SetCaption("Skin Test Edit");
        lblTitle.SetCaption("Edit Skin Test");
        frSkinTest.SetVisible(false);
    } else {
        SetCaption("Skin Test Add");
        lblTitle.SetCaption("Add Skin Test");
    }
}

void frmSkinAdd::Form_Resize() {
    SyncWindowState(*this);
}

void frmSkinAdd::InitSkinForm() {
    ApplyKeysToControls(*this);
    ShowPatientBanner(*this);
    // Provider and location start as the signed-in user and the server's facility and division,
    // held in the globals that Save sends and the choosers change.
    gsImmProvider = ServerUserName();
    gsImmProviderIEN = ServerDUZ();
    lblSkinAddProv.SetCaption(gsImmProvider);
    gsChosenLocation = ServerFacility();
    gsChosenLocationIEN = ServerDivision();
    lblSkinAddLocation.SetCaption(gsChosenLocation);
    for (zor::Frame *f : {&frReading, &frDateGiven, &frDateRead, &frCategory, &frProvider,
                          &frResults, &frLocation})
        f->SetVisible(false);
    lvSkinAddHistory.SetEnabled(true);
    lvSkinAddForecast.SetEnabled(true);
    frSkinTest.SetVisible(true);
    cmdSkinAddType.SetEnabled(true);
    lblSkinAddType.SetVisible(true);
    SetPickerToday(dtpSkinAddDateGiven);
    // Save stays off until a test is chosen or a history row is loaded.
    cmdSkinAddSave.SetEnabled(false);
}

void frmSkinAdd::FillResults() {
    cbSkinAddResults.Clear();
    for (const char *r : kResults)
        cbSkinAddResults.AddItem(r);
    // No result is preselected, so Save refuses until one is picked.
    cbSkinAddResults.SetListIndex(-1);
}

void frmSkinAdd::SkinTestChosen(const std::string &name, const std::string &ien) {
    sSkinTest = name;
    sSkinTestIEN = ien;
    lblSkinAddType.SetCaption(sSkinTest);
    frDateGiven.SetVisible(true);
    SetPickerToday(dtpSkinAddDateGiven);
    frDateRead.SetVisible(true);
    // A new test opens with no date read.
    dtpSkinAddDateRead.SetChecked(false);
    for (zor::Frame *f : {&frCategory, &frProvider, &frResults, &frLocation})
        f->SetVisible(true);
    for (zor::CommandButton *b :
         {&cmdSkinAddLocation, &cmdSkinAddProv, &cmdSkinAddSave, &cmdSkinAddClear})
        b->SetEnabled(true);
    // A new test is sent without a reading.
    frReading.SetVisible(false);
    FillResults();
}

void frmSkinAdd::Save() {
    // Edit mode skips the test, provider, location and category checks, because an edit changes
    // only the result, reading and date read.
    const bool edit = gbImmEditMode != kFalse;
    std::string category;
    if (!edit) {
        if (sSkinTestIEN.empty()) {
            ErrMsg("No Skin Test Selected!");
            return;
        }
        if (lblSkinAddProv.Caption().empty()) {
            ErrMsg("No Provider Chosen!");
            // Opens the chooser and returns; the user must press Save again once a provider is
            // chosen.
            ChooseImmProvider(lblSkinAddProv);
            cmdSkinAddProv.SetFocus();
            return;
        }
        if (lblSkinAddLocation.Caption().empty()) {
            ErrMsg("No Location Chosen!");
            ChooseImmLocation(lblSkinAddLocation);
            cmdSkinAddLocation.SetFocus();
            return;
        }
        if (nCategory < 0 || nCategory > 2) {
            ErrMsg("Category of Visit NOT Selected");
            return;
        }
        // Category index to letter: 0 gives A, 1 gives I, 2 gives E.
        category = std::string(1, "AIE"[nCategory]);
    }
    const int result = cbSkinAddResults.ListIndex();
    if (result < 0 || result > 3) {
        ErrMsg("No Results Selected!");
        return;
    }
    // Example: Doubtful is index 2, which is piece 3 of the list, so the code is D.
    sResultCode = GetPiece("P^N^D^O", "^", result + 1);
    const std::string reading = txtSkinAddReading.Text();
    if (!AllDigits(reading)) {
        ErrMsg("The Reading Must Be A Whole Number!");
        return;
    }
    if (edit) {
        if (sLoadedVFIEN.empty()) return; // no row loaded: nothing to change
        if (!UpdateSkinTest()) return;    // Save stays enabled for another try
        cmdSkinAddSave.SetEnabled(false);
        // Reloads the history so the changed row shows the new values.
        GetImmHistoryData();
        return;
    }
    SkinTestEntry entry;
    entry.testIEN = sSkinTestIEN;
    // The date given is sent as the picker's internal date with ".12" appended.
    entry.dateGiven = PickerInternalDate(dtpSkinAddDateGiven) + ".12";
    entry.locationIEN = gsChosenLocationIEN;
    entry.category = category;
    entry.result = sResultCode;
    entry.reading = reading;
    // Only the part of the internal date read before its first dot is sent.
    entry.dateRead = GetPiece(PickerInternalDate(dtpSkinAddDateRead), ".", 1);
    entry.providerIEN = gsImmProviderIEN;
    // The record goes out through filing_ together with its success message, the tip label and the
    // Save button.
    filing_.Send(SkinTestRecord(entry), "Skin Test " + sSkinTest + " Saved!", lblSkinAddTip, cmdSkinAddSave);
}

bool frmSkinAdd::UpdateSkinTest() {
    // Unlike a new record, the change sends the full internal date read, kept in sReadDate.
    sReadDate = PickerInternalDate(dtpSkinAddDateRead);
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // Writes fields .04, .05 and .06 of the loaded V SKIN TEST entry only; Save disables itself
    // and reloads the history only when this returns true.
    return EditVisitFileEntry(filings_, "V SKIN TEST", sLoadedVFIEN,
                              {{"Results", ".04", sResultCode},
                               {"Reading", ".05", txtSkinAddReading.Text()},
                               {"ReadDate", ".06", sReadDate}},
                              "Skin Test Updated Successfully", "the change of the skin test",
                              lblSkinAddTip);
}

void frmSkinAdd::LoadSkinHistoryItem() {
    // Nothing happens when no row is picked.
    zor::ListItem *row = PickedHistoryRow(lvSkinAddHistory, nPickedRow);
    if (!row) return;
    frDateGiven.SetVisible(true);
    // The date given is the row text before its first "@"; if it cannot be set the picker shows
    // today, and it stays disabled because an edit never sends it.
    if (!SetPickerDate(dtpSkinAddDateGiven, GetPiece(row->Text(), "@", 1)))
        SetPickerToday(dtpSkinAddDateGiven);
    dtpSkinAddDateGiven.SetEnabled(false);

    // No reading date ("NO DATE" or empty) opens at no date: an edit never
    // files a date read that nobody entered.
    frDateRead.SetVisible(true);
    dtpSkinAddDateRead.SetCheckBox(true);
    SetPickerToday(dtpSkinAddDateRead);
    const std::string read = row->SubItem(5);
    if (read.empty() || read == "NO DATE" || !SetPickerDate(dtpSkinAddDateRead, read))
        dtpSkinAddDateRead.SetChecked(false);
    dtpSkinAddDateRead.SetEnabled(true);

    frReading.SetVisible(true);
    txtSkinAddReading.SetText(row->SubItem(4));
    txtSkinAddReading.SetEnabled(true);

    frResults.SetVisible(true);
    FillResults();
    // Each of four spellings is compared ignoring case, and a match selects its index; a result
    // matching none leaves no selection, so Save refuses.
    const std::string result = row->SubItem(2);
    const char *const known[] = {"Positive", "Negative", "Doubtful", "No Take"};
    for (int i = 0; i < 4; ++i)
        if (!result.empty() && SkinSameLetters(result, known[i])) cbSkinAddResults.SetListIndex(i);

    frSkinTest.SetVisible(true);
    lblSkinAddType.SetCaption(row->SubItem(1));
    // Test, provider and location are shown but cannot be chosen again, since an edit changes none
    // of them.
    cmdSkinAddType.SetVisible(false);
    lblSkinAddType.SetEnabled(false);
    frProvider.SetVisible(true);
    lblSkinAddProv.SetCaption(row->SubItem(6));
    cmdSkinAddProv.SetVisible(false);
    lblSkinAddProv.SetEnabled(false);
    frLocation.SetVisible(true);
    lblSkinAddLocation.SetCaption(row->SubItem(3));
    cmdSkinAddLocation.SetVisible(false);
    lblSkinAddLocation.SetEnabled(false);

    // Column 8 names the entry that UpdateSkinTest writes to; Save in edit mode does nothing while
    // it is empty.
    sLoadedVFIEN = row->SubItem(8);
    cmdSkinAddSave.SetEnabled(true);
}

void frmSkinAdd::Clear() {
    // Edit mode hides the test frame and locks the forecast, while add mode resets the test
    // caption and both dates; either way the entry frames are hidden again.
    if (gbImmEditMode != kFalse) {
        frSkinTest.SetVisible(false);
        lvSkinAddForecast.SetEnabled(false);
    } else {
        lblSkinAddType.SetCaption("");
        SetPickerToday(dtpSkinAddDateGiven);
        dtpSkinAddDateRead.SetChecked(false);
        lvSkinAddForecast.SetEnabled(true);
    }
    for (zor::Frame *f : {&frReading, &frDateGiven, &frDateRead, &frCategory, &frProvider,
                          &frResults, &frLocation})
        f->SetVisible(false);
    lvSkinAddHistory.SetEnabled(true);
}

// ---- the window the chart uses ------------------------------------------------

frmSkinAdd &SkinAddWindow() {
    // A closed window goes with all its state: the next use is a new one.
    if (zor::DefaultFormExists<frmSkinAdd>() && !zor::DefaultForm<frmSkinAdd>().IsLoaded())
        zor::DiscardDefaultForm<frmSkinAdd>();
    return zor::DefaultForm<frmSkinAdd>();
}

void ShowSkinAdd() {
    SkinAddWindow().Show(zor::vbModal);
}

void ConnectSkinAdd() {
    // The chart opens the window through ShowSkinAdd, and its list loaders reach the current
    // window's forecast and history lists through the factory below, so a closed window is
    // replaced before they fill it.
    ChartOpeners().SkinAdd = ShowSkinAdd;
    ImmEntryWindows().SkinAdd = [] {
        frmSkinAdd &w = SkinAddWindow();
        return ImmEntryLists{&w, &w.lvSkinAddForecast, &w.lvSkinAddHistory};
    };
}

} // namespace zorvane
