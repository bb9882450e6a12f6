/*
 * Builds the patient's visit-medication window and prints its list. The constructor places the
 * controls, hides the unused range controls and wires the buttons and column sort. Form_Load and
 * Refresh both show the banner and refill lvPolvanMedications through GetVisitMedications while a
 * ReadsOfAction is held. Print asks for a printer first and then prints every row of that same
 * list, with PrintVisitMedicationsHeading drawing each page's heading. WindowFont and MeasureText
 * are static, so the chart can size its own columns without creating the window.
 */
#include "zorvane/pharmacy/frmPolvanMeds.h"

#include "platform/forms/environment.h"
#include "platform/forms/textmeasure.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/medications.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/reports.h"
#include "zorvane/pharmacy/pharmacywindow.h"

namespace zorvane {

const zor::FontSpec &frmPolvanMeds::WindowFont() {
    // A function-local static: it is built on the first call and shared afterwards, so the window
    // and the chart's measurements use one font object.
    static const zor::FontSpec font;
    return font;
}

int frmPolvanMeds::MeasureText(const std::string &text) {
    return zor::TextWidthInFont(WindowFont(), text);
}

frmPolvanMeds::frmPolvanMeds() : Form("frmPolvanMeds") {
    SetCaption("PolvanMeds");
    SetFont(WindowFont());
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9480, 6795);
    PlacePharmacyBanner(*this, panStatus);
    panStatus.Move(3615, 165, 3675, 270);
    cmdPolvanMedsExit.Move(8355, 120, 975, 375);
    cmdPolvanMedsExit.SetCancel(true);
    frPolvanMedFrame1.Move(45, 555, 9330, 6110);
    frPolvanMedFrame1.SetForeColor(zor::RGB(128, 0, 0));
    // The range controls of the design do nothing: the chart's view rules.
    lblPolvanMedsLabel1.Move(435, 225, 1215, 255);
    txtPolvanMedsStart.Move(1725, 210, 1095, 285);
    lblPolvanMedsLabel2.Move(3000, 225, 1095, 255);
    txtPolvanMedsEnd.Move(4140, 210, 1095, 285);
    ckPolvanMedsActiveOnly.Move(5640, 255, 1215, 255);
    ckPolvanMedsActiveOnly.SetValue(zor::vbChecked);
    // Hides all five range controls at once, so none of them can be reached at run time.
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &lblPolvanMedsLabel1, &txtPolvanMedsStart, &lblPolvanMedsLabel2, &txtPolvanMedsEnd,
             &ckPolvanMedsActiveOnly})
        c->SetVisible(false);
    cmdPolvanMedsRefresh.Move(7005, 165, 975, 375);
    cmdPolvanMedsRefresh.SetDefault(true);
    cmdPolvanMedsPrint.Move(8160, 165, 975, 375);
    cmdPolvanMedsPrint.SetKeyTag("ZORRXMP");
    lvPolvanMedications.Move(120, 600, 9075, 5385);
    lvPolvanMedications.SetView(zor::lvwReport);
    lvPolvanMedications.SetFullRowSelect(true);
    cdlPrinter.SetDialogTitle("Print Polvan Medications");

    // Puts back the default pointer before the window unloads, in case something left another
    // pointer showing.
    cmdPolvanMedsExit.Click = [this] {
        zor::Screen::SetMousePointer(zor::vbDefault);
        Unload();
    };
    cmdPolvanMedsRefresh.Click = [this] { cmdPolvanMedsRefresh_Click(); };
    cmdPolvanMedsPrint.Click = [this] { cmdPolvanMedsPrint_Click(); };
    lvPolvanMedications.ColumnClick = [this](zor::ColumnHeader &h) {
        SortListView(lvPolvanMedications, h);
    };
}

void frmPolvanMeds::Form_Load() {
    // Kept for the whole load, so its scope covers the banner and the medication read.
    ReadsOfAction reads;
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    ShowPharmacyBanner(*this, panStatus);
    GetVisitMedications(lvPolvanMedications);
}

void frmPolvanMeds::Form_Resize() {
    SyncWindowState(*this);
}

void frmPolvanMeds::cmdPolvanMedsRefresh_Click() {
    ReadsOfAction reads;
    ShowPharmacyBanner(*this, panStatus);
    GetVisitMedications(lvPolvanMedications);
}

// ---- The printed list ----------------------------------------------------

void frmPolvanMeds::cmdPolvanMedsPrint_Click() {
    // With cancel reported, ShowPrinter returns false when the dialog is cancelled, and nothing is
    // printed.
    cdlPrinter.SetCancelError(true);
    cdlPrinter.SetFlags(zor::cdlPDNoSelection | zor::cdlPDHidePrintToFile);
    if (!cdlPrinter.ShowPrinter()) return;
    PrintVisitMedications();
}

void frmPolvanMeds::PrintVisitMedicationsHeading() {
    // With no start date, the heading names a visit count instead of a range. For example,
    // gnViewNumber 5 gives "For 5 Visits"; otherwise the text reads "<start> Thru <end>".
    const std::string range = gsDataViewStart.empty()
                                  ? "For " + std::to_string(gnViewNumber) + " Visits"
                                  : gsDataViewStart + " Thru " + gsDataViewEnd;
    // The loop indexes captions by x's size, so this list of widths and the captions must have the
    // same count.
    const std::vector<double> x = report::ColumnStarts({0, 17, 27, 27, 5, 5, 22, 12});
    static const char *const captions[] = {"Visit Date", "Medication", "SIG",  "Qty",
                                           "Days",       "Provider",   "RX #", "Rem"};
    std::vector<report::Caption> heads;
    for (size_t c = 0; c < x.size(); ++c)
        heads.push_back({captions[c], x[c]});
    report::PrintSummaryHeadingLines({"POLVAN MEDICATION PROFILE", range}, heads);
}

void frmPolvanMeds::PrintVisitMedications() {
    zor::ListItemList &items = lvPolvanMedications.ListItems();
    std::vector<double> x;
    report::PrintSummaryReport(
        items.Count(),
        [&](int row, double y) {
            // The number and the comment stand a width left of their captions.
            if (x.empty()) x = report::ColumnStarts({0, 17, 27, 27, 5, 5, 21, 12});
            zor::ListItem &item = items(row);
            // The most characters printed per column. For example, a medication name is cut to 25
            // characters and the remaining-refills column to 6.
            static const size_t cut[] = {15, 25, 25, 7, 5, 20, 10, 6};
            for (int c = 0; c < 8; ++c) {
                // Column 0 is the item's own text; columns 1 to 7 are its subitems.
                const std::string text = c == 0 ? item.Text() : item.SubItem(c);
                report::PrintAt(x[size_t(c)], y, text.substr(0, cut[c]));
            }
        },
        [this] { PrintVisitMedicationsHeading(); }, 11);
}

void ShowPolvanMeds() {
    // The window lives on this function's stack. Show returns only when the modal window closes,
    // and the window is destroyed on return.
    frmPolvanMeds window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
