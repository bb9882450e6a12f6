// The visit form's "CD STG" page: the chemical-dependency staging record
// of a visit of types I, R and A ("BH CD STAGING TOOL", one per visit).
#include "zorvane/behavioral/frmVisitReg.h"

#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "platform/forms/msgbox.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

// Lays out the four counts in a column with tops 540, 960, 1380 and 1800. Each box is set 30 above
// its label and takes at most three characters.
void frmVisitReg::LayOutStagingPage() {
    struct Count {
        zor::Label &label;
        zor::TextBox &box;
    };
    const Count counts[] = {{lblDaysUsedAlcohol, txtDaysUsedAlcohol},
                            {lblDaysUsedDrugs, txtDaysUsedDrugs},
                            {lblAlcoholDrugArrests, txtAlcoholDrugArrests},
                            {lblDaysHospitalized, txtDaysHospitalized}};
    int top = 540;
    for (const Count &c : counts) {
        c.label.Move(120, top, 2760, 255);
        c.box.Move(2940, top - 30, 735, 315);
        c.box.SetMaxLength(3);
        top += 420;
    }
    lblTobaccoUseCaption.Move(120, 2280, 2400, 255);
    lblTobaccoUse.Move(120, 2520, 3180, 315);
    Bordered(lblTobaccoUse);
    cmdTobaccoUse.Move(3330, 2505, 375, 345);
    cmdTobaccoUse.SetToolTipText("Choose the Tobacco Use");

    frStages.Move(3960, 480, 4080, 3480);
    // Stage i sits at 300 + 340·i, so the seventh stage is at 2340. Each box is set 30 above its
    // label.
    zor::Label *labels[] = {&lblStage1, &lblStage2, &lblStage3, &lblStage4, &lblStage5, &lblStage6, &lblStage7};
    const std::vector<zor::MaskEdBox *> boxes = StageBoxes();
    for (int i = 0; i < 7; ++i) {
        labels[i]->Move(120, 300 + i * 340, 3000, 255);
        boxes[i]->Move(3240, 270 + i * 340, 495, 315);
        // One digit, 1 to 6.
        boxes[i]->SetMask("#");
    }
    lblStageAverage.Move(120, 2700, 1500, 255);
    lblStage8.Move(1680, 2700, 600, 255);
    // The suggested placement takes two lines.
    lblTypicalPlcmnt.Move(120, 2955, 3840, 465);

    struct Placement {
        zor::Label &caption, &value;
        zor::CommandButton &button;
        const char *tip;
    };
    const Placement placements[] = {
        {lblRcmdPlacementCaption, lblRcmdPlacement, cmdRcmdPlacement, "Choose the Recommended Placement"},
        {lblActualPlacementCaption, lblActualPlacement, cmdActualPlacement, "Choose the Actual Placement"},
        {lblDifferenceReasn, lblDifferenceReason, cmdDifferenceReason, "Choose the Difference Reason"}};
    // The three placement rows start at 540, 1260 and 1980 in the right-hand column. Each value
    // label is 240 below its caption.
    top = 540;
    for (const Placement &p : placements) {
        p.caption.Move(8220, top, 3000, 255);
        p.value.Move(8220, top + 240, 3060, 315);
        Bordered(p.value);
        p.button.Move(11310, top + 225, 375, 345);
        p.button.SetToolTipText(p.tip);
        top += 720;
    }

    frDrugs.Move(120, 4080, 7920, 2820);
    lvDrugs.Move(120, 300, 6480, 2340);
    cmdDrugsAdd.Move(6720, 300, 1095, 345);
    cmdDrugsDelete.Move(6720, 720, 1095, 345);
    cmdOKCDStg.Move(8220, 6480, 1095, 345);
    cmdCancelCDStg.Move(9420, 6480, 1095, 345);
    // OK and Cancel stay hidden until the first change. The events are wired here, so the editor
    // only works after this layout has run.
    cmdOKCDStg.SetVisible(false);
    cmdCancelCDStg.SetVisible(false);
    WireStaging();
}

void frmVisitReg::SetDrugColumns() {
    // Only Narrative has a width, 50. The other columns have width 0 and carry data without
    // showing it.
    SetReportColumns(lvDrugs, {{"ArrayIndex", 0}, {"IEN", 0}, {"Narrative", 50}, {"AED", 0}, {"Drug IEN", 0}});
}

