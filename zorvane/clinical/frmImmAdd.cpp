/*
 * Runs the immunization window, which has two modes. In add mode it files a new vaccine entry
 * through filing_, or it files a contraindication straight into the patient contraindication file.
 * In edit mode it changes only the reaction of an entry loaded from the history list. Chart
 * globals such as gsPatientIEN, gsImmLotRequired, gsImmProviderIEN and gsChosenLocationIEN are
 * shared with the shared immunization helpers. Reads that fail because the server was not reached
 * are recorded in bLotRuleUnread, bDoseUnread or sReasonsUnread, and Save reads them again before
 * it files anything. Set-up runs on the first Form_Activate, and ImmAddWindow discards a closed
 * window so each showing starts with fresh state.
 */
#include "zorvane/clinical/frmImmAdd.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/clinical/immvisit.h"
#include "zorvane/clinical/probentry.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/immglobals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/startup.h"

#include <algorithm>
#include <cctype>

namespace zorvane {

namespace {

// The order matters: a reaction's position in this list is the code that is filed and compared.
// For example, "Fever" is filed as "1", and Save and UpdateImmReaction both take the combo's
// ListIndex as the code.
const char *const kReactions[] = {"None",
                                  "Fever",
                                  "Irritability",
                                  "Local Reaction or Swelling",
                                  "Vomiting",
                                  "Rash or Itching",
                                  "Lethargy",
                                  "Convulsions",
                                  "Arthritis or Arthralgias",
                                  "Anaphylaxis or Collapse",
                                  "Respiratory Distress",
                                  "Other"};

constexpr long kFrameCaption = 0x000080; // dark red

// These part names are used as filing keys and in messages. The same text must reach both
// filings_.Begin and filings_.File so that an unsettled contraindication is recognised when it is
// saved again.
const char *const kContraPart = "the contraindication";
const char *const kLotRuleRead = "whether the site requires a lot number";

// Compares two strings letter by letter, ignoring case, and requires equal lengths. So "fever"
// matches "Fever", but "Fever " does not. The cast to unsigned char keeps std::toupper defined for
// bytes above 127.
bool SameLetters(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

// Lays out the controls and wires their handlers. The shared header, history and forecast controls
// are positioned by PlaceImmWindow, and their common behaviour is connected by ConnectImmWindow,
// so this window places only its own entry frames.
frmImmAdd::frmImmAdd() : Form("frmImmAdd") {
    // Every way of closing asks first about a filing in doubt.
    filings_.ShowsIn(chartplace::kImmunizations);
    // Hooks every way of closing the form, so that a filing whose result is unknown is raised
    // before the window goes.
    filings_.GuardClose(*this);
    SetCaption("Immunization");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9510, 6825);

    PlaceImmWindow({.name = &lblName,
                    .ssn = &lblSSN,
                    .chartNo = &lblChartNo,
                    .dob = &lblDOB,
                    .sex = &lblSex,
                    .age = &lblAge,
                    .title = &lblTitle,
                    .historyFrame = &frHistory,
                    .history = &lvImmAddHistory,
                    .historyRefresh = &cmdImmAddHistRefresh,
                    .forecastFrame = &frForecast,
                    .forecast = &lvImmAddForecast,
                    .forecastRefresh = &cmdImmAddForRefresh,
                    .tip = &lblImmAddTip,
                    .save = &cmdImmAddSave,
                    .exit = &cmdImmAddExit,
                    .clear = &cmdImmAddClear,
                    .titleTop = 330,
                    .listsTop = 3120,
                    .listsHeight = 3180});

    // Gives every frame the same caption colour.
    for (zor::Frame *f : {&frVaccine, &frLot, &frContra, &frDateGiven, &frReaction, &frProvider,
                          &frCategory, &frSeries, &frLocation, &frHistory, &frForecast})
        f->SetForeColor(kFrameCaption);
    frVaccine.Move(120, 600, 3975, 735);
    lblImmAddVac.Move(120, 300, 3300, 315);
    ShowAsChoice(lblImmAddVac, true);
    cmdImmAddVac.Move(3480, 270, 375, 375);
    cmdImmAddVac.SetToolTipText("Choose the Vaccine");
    frLot.Move(4200, 600, 2640, 735);
    txtImmAddVacLot.Move(120, 300, 1980, 315);
    txtImmAddVacLot.SetAlignment(zor::vbCenter);
    txtImmAddVacLot.SetForeColor(kImmChoiceText);
    cmdImmAddLot.Move(2160, 270, 375, 375);
    cmdImmAddLot.SetToolTipText("Choose the Lot");
    frContra.Move(7080, 600, 2415, 1695);
    frDateGiven.Move(120, 1440, 1560, 735);
    dtpImmAddDateGiven.Move(120, 300, 1320, 315);
    dtpImmAddDateGiven.SetFormat(zor::dtpCustom);
    dtpImmAddDateGiven.SetCustomFormat("MM/dd/yyy");
    dtpImmAddDateGiven.SetKeyTag("ZORRXPMD");
    dtpImmAddDateGiven.SetToolTipText("Enter Date Vaccine Was Given");
    // Both pickers get the same allowed range from SetEntryDateRange.
    SetEntryDateRange(dtpImmAddDateGiven);
    frReaction.Move(1800, 1440, 2280, 735);
    cbImmAddReaction.Move(120, 300, 2040, 315);
    frProvider.Move(4200, 1440, 2655, 735);
    lblImmAddProv.Move(120, 300, 1980, 315);
    ShowAsChoice(lblImmAddProv, false);
    cmdImmAddProv.Move(2160, 270, 375, 375);
    cmdImmAddProv.SetToolTipText("Choose the Provider");
    frCategory.Move(120, 2280, 3975, 735);
    // The control array spans two frames. Indexes 0 to 2 are the visit categories in frCategory,
    // and index 3 is the contraindication switch in frContra. nCategory follows the same
    // numbering.
    rbMechanism.Add(0, frCategory, "&Out Patient").Move(120, 330, 1200, 255);
    rbMechanism.Add(1, frCategory, "&In Patient").Move(1380, 330, 1140, 255);
    rbMechanism.Add(2, frCategory, "&History Event").Move(2580, 330, 1320, 255);
    rbMechanism.Add(3, frContra, "Contraindicated?").Move(120, 270, 2160, 255);
    lblReason.Move(120, 570, 2160, 195);
    cbImmAddReason.Move(120, 765, 2160, 315);
    lblDateNoted.Move(120, 1110, 2160, 195);
    dtpImmAddDateNoted.Move(120, 1305, 1575, 315);
    dtpImmAddDateNoted.SetFormat(zor::dtpCustom);
    dtpImmAddDateNoted.SetCustomFormat("MM/dd/yyy");
    dtpImmAddDateNoted.SetKeyTag("ZORRXPMD");
    SetEntryDateRange(dtpImmAddDateNoted);
    // Out Patient is the default category, which matches nCategory 0.
    rbMechanism[0].SetValue(true);
    frSeries.Move(4200, 2280, 1695, 735);
    cbImmAddSeries.Move(120, 300, 1455, 315);
    frLocation.Move(6000, 2280, 2655, 735);
    lblImmAddLocation.Move(120, 300, 1980, 315);
    ShowAsChoice(lblImmAddLocation, false);
    cmdImmAddLocation.Move(2160, 270, 375, 375);
    cmdImmAddLocation.SetToolTipText("Choose the Location");

    // Shared handlers pick the provider and location, refresh both lists and close the window. A
    // double-clicked history row is stored in nPickedRow and then loaded by LoadImmHistoryItem.
    ConnectImmWindow({.form = this,
                      .history = &lvImmAddHistory,
                      .forecast = &lvImmAddForecast,
                      .provider = &cmdImmAddProv,
                      .location = &cmdImmAddLocation,
                      .providerLabel = &lblImmAddProv,
                      .locationLabel = &lblImmAddLocation,
                      .historyRefresh = &cmdImmAddHistRefresh,
                      .forecastRefresh = &cmdImmAddForRefresh,
                      .exit = &cmdImmAddExit,
                      .pickedRow = &nPickedRow,
                      .loadPickedRow = [this] { LoadImmHistoryItem(); }});
    cmdImmAddVac.Click = [this] { ChooseVaccine(); };
    cmdImmAddLot.Click = [this] { ChooseLot(); };
    // i is captured by value, so each of the three buttons sets its own category.
    for (int i = 0; i <= 2; ++i)
        rbMechanism[i].Click = [this, i] { nCategory = static_cast<int16_t>(i); };
    // Choosing the contraindication switch turns Save into a contraindication filing until a new
    // vaccine is chosen. VaccineChosen resets bContraMode and nCategory.
    rbMechanism[3].Click = [this] {
        nCategory = 3;
        EnterContraMode();
    };
    cmdImmAddSave.Click = [this] { Save(); };
    cmdImmAddClear.Click = [this] { Clear(); };
}

void frmImmAdd::Form_Load() {
    SetFormWindowState(*this);
    bFirstActivate = true;
}

void frmImmAdd::Form_Activate() {
    // The loaders may have filled the lists while the window was hidden:
    // the set-up runs once, when the window is first shown.
    if (!bFirstActivate) return;
    bFirstActivate = false;
    ReadsOfAction reads;
    InitImmForm();
    // In edit mode the vaccine frame stays hidden, because a vaccine is shown only from a loaded
    // history row.
    if (gbEditMode != kFalse) {
        SetCaption("Immunization Edit");
        lblTitle.SetCaption("Edit Immunization");
        frVaccine.SetVisible(false);
        lvImmAddHistory.SetEnabled(true);
        // Nothing to change until a history row is loaded.
        cmdImmAddSave.SetEnabled(false);
    } else {
        SetCaption("Immunization Add");
        lblTitle.SetCaption("Add Immunization");
    }
}

void frmImmAdd::Form_Resize() {
    SyncWindowState(*this);
}

void frmImmAdd::ShowEntryFrames(bool on) {
    for (zor::Frame *f :
         {&frDateGiven, &frReaction, &frCategory, &frProvider, &frSeries, &frLocation, &frContra})
        f->SetVisible(on);
}

// Puts the window back to its starting state: the patient banner, the server's facility as the
// location, an empty reaction choice, and only the vaccine frame showing. The entry frames appear
// once a vaccine is chosen.
void frmImmAdd::InitImmForm() {
    ApplyKeysToControls(*this);
    ShowPatientBanner(*this);
    // The location defaults to the server's facility name and division, and the chooser can
    // replace both.
    gsChosenLocation = ServerFacility();
    gsChosenLocationIEN = ServerDivision();
    lblImmAddLocation.SetCaption(gsChosenLocation);
    cbImmAddReaction.Clear();
    for (const char *r : kReactions)
        cbImmAddReaction.AddItem(r);
    cbImmAddReaction.SetListIndex(-1);
    ShowEntryFrames(false);
    frLot.SetVisible(false);
    frVaccine.SetVisible(true);
    lvImmAddHistory.SetEnabled(true);
    lvImmAddForecast.SetEnabled(true);
    GetImmSiteParameters();
    SetPickerToday(dtpImmAddDateGiven);
    SetPickerToday(dtpImmAddDateNoted);
}

// Reads the lot rule and the default provider. The provider reply holds the name in piece 1 and
// the entry number in piece 2, split on "^".
void frmImmAdd::GetImmSiteParameters() {
    if (!ReadLotRequired()) Unread(kLotRuleRead);
    const std::string provider = GetDefaultProvider();
    gsImmProviderIEN = GetPiece(provider, "^", 2);
    gsImmProvider = GetPiece(provider, "^", 1);
    lblImmAddProv.SetCaption(gsImmProvider);
}

// Returns false only when the server could not be reached; that case sets bLotRuleUnread so that
// Save reads the rule again. Any other failure shows an error and returns true, and
// gsImmLotRequired keeps its earlier value.
bool frmImmAdd::ReadLotRequired() {
    bLotRuleUnread = false;
    auto rs = NewRecordSet();
    if (!rs) {
        ErrMsg("Unable To Create File Object!\r\nNo ULVO Site Parameters Obtained!");
        return true;
    }
    rs->put_File("ULVO SITE PARAMETER");
    // The division is passed through Val and back to text, so the record number is given in plain
    // numeric form.
    rs->put_IEN(rt::NumberToText(rt::Val(ServerDivision())));
    rs->put_Field("Lot", ".09");
    int16_t opened = 0;
    rs->OpenFile(opened);
    int32_t count = 0;
    if (opened) rs->get_RecordCount(count);
    // The rule is taken from the first record only. If the file opens but has no record, the error
    // message is shown.
    if (opened && count > 0) {
        rs->MoveFirst();
        gsImmLotRequired = FieldValue(*rs, "Lot", "0");
    } else if (!opened && ServerNotReached(*rs)) {
        bLotRuleUnread = true;
    } else {
        ErrMsg("Unable To Open Immunization Site File!");
    }
    int16_t closed = 0;
    // The file is closed only if it was opened.
    if (opened) rs->CloseFile(closed);
    return !bLotRuleUnread;
}

void frmImmAdd::ChooseVaccine() {
    std::string name, ien, items;
    ChooseImmunization(name, ien, items);
    if (ien.empty() && name == "?") name.clear(); // the chooser's starting text
    VaccineChosen(name, ien, items);
}

// Takes the chooser's result. The extra values arrive as pieces 1 to 4 of itemValues, split by
// gsRecordSep: the short name, the default lot, the maximum dose and the lot's entry number. Each
// piece is trimmed of spaces.
void frmImmAdd::VaccineChosen(const std::string &name, const std::string &ien,
                              const std::string &itemValues) {
    sImmVaccine = name;
    sImmVaccineIEN = ien;
    // The chooser shows an empty cell as a blank.
    auto item = [&itemValues](int n) {
        std::string v = GetPiece(itemValues, gsRecordSep, n);
        const size_t first = v.find_first_not_of(' ');
        return first == std::string::npos ? std::string()
                                          : v.substr(first, v.find_last_not_of(' ') - first + 1);
    };
    sImmShort = item(1);
    sImmLot = item(2);
    sImmMaxDose = item(3);
    sImmLotIEN = item(4);
    lblImmAddVac.SetCaption(sImmVaccine);
    // The caption is set even when nothing was chosen, so an empty choice clears the label before
    // the error appears.
    if (sImmVaccineIEN.empty()) {
        ErrMsg("No Immunization Selected!");
        return;
    }
    // When the site requires a lot, the lot frame is shown; the default-lot check below may hide
    // it again.
    if (gsImmLotRequired == "1") frLot.SetVisible(true);
    ShowEntryFrames(true);
    // A new vaccine always starts as an Out Patient entry, with the contraindication switch off.
    rbMechanism[0].SetValue(true);
    for (int i = 1; i <= 3; ++i)
        rbMechanism[i].SetValue(false);
    nCategory = 0;
    bContraMode = false;
    cmdImmAddLocation.SetEnabled(true);
    cmdImmAddProv.SetEnabled(true);
    cmdImmAddSave.SetEnabled(true);
    lblImmAddTip.SetCaption("");
    // A default lot counts as chosen: the lot frame shows only when the box
    // already holds that lot.
    if (!sImmLot.empty()) frLot.SetVisible(txtImmAddVacLot.Text() == sImmLot);
    // A dose count that could not be read is recorded by Unread. Save reads it again before
    // filing, because the series check depends on it.
    if (!GetHighestDose()) Unread(DosesRead());
    FillSeriesList();
}

std::string frmImmAdd::DosesRead() const {
    return "the doses of " + sImmVaccine + " given before";
}

// Asks the server for the patient's highest dose of the chosen vaccine, taken from record 2 of the
// reply. Only a missing reply with the server unreached counts as unread. Any other empty or
// non-numeric answer gives 0.
bool frmImmAdd::GetHighestDose() {
    nHighestDose = 0;
    const std::optional<std::string> reply =
        ReadServer("ZOR IMM HIDOSE^" + gsPatientIEN + "^" + sImmVaccineIEN);
    bDoseUnread = !reply && ServerNotReached();
    if (bDoseUnread) return false;
    const std::string dose = ReplyRecord(reply.value_or(""), 2);
    const double value = rt::IsNumeric(dose) ? rt::Val(dose) : 0;
    // Values that do not fit in int16_t become 0. For example, "3" gives 3 and "40000" gives 0.
    nHighestDose = value >= -32768 && value <= 32767 ? static_cast<int16_t>(value) : 0;
    return true;
}

// The list always starts with three entries at indexes 0 to 2. A single-digit maximum dose from 1
// to 8 adds "Series 1" to "Series n" at indexes 3 onward.
void frmImmAdd::FillSeriesList() {
    cbImmAddSeries.Clear();
    for (const char *s : {"Partially Complete", "Complete", "Booster"})
        cbImmAddSeries.AddItem(s);
    const std::string &m = sImmMaxDose;
    if (m.size() == 1 && m[0] >= '1' && m[0] <= '8')
        for (int i = 1; i <= m[0] - '0'; ++i)
            cbImmAddSeries.AddItem("Series " + std::to_string(i));
    cbImmAddSeries.SetListIndex(1);
    const double max = rt::Val(sImmMaxDose);
    const int h = nHighestDose;
    // Example: with a maximum of "3" and a highest dose of 1, the list runs to index 5, and h + 3
    // = 4 selects "Series 2". With a maximum equal to the highest dose, nothing is selected. Any
    // other case keeps "Complete".
    if (max == h) {
        cbImmAddSeries.SetListIndex(-1); // the series is complete
    } else if (max > h && h >= 0 && h + 3 < cbImmAddSeries.ListCount()) {
        cbImmAddSeries.SetListIndex(h + 3); // the next dose
    }
}

// Maps the list position to the code that is filed. Index 0 gives "P" and index 4 gives "2", which
// matches "Series 2". Any position outside 0 to 10, including no selection, gives an empty code.
std::string frmImmAdd::SeriesCode() const {
    const int i = cbImmAddSeries.ListIndex();
    if (i < 0 || i > 10) return std::string();
    return GetPiece("P^C^B^1^2^3^4^5^6^7^8", "^", i + 1);
}

void frmImmAdd::ChooseLot() {
    // The chooser is discarded before and after use, so its settings never carry over from another
    // chooser.
    zor::DiscardDefaultForm<frmChoose>();
    gnChooserKind = 0;
    frmChoose &dlg = zor::DefaultForm<frmChoose>();
    dlg.sFile = "IMMUNIZATION LOT";
    dlg.sItem = "Immunization Vaccine Lot";
    dlg.sXref = "C";
    dlg.sScreen = "WEXV(WEXFILE,.03)<1";
    dlg.sMax = "999";
    dlg.sColumns = "Lot,.01,9|Manufacturer,.02,30|IEN,IEN,0|Status,.03,0";
    dlg.nIENColumn = "3";
    dlg.sValue = "?";
    dlg.Show(zor::vbModal);
    // Cancel hands back the starting text: the lot stays as it was.
    if (gbDialogOK != kFalse) {
        sImmLot = dlg.sValue;
        sImmLotIEN = dlg.sIEN;
    }
    zor::DiscardDefaultForm<frmChoose>();
    txtImmAddVacLot.SetText(sImmLot);
}

// The mode decides what Save files. Contraindication mode comes first, then edit mode, which
// changes only the reaction. Only add mode runs the checks below and files a new immunization.
void frmImmAdd::Save() {
    if (bContraMode) {
        sContraReason = cbImmAddReason.Text();
        SaveContraindication();
        return;
    }
    if (gbImmEditMode != kFalse) {
        UpdateImmReaction();
        return;
    }
    if (sImmVaccineIEN.empty()) {
        ErrMsg("No Immunization Selected!");
        return;
    }
    if (lblImmAddProv.Caption().empty()) {
        ErrMsg("No Provider Chosen!");
        // A missing provider or location opens its chooser at once. The user still has to press
        // Save again.
        ChooseImmProvider(lblImmAddProv);
        cmdImmAddProv.SetFocus();
        return;
    }
    if (lblImmAddLocation.Caption().empty()) {
        ErrMsg("No Location Chosen!");
        ChooseImmLocation(lblImmAddLocation);
        cmdImmAddLocation.SetFocus();
        return;
    }
    // The checks below are never passed for a rule or a dose count that
    // could not be read: they are read now, and without them nothing is filed.
    std::vector<std::string> unread;
    if (bLotRuleUnread && !ReadLotRequired()) unread.push_back(kLotRuleRead);
    if (bDoseUnread && !GetHighestDose()) unread.push_back(DosesRead());
    if (!unread.empty()) {
        TellUnreadBeforeSave(unread, "the immunization");
        return;
    }
    if (gsImmLotRequired == "1" && sImmLotIEN.empty()) {
        ErrMsg("No Required Lot Number Selected!");
        return;
    }
    // The dose check applies only to a series code that reads as a positive number, and only when
    // a dose was recorded before. For example, with a highest dose of 2, only series 3 passes,
    // unless the maximum is 2, in which case the series is complete.
    const std::string series = SeriesCode();
    if (!series.empty()) {
        const double b = rt::Val(series);
        if (b > 0 && nHighestDose != 0) {
            if (rt::Val(sImmMaxDose) == nHighestDose) {
                ErrMsg("Vaccine Series is Completed and not Required");
                return;
            }
            if (b != nHighestDose + 1) {
                ErrMsg("Series Information Incorrect!!");
                return;
            }
        }
    }
    // Contraindication mode (3) was handled above, so only the visit categories 0 to 2 can be
    // filed here.
    if (nCategory < 0 || nCategory > 2) {
        ErrMsg("Category of Visit NOT Selected");
        return;
    }
    const int reaction = cbImmAddReaction.ListIndex();
    sReactionCode = reaction < 0 ? std::string() : std::to_string(reaction);
    ImmunizationEntry entry;
    entry.vaccineIEN = sImmVaccineIEN;
    entry.series = series;
    entry.lotIEN = sImmLotIEN;
    entry.dateGiven = PickerInternalDate(dtpImmAddDateGiven) + ".12";
    entry.locationIEN = gsChosenLocationIEN;
    // The category is filed as one letter chosen by position: 0 gives 'A', 1 gives 'I' and 2 gives
    // 'E'.
    entry.category = std::string(1, "AIE"[nCategory]);
    entry.reaction = sReactionCode;
    entry.providerIEN = gsImmProviderIEN;
    // Sends the built record, then shows the success text in the tip label and handles the Save
    // button there.
    filing_.Send(ImmunizationRecord(entry), "Immunization " + sImmVaccine + " Saved!", lblImmAddTip,
                 cmdImmAddSave);
}

// Changes only the reaction of the entry whose row was loaded. If no row was loaded, it does
// nothing without a message.
void frmImmAdd::UpdateImmReaction() {
    // Only the entry whose row was loaded is ever changed.
    if (sLoadedVFIEN.empty()) return;
    const int reaction = cbImmAddReaction.ListIndex();
    if (reaction < 0) {
        ErrMsg("No Reaction Selected! Nothing Was Changed.");
        return;
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // The reaction's list position is written as the field value. On failure the helper reports
    // through the tip label and the filing records, and the method returns early.
    if (!EditVisitFileEntry(filings_, "V IMMUNIZATION", sLoadedVFIEN,
                            {{"Reaction", ".06", std::to_string(reaction)}},
                            "Immunization Reaction Updated Successfully",
                            "the change of the reaction", lblImmAddTip))
        return; // Save stays enabled for another try
    // Save is turned off and the history is read again, so the list shows the changed reaction.
    cmdImmAddSave.SetEnabled(false);
    GetImmHistoryData();
}

// Fills the form from the history row picked in edit mode. Every field is shown but locked,
// because only the reaction can change. The row's entry number in sub-item 7 becomes the target of
// UpdateImmReaction.
void frmImmAdd::LoadImmHistoryItem() {
    zor::ListItem *row = PickedHistoryRow(lvImmAddHistory, nPickedRow);
    if (!row) return;
    frDateGiven.SetVisible(true);
    // The row text holds the date before the first "@". A date that will not parse leaves the
    // picker on today.
    const std::string date = GetPiece(row->Text(), "@", 1);
    if (!SetPickerDate(dtpImmAddDateGiven, date)) SetPickerToday(dtpImmAddDateGiven);
    dtpImmAddDateGiven.SetEnabled(false);

    frReaction.SetVisible(true);
    cbImmAddReaction.SetListIndex(-1);
    const std::string reaction = row->SubItem(2);
    // The reaction is matched by name, ignoring case, against the fixed list, and the first match
    // wins. An empty or unknown name leaves nothing selected, and Save then refuses.
    for (int i = 0; i < cbImmAddReaction.ListCount(); ++i)
        if (!reaction.empty() && SameLetters(cbImmAddReaction.List(i), reaction)) {
            cbImmAddReaction.SetListIndex(i);
            break;
        }

    frVaccine.SetVisible(true);
    // Sub-items 1 and 4 are joined for the vaccine caption. Sub-item 5 holds the provider and
    // sub-item 3 the location.
    lblImmAddVac.SetCaption(row->SubItem(1) + "  " + row->SubItem(4));
    cmdImmAddVac.SetVisible(false);
    lblImmAddVac.SetEnabled(false);
    frProvider.SetVisible(true);
    lblImmAddProv.SetCaption(row->SubItem(5));
    cmdImmAddProv.SetVisible(false);
    lblImmAddProv.SetEnabled(false);
    frLocation.SetVisible(true);
    lblImmAddLocation.SetCaption(row->SubItem(3));
    cmdImmAddLocation.SetVisible(false);
    lblImmAddLocation.SetEnabled(false);

    sLoadedVFIEN = row->SubItem(7);
    cmdImmAddSave.SetEnabled(true);
    cmdImmAddClear.SetEnabled(true);
}

void frmImmAdd::Clear() {
    ShowEntryFrames(false);
    frLot.SetVisible(false);
    lblImmAddTip.SetCaption("");
    lblImmAddVac.SetCaption("");
    // Edit mode stops after hiding the frames. The provider and dates stay as they were, and the
    // next loaded row sets them again.
    if (gbImmEditMode != kFalse) return;
    GetImmSiteParameters();
    SetPickerToday(dtpImmAddDateGiven);
    SetPickerToday(dtpImmAddDateNoted);
}

// ---- contraindications ----------------------------------------------------------

void frmImmAdd::EnterContraMode() {
    // The reasons are read before the other frames are hidden, so a failed read is reported while
    // the form changes.
    LoadContraReasons();
    bContraMode = true;
    for (zor::Frame *f :
         {&frDateGiven, &frReaction, &frLot, &frCategory, &frProvider, &frSeries, &frLocation})
        f->SetVisible(false);
    nCategory = 3;
}

void frmImmAdd::LoadContraReasons() {
    if (!ReadContraReasons()) Unread(sReasonsUnread);
}

// Returns false only when the server could not be reached; sReasonsUnread then names the part that
// was missed. If the table cannot be created, or fails to open for another reason, the method
// returns true and the list is left as it was.
bool frmImmAdd::ReadContraReasons() {
    sReasonsUnread.clear();
    auto rs = NewRecordSet();
    if (!rs) return true;
    rs->put_File("ULVO TABLE CONTRA REASON");
    rs->put_XRef("B");
    rs->put_Max(1000);
    rs->put_Field("Type", ".01");
    int16_t opened = 0, closed = 0;
    rs->OpenFile(opened);
    if (!opened) {
        // The reasons shown stay: an empty list is not "no reasons".
        if (ServerNotReached(*rs)) sReasonsUnread = "the contraindication reasons";
        return sReasonsUnread.empty();
    }
    // The combo is cleared only after the file opened, so a failed read keeps the reasons already
    // listed.
    cbImmAddReason.Clear();
    while (true) {
        // Reads every page: the inner loop walks the current page, and GetMore fetches the next
        // one while the server reports more.
        for (int16_t eof = 0; rs->get_EOF(eof), !eof; rs->MoveNext()) {
            const std::string type = FieldValue(*rs, "Type", "0");
            int16_t at = -1;
            if (auto lib = goLib.Get())
                lib->InCombo(static_cast<int32_t>(cbImmAddReason.hWnd()), type, at);
            if (at != -1) continue; // the first entry of a text is kept
            cbImmAddReason.AddItem(type);
            // The item data holds the reason's entry number, and SaveContraindication files that
            // number.
            cbImmAddReason.SetItemData(cbImmAddReason.NewIndex(),
                                       static_cast<long>(rt::Val(FieldValue(*rs, "IEN", "0"))));
        }
        int16_t more = 0, got = 0;
        rs->get_IsMore(more);
        if (!more) break;
        rs->GetMore(got);
        if (!got) {
            if (ServerNotReached(*rs)) sReasonsUnread = "the rest of the contraindication reasons";
            break;
        }
    }
    rs->CloseFile(closed);
    cbImmAddReason.SetListIndex(-1);
    return sReasonsUnread.empty();
}

// Gives the combo position of the typed or chosen reason, or -1 when the text is empty, the
// library is not available, or the text is not listed.
int16_t frmImmAdd::ListedReason() {
    int16_t at = -1;
    if (!sContraReason.empty())
        if (auto lib = goLib.Get())
            lib->InCombo(static_cast<int32_t>(cbImmAddReason.hWnd()), sContraReason, at);
    return at;
}

void frmImmAdd::SaveContraindication() {
    if (sImmVaccineIEN.empty()) {
        ErrMsg("No Immunization Selected!");
        return;
    }
    // Only a listed reason has an entry to point to. A reason typed is
    // never refused for a list that could not be read: the list is read
    // again now, the text typed kept.
    int16_t at = ListedReason();
    if (at < 0 && !sContraReason.empty() && !sReasonsUnread.empty()) {
        const bool read = ReadContraReasons();
        cbImmAddReason.SetText(sContraReason);
        if (!read) {
            TellUnreadBeforeSave({sReasonsUnread}, kContraPart);
            return;
        }
        at = ListedReason();
    }
    if (sContraReason.empty() || at < 0) {
        ErrMsg("No Contraindication Reason Selected!");
        return;
    }
    // The reason is filed by the entry number kept in the item data of the matched position, not
    // by its text.
    ContraEntry entry{gsPatientIEN, sImmVaccineIEN, std::to_string(cbImmAddReason.ItemData(at)),
                      PickerInternalDate(dtpImmAddDateNoted)};
    auto filed = [this] {
        lblImmAddTip.SetCaption("Contraindication Updated Successfully");
        cmdImmAddSave.SetEnabled(false);
    };
    // A contraindication whose filing was not settled is looked for first:
    // the same one found filed is not filed again.
    const std::optional<bool> earlier = filings_.Begin(kContraPart, entry.Text());
    // An empty result from Begin ends the save with nothing filed.
    if (!earlier) return;
    if (*earlier) {
        filed();
        return;
    }
    const std::string file = "ULVO PATIENT CONTRAINDICATIONS";
    zor::Screen::SetMousePointer(zor::vbHourglass);
    auto fail = [](const std::string &lead) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        TellLostFiling(kContraPart, Landing::NotFiled, lead.c_str());
    };
    auto rs = NewRecordSet();
    if (!rs) {
        fail("Unable To Create File Object!\r\nThe Contraindication Was Not Filed!");
        return;
    }
    std::string error;
    bool sent = false;
    // File is given the part name, the entry's text, a function that reads the last entry number
    // before writing, the write itself, and a check that looks for the entry above that number
    // when the reply is lost.
    const Landing landing = filings_.File(
        {kContraPart, entry.Text(),
         // The entry the filing adds is numbered above the last one now.
         [file] { return LastEntryOf(file); },
         [&] {
             rs->put_File(file);
             rs->put_Max(2);
             rs->put_Field("PATIENT", ".01");
             rs->put_Field("VACCINE", ".02");
             rs->put_Field("REASON", ".03");
             rs->put_Field("DATE", ".04");
             int16_t opened = 0;
             rs->OpenFile(opened);
             if (!opened) {
                 gsLastError = NotOpenLead(*rs, "the contraindications on the server",
                                           "Unable To Open " + file + " File!");
                 return Landing::NotFiled;
             }
             rs->AddNew();
             rs->put_Value("PATIENT", "", entry.patient);
             rs->put_Value("VACCINE", "", entry.vaccine);
             rs->put_Value("REASON", "", entry.reason);
             rs->put_Value("DATE", "", entry.date);
             // sent records whether the connection was still open when the update was sent. If it
             // was not, the failure below is reported as not filed.
             sent = ConnectionOpen();
             const Landing l = UpdateLanding(*rs, error);
             int16_t closed = 0;
             rs->CloseFile(closed);
             return l;
         },
         [entry](const std::string &last) { return ContraOnServer(entry, last); }, nullptr});
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (landing == Landing::Filed) {
        filed();
        return;
    }
    if (!sent) {
        fail(error.empty() ? NotSentLead() : error);
        return;
    }
    // An unknown landing or a lost reply may still have filed the entry. Save stays enabled, so
    // the next try is checked through Begin first.
    if (landing == Landing::Unknown || NoReplyError(error)) {
        // Save stays for another try.
        TellLostFiling(kContraPart, landing, kConnectionLostLead, filings_.PlacesInDoubt());
        return;
    }
    // Refused: the server's text alone, as Save is not offered again.
    ErrMsg(error);
    lblImmAddTip.SetCaption("Contraindication COULD NOT be UPDATED");
    cmdImmAddSave.SetEnabled(false);
}

// Reads the entries numbered above last and reports Filed when one has the same patient, vaccine,
// reason and date as entry. If the read fails, the answer is Unknown. The query is screened to the
// patient only when the patient number is a whole number.
Landing frmImmAdd::ContraOnServer(const ContraEntry &entry, const std::string &last) {
    EntryQuery query;
    query.file = "ULVO PATIENT CONTRAINDICATIONS";
    query.fields = {{"PATIENT", ".01"}, {"VACCINE", ".02"}, {"REASON", ".03"}, {"DATE", ".04"}};
    if (IsWholeEntryNumber(entry.patient)) query.screen = "WEXV(WEXFILE,.01)=" + entry.patient;
    const auto entries = EntriesAfter(query, last);
    if (!entries) return Landing::Unknown;
    for (const EntryValues &e : *entries)
        if (ContraEntry{e.at("PATIENT-P"), e.at("VACCINE-P"), e.at("REASON-P"), e.at("DATE-P")} == entry)
            return Landing::Filed;
    return Landing::NotFiled;
}

// ---- the window the chart uses ------------------------------------------------

frmImmAdd &ImmAddWindow() {
    // A closed window goes with all its state: the next use is a new one.
    if (zor::DefaultFormExists<frmImmAdd>() && !zor::DefaultForm<frmImmAdd>().IsLoaded())
        zor::DiscardDefaultForm<frmImmAdd>();
    return zor::DefaultForm<frmImmAdd>();
}

// Shows the window modally, through ImmAddWindow, so a window that was closed is never reused.
void ShowImmAdd() {
    ImmAddWindow().Show(zor::vbModal);
}

// Registers the window with the chart. The opener shows it, and the entry-lists hook gives the
// window together with its forecast and history lists.
void ConnectImmAdd() {
    ChartOpeners().ImmAdd = ShowImmAdd;
    ImmEntryWindows().ImmAdd = [] {
        frmImmAdd &w = ImmAddWindow();
        return ImmEntryLists{&w, &w.lvImmAddForecast, &w.lvImmAddHistory};
    };
}

} // namespace zorvane
