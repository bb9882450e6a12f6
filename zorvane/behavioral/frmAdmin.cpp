#include "zorvane/behavioral/frmAdmin.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/behavioral/bhfiling.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/behavioral/frmAdm.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"

namespace zorvane {

namespace {

constexpr const char *kAdminEntryFile = "KELVO RECORD";
constexpr const char *kAdminPOVFile = "KELVO RECORD PROBLEMS (POVS)";
// The parts of the save, in the words of its messages.
constexpr const char *kRecordPart = "the administrative entry";
constexpr const char *kProviderPart = "the primary provider";
constexpr const char *kNarrativePart = "the provider narrative";
constexpr const char *kPOVPart = "the purpose of visit";
constexpr const char *kLinkPart = "the Polvan link";
constexpr int kActivityLabelWidth = 3855, kProblemLabelWidth = 3855;

std::string Today() { return rt::Format(rt::Date(), "mm/dd/yy"); }
std::string TodayInternal() { return VADT(rt::Format(rt::Date(), "mm/dd/yyyy")); }

std::string UserNumber() {
    std::string duz;
    if (auto server = goServer.Get()) server->get_DUZ(duz);
    return duz;
}

} // namespace

frmAdmin::frmAdmin() : Form("frmAdmin") {
    SetCaption("Administative Entry");
    StartUpPosition = zor::StartUpCenterScreen;
    ShowInTaskbar = false;
    Move(0, 0, 9360, 8085);

    lblTitle.Move(120, 120, 6000, 375);
    lblTitle.SetForeColor(zor::vbBlue);
    lblTitle.SetFont({"MS Sans Serif", 13.5, true});
    lblFacility.Move(6240, 180, 2880, 255);
    lblFacility.SetAlignment(zor::vbRightJustify);

    const long prompt = 0x000080; // dark red, as the other entry windows
    lblProgram.Move(120, 720, 2640, 255);
    cmbProgram.Move(120, 975, 2640, 315);
    lblEncounterDate.Move(2940, 720, 1560, 255);
    // The date is typed into the box; the picker's drop-down button shows
    // at its right.
    dtpDate.Move(2940, 975, 1395, 315);
    dtpDate.SetFormat(zor::dtpCustom);
    dtpDate.SetCustomFormat("MM/dd/yy");
    dtpDate.SetTabStop(false);
    txtDate.Move(2940, 975, 1095, 315);
    txtDate.ZOrder(0);
    lblPrimaryProv.Move(4560, 720, 3840, 255);
    lblPrimaryProvider.Move(4560, 975, 3855, 315);
    cmdPrimaryProvider.Move(8445, 960, 375, 345);
    cmdPrimaryProvider.SetToolTipText("Choose the Primary Provider");

    lblActivty.Move(120, 1440, 3840, 255);
    lblActivity.Move(120, 1695, kActivityLabelWidth, 315);
    lblActivity.SetAutoSize(true);
    cmdActivity.Move(4005, 1680, 375, 345);
    cmdActivity.SetToolTipText("Choose the Activity Code");
    lblTime.Move(4560, 1440, 1560, 255);
    txtTime.Move(4560, 1695, 1335, 315);
    txtTime.SetMaxLength(100);
    txtTime.SetToolTipText("Length of Training in Minutes");
    lblNbrServed.Move(6240, 1440, 1560, 255);
    txtNbrServed.Move(6240, 1695, 1335, 315);

    lblPrimaryPov.Move(120, 2160, 3840, 255);
    lblPrimaryProblem.Move(120, 2415, kProblemLabelWidth, 315);
    lblPrimaryProblem.SetAutoSize(true);
    cmdPrimaryProblem.Move(4005, 2400, 375, 345);
    cmdPrimaryProblem.SetToolTipText("Choose the Primary Problem");
    lblProvNarr.Move(4560, 2160, 3840, 255);
    txtProvNarr.Move(4560, 2415, 4560, 315);
    txtProvNarr.SetMaxLength(80);

    lblComment.Move(120, 2880, 3840, 255);
    txtComment.Move(120, 3135, 9000, 1395);
    txtComment.SetScrollBars(2);
    txtComment.SetFontName("Courier New");
    txtComment.SetFontSize(9.75);

    frAdmin.Move(120, 4650, 9000, 2700);
    lvAdmin.Move(120, 240, 8760, 2340);
    lvAdmin.SetView(zor::lvwReport);
    lvAdmin.SetHideSelection(false);

    cmdSave.Move(6540, 7470, 1215, 375);
    cmdClose.Move(7905, 7470, 1215, 375);
    cmdClose.SetCancel(true);

    for (zor::Label *l : {&lblPrimaryProvider, &lblActivity, &lblPrimaryProblem})
        SetChosenValueLook(*l);
    for (zor::Label *l : {&lblProgram, &lblEncounterDate, &lblPrimaryProv, &lblActivty, &lblTime,
                          &lblNbrServed, &lblPrimaryPov, &lblProvNarr, &lblComment})
        l->SetForeColor(prompt);

    cmbProgram.Click = [this] {
        std::string text;
        const std::string code = GetComboCode(cmbProgram, msProgramFieldDef, text, false);
        // Clearing the selection is no choice of program.
        if (code.empty() || code == msProgram) return;
        msProgram = code;
        ReadSiteParameters();
    };
    dtpDate.Change = [this] { txtDate.SetText(GetControlDate(dtpDate, true)); };
    dtpDate.LostFocus = [this] {
        if (txtDate.Visible() && txtDate.Enabled()) txtDate.SetFocus();
    };
    cmdPrimaryProvider.Click = [this] {
        const std::string chosen =
            ChooseProvider(msProviderFieldDef, msPrimaryProvider, msPrimaryProviderIEN);
        msPrimaryProviderIEN = GetPiece(chosen, "^", 2);
        msPrimaryProvider = GetPiece(chosen, "^", 1);
        lblPrimaryProvider.SetCaption(msPrimaryProvider);
    };
    cmdActivity.Click = [this] {
        ChooseActivityCode(msActivityText, msActivityIEN, "N", "", kFalse);
        lblActivity.SetCaption(msActivityText);
    };
    cmdPrimaryProblem.Click = [this] {
        gnChooserKind = 0;
        ChoosePrimaryPOV(msPOVText, msPOVIEN, "ALLUSER", kFalse);
        // The narrative starts over from the problem, chosen or not.
        lblPrimaryProblem.SetCaption(msPOVText);
        msProviderNarrative = msPOVText;
        txtProvNarr.SetText(msPOVText);
    };
    lblActivity.Change = [this] { PlaceChooserButton(lblActivity, cmdActivity, mnActivityLabelWidth); };
    lblPrimaryProblem.Change = [this] {
        PlaceChooserButton(lblPrimaryProblem, cmdPrimaryProblem, mnProblemLabelWidth);
    };
    lvAdmin.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvAdmin, header); };
    lvAdmin.DblClick = [this] { LoadAdminEntry(); };
    lvAdmin.KeyPress = [this](int &keyAscii) {
        if (keyAscii != 13) return;
        keyAscii = 0;
        LoadAdminEntry();
    };
    lvAdmin.MouseDown = [this](int, int, float x, float y) {
        zor::ListItem *row = lvAdmin.HitTest(x, y);
        // Beside the text of a row: look along the row from its left edge.
        for (float at = 1; !row && at <= x; ++at)
            row = lvAdmin.HitTest(at, y);
        if (row) mnListRow = row->Index();
    };
    // Tab types into the comment while it has the focus.
    txtComment.GotFocus = [this] { ClearTabStops(*this); };
    txtComment.LostFocus = [this] { RestoreTabStops(*this, maTabStops); };
    cmdSave.Click = [this] { Save(true); };
    cmdClose.Click = [this] { Unload(); };
    // What a filing in doubt may have filed shows in the list of entries.
    muUnsettled.ShowsIn(chartplace::kAdminEntries);
}