// Maps the aliases read by FieldValue to field numbers of the staging file. The drug types are the
// .01 of the 4100 multiple.
void frmVisitReg::MapCDStagingFields() {
    SetFields(*oStagingFile, {{"sBHVisitIEN", ".01"},
                              {"sPatient", ".02"},
                              {"sDaysUsedAlcohol", ".06"},
                              {"sDaysUsedDrugs", ".07"},
                              {"sDaysHospitalized", ".08"},
                              {"sAlcoholDrugArrests", ".09"},
                              {"sTobaccoUse", ".11"},
                              {"sStage1", ".12"},
                              {"sStage2", ".13"},
                              {"sStage3", ".14"},
                              {"sStage4", ".15"},
                              {"sStage5", ".16"},
                              {"sStage6", ".17"},
                              {"sStage7", ".18"},
                              {"sRcmdPlacement", ".21"},
                              {"sActualPlacement", ".22"},
                              {"sDifferenceReason", ".23"},
                              {"sDrugsAbused", "4100!.01"},
                              {"sDrugsAbused_Names", "F9002013.5:4100!.01~\"0\":.01"}});
}

// With an IEN, the call opens that record and puts it in Edit. With an xref, it searches between
// start and finish for at most max entries. With neither, it uses a cross-reference that reads
// nothing. The last two cases end in AddNew. It returns false when no file object exists, or when
// the open fails and gsLastError is set.
bool frmVisitReg::OpenCDStagingRecord(const std::string &ien, const std::string &xref, int max,
                                      const std::string &start, const std::string &finish, bool quiet) {
    if (!oStagingFile) return false;
    vantor::IMFile &file = *oStagingFile;
    CloseIfOpen(file);
    file.put_File(kStagingFile);
    if (!ien.empty()) {
        // Rebuilding the IEN from its number normalises it, so "0012" becomes "12".
        file.put_IEN(rt::Trim(rt::Str(rt::Val(ien))));
    } else if (!xref.empty()) {
        file.put_XRef(xref);
        file.put_Max(max);
        file.put_Start(start);
        file.put_Finish(finish);
    } else {
        // A cross-reference the file does not have: nothing is read.
        file.put_XRef("ZYX");
        file.put_Max(1);
    }
    file.put_FieldAttributes(1);
    MapCDStagingFields();
    if (!OpenRecordSet(file)) {
        gsLastError = NotOpenReason(file, kStagingFile, "the chemical-dependency staging", quiet);
        return false;
    }
    if (!ien.empty())
        file.Edit();
    else
        file.AddNew();
    return true;
}

void frmVisitReg::ReadStagingValues() {
    vantor::IMFile &file = *oStagingFile;
    // Each pointer field is read twice: its name under the alias and its IEN under the alias with
    // "-P".
    sActualPlacementName = FieldValue(file, "sActualPlacement");
    sActualPlacementIEN = FieldValue(file, "sActualPlacement-P");
    sRcmdPlacementName = FieldValue(file, "sRcmdPlacement");
    sRcmdPlacementIEN = FieldValue(file, "sRcmdPlacement-P");
    sDiffReasonName = FieldValue(file, "sDifferenceReason");
    sDiffReasonIEN = FieldValue(file, "sDifferenceReason-P");
    sTobaccoUseName = FieldValue(file, "sTobaccoUse");
    sTobaccoUseIEN = FieldValue(file, "sTobaccoUse-P");
    sAlcoholDrugArrests = FieldValue(file, "sAlcoholDrugArrests");
    sDaysHospitalized = FieldValue(file, "sDaysHospitalized");
    sDaysUsedAlcohol = FieldValue(file, "sDaysUsedAlcohol");
    sDaysUsedDrugs = FieldValue(file, "sDaysUsedDrugs");
    // Stage n is read from alias "sStage" + n into aStages[n-1].
    for (int i = 0; i < 7; ++i) aStages[i] = FieldValue(file, "sStage" + std::to_string(i + 1));
}

