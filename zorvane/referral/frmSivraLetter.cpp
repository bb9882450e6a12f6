/*
 * A modal dialog for choosing which referral letter to print. ShowSivraLetter runs it, and
 * afterwards the caller reads gbDialogOK and gnRefLetterType. OK sets the type to 1 or 2 from the
 * chosen row's tag, while Close sets gbDialogOK to false and leaves the type at 0.
 */
#include "zorvane/referral/frmSivraLetter.h"

#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/referral/currentreferral.h"

namespace zorvane {

void ShowSivraLetter() {
    frmSivraLetter dialog;
    dialog.Show(zor::vbModal);
}

frmSivraLetter::frmSivraLetter() : Form("frmSivraLetter") {
    SetCaption("Print Referral Letter - Choose Type");
    StartUpPosition = zor::StartUpCenterScreen;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    Move(0, 0, 5160, 2940);
    frRefLetterFrame1.Move(120, 120, 4800, 1620);
    lvLetters.Move(120, 300, 4560, 1200);
    lvLetters.SetView(zor::lvwReport);
    lvLetters.SetFullRowSelect(true);
    lvLetters.SetHideSelection(false);
    cmdOK.Move(2340, 1920, 1215, 375);
    cmdCancel.Move(3705, 1920, 1215, 375);
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);

    cmdOK.Click = [this] { OK(); };
    lvLetters.DblClick = [this] { OK(); };
    cmdCancel.Click = [this] {
        gbDialogOK = kFalse;
        Unload();
    };
    lvLetters.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvLetters, header); };
}

void frmSivraLetter::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    ApplyKeysToControls(*this);
    lvLetters.ColumnHeaders().Clear();
    lvLetters.ColumnHeaders().Add(-1, "", "Letter Type", 30 * TextWidth("X"));
    auto &rows = lvLetters.ListItems();
    rows.Clear();
    // Each row carries its type, so a sort keeps what it stands for.
    rows.Add(-1, "", "SMAP REFERRAL FORM").SetTag("1");
    rows.Add(-1, "", "STANDARD QORVEL REFERRAL LETTER").SetTag("2");
    // The type is reset to 0 on each load, so only OK sets it. The standard letter in row 2 starts
    // out selected.
    gnRefLetterType = 0;
    rows(2).SetSelected(true);
    lvLetters.SetSelectedItem(&rows(2));
}

void frmSivraLetter::Form_Resize() {
    SyncWindowState(*this);
}

void frmSivraLetter::OK() {
    const zor::ListItem *row = lvLetters.SelectedItem();
    // With no row chosen the dialog stays open and neither global is written.
    if (!row) {
        ErrMsg("No Letter Type Was Selected!");
        return;
    }
    // The row's tag decides the type, not its position, because a column-click sort can reorder
    // the rows. Any tag other than "1" gives 2.
    gnRefLetterType = row->Tag() == "1" ? 1 : 2;
    gbDialogOK = kTrue;
    Unload();
}

} // namespace zorvane