void frmAdmin::Form_Load() {
    SetFormWindowState(*this);
    gbDataChanged = kFalse;
    mbFirstActivate = true;
    maTabStops = SaveTabStops(*this);
    msRecordIEN.clear();
    mbRecordFiled = mbRecordSaved = mbProviderSaved = mbPOVSaved = mbLinked = false;
    muUnsettled.Clear();
    // What a filing in doubt may have filed is not changed before a Save
    // settles it.
    muUnsettled.LockWhileKept(*this, {&cmdSave, &cmdClose});
    msNarrativeOnServer.clear();
    msSavedProvider.clear();
    msSavedPOVIEN.clear();
    msSavedNarrative.clear();
    mnListRow = 0;
    moAdminFile = NewRecordSet();
    if (!moAdminFile) gsLastError = FileObjectFailed(kAdminEntryFile, false);

    ShowAllFrames(*this, true);
    EnableAllControls(*this, true);
    cmdSave.SetEnabled(false);
    for (auto [label, width] : {std::pair{&lblActivity, kActivityLabelWidth},
                                std::pair{&lblPrimaryProblem, kProblemLabelWidth}})
        label->Move(label->Left(), label->Top(), width, label->Height());
    mnActivityLabelWidth = kActivityLabelWidth;
    mnProblemLabelWidth = kProblemLabelWidth;
    // Each showing starts from the designed comment box.
    txtComment.Move(txtComment.Left(), 3135, txtComment.Width(), 1395);

    if (!moAdminFile) {
        // Nothing can be read or filed without the record set: only Close.
        EnableAllControls(*this, false);
        cmdClose.SetEnabled(true);
        return;
    }
    if (gbEditMode) {
        SetFullRowSelect(lvAdmin);
        frAdmin.SetVisible(true);
        zor::ListView &source = zor::DefaultForm<frmAdm>().lvAdmin;
        CopyColumnHeaders(source, lvAdmin);
        CopyListItems(source, lvAdmin);
        zor::ListItem *chosen = source.SelectedItem();
        if (!chosen) return;
        mnListRow = chosen->Index();
        if (mnListRow <= lvAdmin.ListItems().Count()) lvAdmin.ListItems()(mnListRow).SetSelected(true);
        cmdSave.SetEnabled(true);
    } else {
        frAdmin.SetVisible(false);
        // The comment takes the room of the hidden list.
        const int height = lvAdmin.Top() + lvAdmin.Height() + frAdmin.Top() - txtComment.Top();
        txtComment.Move(txtComment.Left(), txtComment.Top(), txtComment.Width(), height);
        cmdSave.SetEnabled(true);
    }
}