void frmVisitReg::ShowStagingValues() {
    txtAlcoholDrugArrests.SetText(sAlcoholDrugArrests);
    txtDaysHospitalized.SetText(sDaysHospitalized);
    txtDaysUsedAlcohol.SetText(sDaysUsedAlcohol);
    txtDaysUsedDrugs.SetText(sDaysUsedDrugs);
    const std::vector<zor::MaskEdBox *> boxes = StageBoxes();
    for (int i = 0; i < 7; ++i) boxes[i]->SetText(aStages[i]);
    // The average is recalculated only when stage 1 holds a non-zero number. Otherwise the average
    // and suggestion labels keep their captions.
    if (rt::Val(edtStage1.Text()) != 0) ShowStagingAverage();
    lblActualPlacement.SetCaption(sActualPlacementName);
    // The reason caption is set only while the reason is enabled.
    if (lblDifferenceReason.Enabled()) lblDifferenceReason.SetCaption(sDiffReasonName);
    lblRcmdPlacement.SetCaption(sRcmdPlacementName);
    lblTobaccoUse.SetCaption(sTobaccoUseName);

    // The drug types: one row per entry of the multiple.
    aDrugRows.assign(1, "");
    lvDrugs.ListItems().Clear();
    vantor::IMFile &file = *oStagingFile;
    int32_t count = 0;
    file.get_ValueCount("sDrugsAbused", count);
    std::string entries;
    file.get_IENS("sDrugsAbused", entries);
    for (int32_t i = 1; i <= count; ++i) {
        // get_IENS returns the entries' IENS joined by "^", and piece i belongs to entry i.
        const std::string iens = GetPiece(entries, "^", i);
        const std::string name = FieldValue(file, "sDrugsAbused", iens);
        AddLoadedRow(lvDrugs, aDrugRows, iens + "^" + name + "^^ ", {iens, name, ""});
    }
    // A negative count is stored as zero.
    nDrugRows = count > 0 ? count : 0;
    SelectCurrentRow(lvDrugs);
    // The loaded page becomes the state that Cancel returns to.
    KeepStagingState();
}

// Averages only the filled boxes. For example, 2, 3 and 4 with the rest blank give 9 / 3 = 3.0,
// shown as "3.0", which falls in the 2.0 to 3.4 band. An average outside 1 to 6 shows "?". With no
// box filled, the call returns and both labels stay as they were.
void frmVisitReg::ShowStagingAverage() {
    const std::vector<zor::MaskEdBox *> boxes = StageBoxes();
    long sum = 0;
    int count = 0;
    for (zor::MaskEdBox *b : boxes) {
        if (b->Text().empty()) continue;
        sum += long(rt::Val(b->Text()));
        ++count;
    }
    if (count == 0) return;
    const double average = double(sum) / count;
    lblStage8.SetCaption(rt::Format(average, "0.0"));
    const char *text = "?";
    if (average >= 1.0 && average < 2.0)
        text = "Suggested Placement: Average Stage 1.0 - 1.9:  Detox, PRT";
    else if (average >= 2.0 && average < 3.5)
        text = "Suggested Placement: Average Stage 2.0 - 3.4:  PRT, FGH, INOPT";
    else if (average >= 3.5 && average < 4.4)
        text = "Suggested Placement: Average Stage 3.5 - 4.3:  FGH, HWH, TLC, INOPT";
    else if (average >= 4.4 && average < 5.5)
        text = "Suggested Placement: Average Stage 4.4 - 5.4:  OPT, GH, HWH, TLC";
    else if (average >= 5.5 && average <= 6.0)
        text = "Suggested Placement: Average Stage 5.5 - 6.0:  HWH/TLC, OPT, AFT, GH";
    lblTypicalPlcmnt.SetCaption(text);
}

void frmVisitReg::EnableDifferenceReason(bool enabled) {
    lblDifferenceReasn.SetEnabled(enabled);
    lblDifferenceReason.SetEnabled(enabled);
    cmdDifferenceReason.SetEnabled(enabled);
    // Disabling also clears the caption. Enabling leaves the caption as it is.
    if (!enabled) lblDifferenceReason.SetCaption("");
}

// ---- the editor ------------------------------------------------------------------------

std::vector<zor::MaskEdBox *> frmVisitReg::StageBoxes() {
    return {&edtStage1, &edtStage2, &edtStage3, &edtStage4, &edtStage5, &edtStage6, &edtStage7};
}

void frmVisitReg::WireStaging() {
    for (zor::TextBox *box : {&txtDaysUsedAlcohol, &txtDaysUsedDrugs, &txtAlcoholDrugArrests, &txtDaysHospitalized})
        box->Change = [this] { MarkStagingPending(); };
    for (zor::MaskEdBox *box : StageBoxes())
        box->Validate = [this, box](bool &cancel) { CheckStageEntry(*box, cancel); };
    cmdTobaccoUse.Click = [this] { ChooseTobaccoUse(); };
    cmdRcmdPlacement.Click = [this] { ChoosePlacement(true); };
    cmdActualPlacement.Click = [this] { ChoosePlacement(false); };
    cmdDifferenceReason.Click = [this] { ChooseDifferenceReason(); };
    cmdOKCDStg.Click = [this] { OKCDStaging(); };
    cmdCancelCDStg.Click = [this] { CancelCDStaging(); };
    // Leaving the first box for a page that is not shown turns back a page.
    txtDaysUsedAlcohol.LostFocus = [this] { NextTabPageFromControl(txtDaysUsedAlcohol, SSTab1, true); };
}