void frmAdmin::Form_Activate() {
    if (!mbFirstActivate) return;
    if (moAdminFile) {
        if (gbEditMode) {
            LoadAdminEntry();
        } else {
            OpenAdminRecord();
            SetAdminDefaults();
            ShowAdminValues();
        }
    }
    mbFirstActivate = false;
}

void frmAdmin::Form_Resize() { SyncWindowState(*this); }

void frmAdmin::Form_QueryUnload(int &Cancel, int) {
    // Nothing loaded (no record set, or no entry to edit): nothing to save.
    if (gbDataChanged || !moAdminFile || !cmdSave.Enabled()) return;
    if (!MayCloseAfterSaveQuestion([this] { return Save(false); })) {
        Cancel = 1;
        return;
    }
    if (gbDataChanged) return;
    // With a filing in doubt the server is asked first, and the user may
    // stay; the whole save is said in that one message.
    if (muUnsettled.Pending()) {
        if (!muUnsettled.MayClose([this] { return UnfinishedFiling(); })) Cancel = 1;
        return;
    }
    // Closed unsaved after a save that stopped part way: what is on the
    // server stays there, and the user is told what it is.
    TellPartlyFiled("The administrative entry was not saved completely.", UnfinishedFiling(),
                    Caption());
}

void frmAdmin::Form_Unload(int &) {
    maTabStops.clear();
    if (moAdminFile) {
        CloseRecordSet(*moAdminFile);
        moAdminFile.reset();
    }
}

void frmAdmin::ReadSiteParameters() {
    std::string community, location, clinic, clinicIEN, contact, appt, contactIEN, print, link;
    // The routine leaves its outputs as they were when it cannot read.
    std::string communityIEN = msCommunityIEN, locationIEN = msLocationIEN;
    GetBHSiteParameters(msProgram, community, location, clinic, communityIEN, locationIEN, clinicIEN,
                        contact, appt, contactIEN, print, link);
    msCommunityIEN = communityIEN;
    msLocationIEN = locationIEN;
}

void frmAdmin::SetAdminDefaults() {
    msProgram.clear();
    if (!gbEditMode) {
        const std::string provider = GetDefaultProviderForField(msProviderFieldDef);
        msPrimaryProvider = GetPiece(provider, "^", 1);
        msPrimaryProviderIEN = GetPiece(provider, "^", 2);
        if (auto server = goServer.Get()) server->get_DUZ2(msLocationIEN);
        msProgram = "M";
        msEncounterDate = Today();
        const double today = rt::Date().Serial();
        dtpDate.SetMaxDate(today);
        dtpDate.SetValue(today);
        txtDate.SetText(msEncounterDate);
    }
    ReadSiteParameters();
    for (std::string *s : {&msActivityTime, &msPOVText, &msPOVIEN, &msProviderNarrative,
                           &msActivityText, &msActivityIEN, &msComment, &msSavedProvider,
                           &msSavedPOVIEN, &msSavedNarrative, &msEncounterTime})
        s->clear();
}

bool frmAdmin::OpenAdminRecord(bool quiet) {
    if (!moAdminFile) return false;
    vantor::IMFile &file = *moAdminFile;
    CloseIfOpen(file);
    file.put_File(kAdminEntryFile);
    file.put_Max(1);
    // An entry being added lists nothing: the cross-reference does not exist.
    file.put_XRef(msRecordIEN.empty() ? "ZYXW" : "");
    file.put_IEN(msRecordIEN);
    SetFields(file, {{"ENCOUNTER DATE", ".01"},
                     {"PROGRAM", ".02"},
                     {"POSTING DATE", ".03"},
                     {"sLocation", ".04"},
                     {"sCommunityOfService", ".05"},
                     {"ACTIVITY CODE", ".06"},
                     {"TYPE OF CONTACT", ".07"},
                     {"sNbrServed", ".09"},
                     {"TIME", ".12"},
                     {"COMMENT", "8101!.01"},
                     {"sWhoEnteredRecord", ".19"},
                     {"sDateModified", ".21"},
                     {"sExtractFlag", ".22"},
                     {"sUserLastModified", ".28"},
                     {"Date/Time Edited", "5100!.01"},
                     {"Who Edited", "5100!.02"},
                     {"PROVIDER", "F9002011.02:XXXX~\"0\":.01"}});
    if (msProviderFieldDef.empty()) file.put_FieldAttributes(kTrue);
    if (!OpenRecordSet(file)) {
        if (!quiet) ErrMsg("KELVO RECORD File Open failed!");
        return false;
    }
    // An entry an earlier try of this save added is edited.
    if (gbEditMode || mbRecordFiled)
        file.Edit();
    else
        file.AddNew();
    if (msProviderFieldDef.empty()) {
        file.get_FieldDef("PROVIDER", msProviderFieldDef);
        file.get_FieldDef("PROGRAM", msProgramFieldDef);
    }
    return true;
}

void frmAdmin::ShowAdminValues() {
    SetCaption(std::string("Administrative Entry ") + (gbEditMode ? "Edit" : "Add"));
    std::string facility;
    if (auto server = goServer.Get()) server->get_Facility(facility);
    lblFacility.SetCaption(facility);
    if (!msEncounterDate.empty()) ShowDateInPicker(dtpDate, VADT(msEncounterDate));
    txtDate.SetText(msEncounterDate);
    lblPrimaryProvider.SetCaption(msPrimaryProvider);
    // The combo's Click may set the program: a copy is handed over.
    const std::string program = msProgram;
    if (mbFirstActivate) {
        cmbProgram.Clear();
        FillComboFromCodes(cmbProgram, msProgramFieldDef, program);
    } else {
        SelectComboCode(cmbProgram, msProgramFieldDef, program);
    }
    lblActivity.SetCaption(msActivityText);
    txtNbrServed.SetText(gbEditMode ? msNbrServed : std::string());
    txtTime.SetText(msActivityTime);
    lblPrimaryProblem.SetCaption(msPOVText);
    // An empty value (a new entry) changes no caption, yet its label sized
    // itself to nothing: it takes its designed width again.
    PlaceChooserButton(lblActivity, cmdActivity, mnActivityLabelWidth);
    PlaceChooserButton(lblPrimaryProblem, cmdPrimaryProblem, mnProblemLabelWidth);
    txtProvNarr.SetText(msProviderNarrative);
    txtComment.SetText(msComment);
}