// Only a change made after the window is shown reveals OK and Cancel.
void frmVisitReg::MarkStagingPending() {
    // The load fills the page while the window is not shown yet.
    if (!IsShown()) return;
    if (!cmdOKCDStg.Visible()) ShowStagingEditorButtons(true);
}

void frmVisitReg::CheckStageEntry(zor::MaskEdBox &box, bool &cancel) {
    if (!IsShown() || box.Text().empty()) return;
    MarkStagingPending();
    // The mask allows one digit and an empty box is accepted. Only 7, 8, 9 and "0" are refused:
    // "7" shows the message and keeps focus.
    if (rt::Val(box.Text()) > 6 || box.Text() == "0") {
        zor::MsgBox("Stage must be between 1 and 6", zor::vbOKOnly);
        cancel = true;
        return;
    }
    ShowStagingAverage();
}

void frmVisitReg::ChooseTobaccoUse() {
    MarkStagingPending();
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "HEALTH FACTORS";
            d.sXref = "B";
            // The factors of the category TOBACCO, not the category's own entry.
            d.sScreen = "WEXV(WEXFILE,.03)=\"TOBACCO\"&(WEXV(WEXFILE,.01)'=WEXV(WEXFILE,.03))";
            d.sColumns = "FACTOR,.01,30|CODE,.02,10|IEN,IEN,0|CATEGORY,.03,0";
            d.sItem = "Health Factor";
            d.sValue = "?";
            d.nIENColumn = "3";
        },
        [&](frmChoose &d) {
            // An empty value from the chooser keeps the previous tobacco use.
            if (d.sValue.empty()) return;
            sTobaccoUseName = d.sValue;
            sTobaccoUseIEN = d.sIEN;
        });
    lblTobaccoUse.SetCaption(sTobaccoUseName);
}

void frmVisitReg::ChoosePlacement(bool recommended) {
    MarkStagingPending();
    // References let one routine fill either the recommended or the actual placement.
    std::string &name = recommended ? sRcmdPlacementName : sActualPlacementName;
    std::string &ien = recommended ? sRcmdPlacementIEN : sActualPlacementIEN;
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "KELVO DROSK COMPONENT";
            d.sXref = "B,C";
            d.sColumns = "NAME,.01,30|CODE,1,10|IEN,IEN,6^CODE,1,10|NAME,.01,30|IEN,IEN,6";
            d.sItem = "Placement";
            d.sValue = name;
            d.sIEN = ien;
            d.nValColumn = "1,2";
            d.nIENColumn = "3";
        },
        [&](frmChoose &d) {
            // Takes whatever the chooser returns, with no check for an empty value.
            name = d.sValue;
            ien = d.sIEN;
        });
    (recommended ? lblRcmdPlacement : lblActualPlacement).SetCaption(name);
    // A reason is needed only when the two placement names differ. Equal names disable the reason
    // and clear its caption.
    EnableDifferenceReason(sActualPlacementName != sRcmdPlacementName);
}

void frmVisitReg::ChooseDifferenceReason() {
    MarkStagingPending();
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "DROSK PLACEMENT REASON";
            d.sXref = "B";
            d.sColumns = "NAME,.01,30|CODE,1,10|IEN,IEN,6";
            d.sItem = "Reason";
            d.sValue = sDiffReasonName;
            d.sIEN = sDiffReasonIEN;
            d.nIENColumn = "3";
        },
        [&](frmChoose &d) {
            sDiffReasonName = d.sValue;
            sDiffReasonIEN = d.sIEN;
        });
    // Only the caption is fitted to the label. sDiffReasonName keeps the full name.
    lblDifferenceReason.SetCaption(FitToLabel(lblDifferenceReason, sDiffReasonName));
}

void frmVisitReg::OKCDStaging() {
    // The flag stays false when validation fails, and the buttons then remain visible.
    bCDStagingConfirmed = false;
    if (!ValidateCDStaging()) return;
    ShowStagingEditorButtons(false);
    bCDStagingConfirmed = true;
    // The confirmed page becomes what a later Cancel brings back.
    KeepStagingState();
    NextTabPage(SSTab1, false);
}