void frmAdmin::LoadAdminEntry() {
    zor::ListItem *row = lvAdmin.SelectedItem();
    if (!row) return;
    mnListRow = row->Index();
    row->SetSelected(true);
    SetAdminDefaults();
    ReadAdminListRow();
    if (!OpenAdminRecord()) return;
    // What the entry holds; read here only, so that a later try of a save,
    // which opens the entry again, files what the user entered.
    vantor::IMFile &file = *moAdminFile;
    msProgram = FieldValue(file, "PROGRAM");
    msActivityIEN = FieldValue(file, "ACTIVITY CODE-P");
    msNbrServed = FieldValue(file, "sNbrServed");
    msEncounterTime = GetPiece(FieldValue(file, "ENCOUNTER DATE"), ".", 2);
    std::string ien;
    file.get_Value("IEN", "0", ien);
    msComment = GetMultipleValues(file, "COMMENT", ien);
    if (rt::Val(msEncounterDate) == 0) {
        // A row continuing the date of the row above.
        msEncounterDate.clear();
        const std::string date = FieldValue(*moAdminFile, "ENCOUNTER DATE");
        if (rt::Val(date) > 0) msEncounterDate = ConvertDateText(date, true);
    }
    for (int r = mnListRow; msEncounterDate.empty() && r >= 1; --r) {
        const std::string text = GetPiece(lvAdmin.ListItems()(r).Text(), "@", 1);
        if (text > " ") msEncounterDate = text;
    }
    ShowAdminValues();
}

void frmAdmin::ReadAdminListRow() {
    zor::ListItem *row = lvAdmin.SelectedItem();
    if (!row) return;
    if (mnListRow >= 1 && mnListRow <= lvAdmin.ListItems().Count())
        msEncounterDate = GetPiece(lvAdmin.ListItems()(mnListRow).Text(), "@", 1);
    msProgram = row->SubItem(frmAdm::colProgram);
    msActivityText = row->SubItem(frmAdm::colActivity);
    msPOVText = row->SubItem(frmAdm::colPOV);
    msActivityTime = row->SubItem(frmAdm::colTime);
    msPrimaryProvider = row->SubItem(frmAdm::colProvider);
    msComment = row->SubItem(frmAdm::colComment);
    msProviderNarrative = row->SubItem(frmAdm::colNarrative);
    msPrimaryProviderIEN = row->SubItem(frmAdm::colProviderIEN);
    msPOVIEN = row->SubItem(frmAdm::colPOVIEN);
    msRecordIEN = row->SubItem(frmAdm::colIEN);
    msSavedProvider = msPrimaryProvider;
    msSavedPOVIEN = msPOVIEN;
    msSavedNarrative = msProviderNarrative;
}

void frmAdmin::PlaceChooserButton(zor::Label &label, zor::CommandButton &button, int designWidth) {
    if (label.Width() < designWidth) label.Move(label.Left(), label.Top(), designWidth, label.Height());
    int left = label.Left() + label.Width();
    if (left + button.Width() > ScaleWidth()) left = ScaleWidth() - button.Width();
    button.Move(left, button.Top(), button.Width(), button.Height());
}

bool frmAdmin::ValidateAdminEntry() {
    auto fail = [](zor::Control &focus) {
        if (focus.Visible() && focus.Enabled()) focus.SetFocus();
        return false;
    };
    std::string text;
    msProgram = GetComboCode(cmbProgram, msProgramFieldDef, text, false);
    msActivityTime = txtTime.Text();
    msProviderNarrative = txtProvNarr.Text();

    const std::string date = lblEncounterDate.Caption();
    if (!RequireValue(date, txtDate.Text())) return fail(txtDate);
    std::string internal;
    if (!CheckDate(date, txtDate.Text(), internal)) return fail(txtDate);
    msEncounterDate = internal;
    if (CheckDateOrder(date, msEncounterDate, "Today", TodayInternal(), true, false)) return fail(txtDate);
    if (!RequireValue(lblPrimaryProv.Caption(), msPrimaryProvider)) return fail(cmdPrimaryProvider);
    if (!RequireValue(lblProgram.Caption(), msProgram)) return fail(cmbProgram);
    if (!RequireValue(lblActivty.Caption(), msActivityText)) return fail(cmdActivity);
    const std::string time = lblTime.Caption();
    if (!CheckWholeNumber(time, msActivityTime)) return fail(txtTime);
    if (CheckNumberOrder(time, msActivityTime, "0", "0", true, true)) return fail(txtTime);
    if (!RequireValue(lblPrimaryPov.Caption(), msPOVText)) return fail(cmdPrimaryProblem);
    if (!RequireValue(lblProvNarr.Caption(), msProviderNarrative)) return fail(txtProvNarr);
    const std::string served = lblNbrServed.Caption(), number = txtNbrServed.Text();
    if (!number.empty()) {
        if (!CheckWholeNumber(served, number)) return fail(txtNbrServed);
        if (CheckNumberOrder(served, number, "0", "0", false, false)) return fail(txtNbrServed);
        if (CheckNumberOrder(served, number, "1000", "1000", false, true)) return fail(txtNbrServed);
    }
    msComment = TextBoxToText(txtComment);
    return true;
}

bool frmAdmin::Save(bool unloadAfter) {
    if (!moAdminFile) return false;
    if (!ValidateAdminEntry()) return false;
    gsLastError.clear();
    // The connection, lost since, is made again, and every filing of an
    // earlier try whose reply was lost and which could not be read back
    // then is settled, before anything is filed again.
    if (muUnsettled.Settle() == Landing::Unknown) {
        TellUnfinishedAdminSave();
        return false;
    }
    gsLastError.clear();
    if (!SaveAdminRecord()) {
        TellUnfinishedAdminSave();
        return false;
    }
    // The provider, the purpose of visit and the link: a step the server
    // refuses does not stop the others; what is not saved is told, and
    // filed by the next Save. A step whose outcome could not be read back
    // stops the save.
    std::string failure;
    auto note = [&failure] {
        if (failure.empty()) failure = gsLastError;
        gsLastError.clear();
    };
    bool unknown = false;
    if (msPrimaryProvider != msSavedProvider) {
        const std::string name = msPrimaryProvider;
        const Landing stands = FilePrimaryProvider(muUnsettled, kProviderPart, msRecordIEN, name,
                                                   msPrimaryProviderIEN, "", [this, name] {
                                                       msSavedProvider = name;
                                                       mbProviderSaved = true;
                                                   });
        unknown = stands == Landing::Unknown;
        if (stands == Landing::NotFiled) note();
    }
    if (!unknown && (msPOVIEN != msSavedPOVIEN || msProviderNarrative != msSavedNarrative)) {
        const Landing landing = SaveAdminPOV();
        unknown = landing == Landing::Unknown;
        if (landing == Landing::NotFiled) note();
    }
    if (!unknown && !mbLinked) {
        std::string error;
        const Landing linked = FilePolvanLink(muUnsettled, kLinkPart, msRecordIEN, std::nullopt,
                                              error, [this] { mbLinked = true; });
        unknown = linked == Landing::Unknown;
        if (linked != Landing::Filed) gsLastError = error;
        if (linked == Landing::NotFiled) note();
    }
    // The list shows the entry as the server now holds it.
    if (zor::DefaultFormExists<frmAdm>() && zor::DefaultForm<frmAdm>().IsLoaded())
        zor::DefaultForm<frmAdm>().InitialDisplay();
    if (unknown || !failure.empty()) {
        if (!unknown) gsLastError = failure;
        TellUnfinishedAdminSave();
        return false;
    }
    gbDataChanged = kTrue;
    if (unloadAfter) Unload();
    return true;
}

SaveParts frmAdmin::UnfinishedFiling() {
    SaveParts parts;
    // What may have been saved is named by the unsettled filings.
    auto part = [&](const char *name, bool saved, bool pending) {
        if (muUnsettled.Holds(name)) return;
        if (pending)
            parts.notSaved.push_back(name);
        else if (saved)
            parts.saved.push_back(name);
    };
    const bool povPending = msPOVIEN != msSavedPOVIEN || msProviderNarrative != msSavedNarrative;
    part(kRecordPart, mbRecordSaved, !mbRecordSaved);
    part(kProviderPart, mbProviderSaved, msPrimaryProvider != msSavedProvider);
    // A purpose of visit is filed with the entry of its narrative.
    part(kNarrativePart, !msNarrativeOnServer.empty(),
         povPending && !msProviderNarrative.empty() && msNarrativeOnServer != msProviderNarrative);
    part(kPOVPart, mbPOVSaved, povPending);
    part(kLinkPart, mbLinked, !mbLinked);
    muUnsettled.AddTo(parts);
    return parts;
}