// Takes a snapshot of everything CancelCDStaging restores: box texts, captions, chosen names and
// IENs, and drug rows.
void frmVisitReg::KeepStagingState() {
    StagingState &k = oStagingState;
    k.kept = true;
    k.confirmed = bCDStagingConfirmed;
    k.reasonEnabled = cmdDifferenceReason.Enabled();
    k.reasonLabel = lblDifferenceReason.Caption();
    k.texts[0] = txtDaysUsedAlcohol.Text();
    k.texts[1] = txtDaysUsedDrugs.Text();
    k.texts[2] = txtAlcoholDrugArrests.Text();
    k.texts[3] = txtDaysHospitalized.Text();
    const std::vector<zor::MaskEdBox *> boxes = StageBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) k.stages[i] = boxes[i]->Text();
    k.average = lblStage8.Caption();
    k.suggested = lblTypicalPlcmnt.Caption();
    k.tobaccoName = sTobaccoUseName;
    k.tobaccoIEN = sTobaccoUseIEN;
    k.rcmdName = sRcmdPlacementName;
    k.rcmdIEN = sRcmdPlacementIEN;
    k.actualName = sActualPlacementName;
    k.actualIEN = sActualPlacementIEN;
    k.reasonName = sDiffReasonName;
    k.reasonIEN = sDiffReasonIEN;
    k.drugRows = aDrugRows;
    k.drugCount = nDrugRows;
    k.drugItems.clear();
    for (int i = 1; i <= lvDrugs.ListItems().Count(); ++i) {
        zor::ListItem &row = lvDrugs.ListItems()(i);
        std::vector<std::string> item{row.Text()};
        // Each kept row holds its text followed by subitems 1 through kDrugColDrugIEN.
        for (int c = 1; c <= kDrugColDrugIEN; ++c) item.push_back(row.SubItem(c));
        k.drugItems.push_back(std::move(item));
    }
}

void frmVisitReg::CancelCDStaging() {
    // The page goes back to where the load or the last OK left it, drug
    // rows and their records alike: what the user no longer sees is never
    // filed.
    const StagingState &k = oStagingState;
    bCDStagingConfirmed = k.confirmed;
    const std::vector<zor::MaskEdBox *> boxes = StageBoxes();
    // Validation is switched off so that setting the texts and moving focus do not run
    // CheckStageEntry on the kept values. It is switched back on after the list is rebuilt.
    for (zor::MaskEdBox *box : boxes) box->CausesValidation = false;
    txtDaysUsedAlcohol.SetText(k.texts[0]);
    txtDaysUsedDrugs.SetText(k.texts[1]);
    txtAlcoholDrugArrests.SetText(k.texts[2]);
    txtDaysHospitalized.SetText(k.texts[3]);
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetText(k.stages[i]);
    lblStage8.SetCaption(k.average);
    lblTypicalPlcmnt.SetCaption(k.suggested);
    sTobaccoUseName = k.tobaccoName;
    sTobaccoUseIEN = k.tobaccoIEN;
    sRcmdPlacementName = k.rcmdName;
    sRcmdPlacementIEN = k.rcmdIEN;
    sActualPlacementName = k.actualName;
    sActualPlacementIEN = k.actualIEN;
    sDiffReasonName = k.reasonName;
    sDiffReasonIEN = k.reasonIEN;
    lblTobaccoUse.SetCaption(sTobaccoUseName);
    lblRcmdPlacement.SetCaption(sRcmdPlacementName);
    lblActualPlacement.SetCaption(sActualPlacementName);
    // Disabling clears the caption, so the kept caption is set again afterwards.
    EnableDifferenceReason(k.reasonEnabled);
    lblDifferenceReason.SetCaption(k.reasonLabel);
    aDrugRows = k.drugRows;
    nDrugRows = k.drugCount;
    lvDrugs.ListItems().Clear();
    for (const std::vector<std::string> &item : k.drugItems) {
        // The first kept string becomes the row text and the rest are put back as subitems in
        // order.
        zor::ListItem &row = lvDrugs.ListItems().Add(-1, "", item[0]);
        for (size_t c = 1; c < item.size(); ++c) row.SetSubItem(int(c), item[c]);
    }
    SelectCurrentRow(lvDrugs);
    for (zor::MaskEdBox *box : boxes) box->CausesValidation = true;
    ShowStagingEditorButtons(false);
    NextTabPage(SSTab1, false);
}

} // namespace zorvane