void frmAdmin::TellUnfinishedAdminSave() {
    ErrMsg(UnfinishedSaveMessage(
        UnfinishedLead("", "The administrative entry was not saved completely."),
        UnfinishedFiling(), muUnsettled.PlacesInDoubt()));
}

bool frmAdmin::SaveAdminRecord() {
    vantor::IMFile &file = *moAdminFile;
    // An entry added by an earlier try of this save is edited.
    const bool editing = gbEditMode || mbRecordFiled;
    std::string ien;
    file.get_IEN(ien);
    if (!editing || ien.empty() || mbRecordFiled) {
        CloseRecordSet(file);
        // A failed add left no entry: the next attempt adds again.
        if (!editing) msRecordIEN.clear();
    }
    int16_t open = 0;
    file.get_IsFileOpen(open);
    if (!open && !OpenAdminRecord(true)) {
        gsLastError = ServerNotReached(file) ? NotReachedLead("the administrative entry")
                                             : std::string("KELVO RECORD File Open failed!");
        return false;
    }
    if (editing)
        file.Edit();
    else
        file.AddNew();
    // The edit-history entries the entry holds before this filing adds one.
    int32_t historyBefore = 0;
    if (editing) file.get_ValueCount("Date/Time Edited", historyBefore);

    const std::string duz = UserNumber(), today = TodayInternal();
    int16_t counter = 0;
    if (!editing) {
        file.put_Value("POSTING DATE", "0", today);
        file.put_Value("TYPE OF CONTACT", "0", "1");
    }
    const std::string encounter =
        msEncounterTime.empty() ? msEncounterDate : msEncounterDate + "." + msEncounterTime;
    file.put_Value("ENCOUNTER DATE", "0", encounter);
    file.put_Value("PROGRAM", "0", msProgram);
    file.put_Value("ACTIVITY CODE", "0", msActivityIEN);
    // Emptied on an edit: the number served is removed.
    const std::string served = txtNbrServed.Text();
    file.put_Value("sNbrServed", "0", editing ? NullToAt(served) : served);
    file.put_Value("TIME", "0", msActivityTime);
    if (!editing) msRecordIEN = NewEntryIENS(counter, "");
    CommentToLineEntries(file, counter);
    file.put_Value("sCommunityOfService", "0", msCommunityIEN);
    // Who entered the entry stays the one who added it; the editor is the
    // last modifier.
    if (!editing) file.put_Value("sWhoEnteredRecord", "0", duz);
    file.put_Value("sLocation", "0", msLocationIEN);
    file.put_Value("sUserLastModified", "0", duz);
    file.put_Value("sDateModified", "0", today);
    if (!editing) file.put_Value("sExtractFlag", "0", "A");
    const std::string history = NewEntryIENS(counter, msRecordIEN);
    file.put_Value("Date/Time Edited", history, VADT(rt::Format(rt::Now(), "mm/dd/yy hh:nn")));
    file.put_Value("Who Edited", history, duz);

    // After a lost reply a new entry is looked for above the file's last
    // one (nothing is sent when it cannot be read); a change by its
    // edit-history entry.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    EntryFiling filing{kRecordPart, encounter};
    if (!editing) {
        const std::vector<FieldMatch> values = {{"ENCOUNTER DATE", ".01", encounter},
                                                {"PROGRAM", ".02", msProgram},
                                                {"ACTIVITY CODE", ".06", msActivityIEN},
                                                {"PATIENT", ".08", ""},
                                                {"ENTERED BY", ".19", duz}};
        filing.baseline = [] { return LastEntryOf(kAdminEntryFile); };
        filing.lookFor = [values](const std::string &last, std::string &entry) {
            return FoundLanding(AddedEntry(kAdminEntryFile, last, values, {}), entry);
        };
    } else {
        filing.lookFor = [record = msRecordIEN, historyBefore](const std::string &, std::string &entry) {
            const auto entries = MultipleOnServer(kAdminEntryFile, record, "5100!.01");
            if (!entries) return Landing::Unknown;
            if (int(entries->size()) <= historyBefore) return Landing::NotFiled;
            entry = record;
            return Landing::Filed;
        };
    }
    filing.filed = [this, editing](const std::string &entry) {
        if (!editing) msRecordIEN = entry;
        mbRecordFiled = !gbEditMode;
        mbRecordSaved = true;
    };
    filing.refusedLead = "KELVO Record Update failed! - ";
    const Landing landing = FileEntry(muUnsettled, file, filing);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (landing == Landing::Filed) return true;
    if (!editing) msRecordIEN.clear();
    return false;
}

// The comment is kept as a multiple of one line per entry.
void frmAdmin::CommentToLineEntries(vantor::IMFile &file, int16_t &counter) {
    TextToLineEntries(file, "COMMENT", msRecordIEN, msComment, [&] { return NewEntryIENS(counter, msRecordIEN); });
}

Landing frmAdmin::SaveAdminPOV() {
    std::shared_ptr<vantor::IMFile> pov = NewRecordSet();
    if (!pov) {
        gsLastError = "Oject Creation failed for Problem!";
        return Landing::NotFiled;
    }
    // The entry is edited as a whole for this save: an earlier try's add is
    // read with it.
    const bool editing = gbEditMode || mbPOVSaved;
    vantor::IMFile &file = *pov;
    file.put_File(kAdminPOVFile);
    file.put_Max(editing ? 9999 : 1);
    file.put_XRef("AD");
    file.put_Start(msRecordIEN);
    file.put_Finish(msRecordIEN + "~");
    SetFields(file, {{"NAME", ".01"},
                     {"PATIENT", ".02"},
                     {"KELVO RECORD", ".03"},
                     {"PROVIDER NARRATIVE", ".04"}});
    if (!OpenRecordSet(file)) {
        gsLastError = ServerNotReached(file) ? NotReachedLead("the purpose of visit")
                                             : std::string(kAdminPOVFile) + " File Open failed!";
        return Landing::NotFiled;
    }
    // The cross-reference reaches the entries of every record whose number
    // begins with this one's: only this record's count.
    std::string entry;
    if (editing) {
        for (int16_t eof = 0; file.get_EOF(eof), !eof; file.MoveNext()) {
            if (FieldValue(file, "KELVO RECORD-P") == msRecordIEN) {
                entry = FieldValue(file, "IEN");
                break;
            }
        }
    }
    // A purpose of visit never stands without its narrative; one not found
    // after a lost reply either is looked up by the next Save before it is
    // added.
    std::string narrativeIEN;
    const bool narrate = msProviderNarrative != msSavedNarrative;
    if (narrate) {
        const std::optional<std::string> narrated =
            NarrativeEntry(muUnsettled, kNarrativePart, msProviderNarrative,
                           [this, text = msProviderNarrative] { msNarrativeOnServer = text; });
        if (!narrated) {
            CloseRecordSet(file);
            return muUnsettled.Holds(kNarrativePart) ? Landing::Unknown : Landing::NotFiled;
        }
        narrativeIEN = *narrated;
    }
    if (!entry.empty())
        file.Edit();
    else
        file.AddNew();
    file.put_Value("NAME", "0", msPOVIEN);
    file.put_Value("KELVO RECORD", "0", msRecordIEN);
    if (narrate) file.put_Value("PROVIDER NARRATIVE", "0", narrativeIEN);

    // After a lost reply a new entry is looked for above the file's last
    // one, a change by its values.
    std::vector<FieldMatch> values = {{"NAME", ".01", msPOVIEN},
                                      {"KELVO RECORD", ".03", msRecordIEN}};
    if (narrate)
        values.push_back({"PROVIDER NARRATIVE", ".04", narrativeIEN == "@" ? "" : narrativeIEN});
    EntryFiling filing{kPOVPart, msPOVIEN};
    if (entry.empty()) {
        filing.baseline = [] { return LastEntryOf(kAdminPOVFile); };
        filing.lookFor = [values](const std::string &last, std::string &found) {
            return FoundLanding(AddedEntry(kAdminPOVFile, last, values, {}), found);
        };
    } else {
        filing.lookFor = [entry, values](const std::string &, std::string &) {
            return EntryHolds(kAdminPOVFile, entry, values);
        };
    }
    filing.filed = [this, pov = msPOVIEN, narrative = msProviderNarrative](const std::string &) {
        msSavedPOVIEN = pov;
        msSavedNarrative = narrative;
        mbPOVSaved = true;
    };
    filing.refusedLead = std::string(kAdminPOVFile) + " Update failed! - ";
    const Landing landing = FileEntry(muUnsettled, file, filing);
    CloseIfOpen(file);
    return landing;
}

} // namespace zorvane
