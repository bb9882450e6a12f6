/*
 * Lets the user pick which documents the referral requests. Each kind from ReferralDocumentFields
 * becomes one row, either in the pick list or in the picks, and the row carries its 1-based slot
 * in gaRefDocuments in its second column. Form_Load reads each slot's "name^flag" entry to decide
 * which list the row goes in. Moving a row between the lists keeps its slot number with it, and OK
 * rewrites every slot and hands the misc-documents text to the referral form. Close only unloads,
 * so gaRefDocuments and the referral form keep their earlier values.
 */
#include "zorvane/referral/frmSivraDocuments.h"

#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/pieces.h"
#include "zorvane/referral/frmSivra.h"
#include "zorvane/referral/referralform.h"

namespace zorvane {

frmSivraDocuments::frmSivraDocuments(frmSivra &referral)
    : Form("frmSivraDocuments"), referral_(referral),
      lists_(lvSivra, lvChosenSivra, [this](int from, TwoLists::Via) { MoveRow(from); }, true, false) {
    SetCaption("Include These Documents");
    StartUpPosition = zor::StartUpCenterScreen;
    MinButton = false;
    ShowInTaskbar = false;
    Move(0, 0, 9360, 6960);
    Frame1.Move(120, 60, 4500, 4080);
    lvSivra.Move(120, 300, 4260, 3660);
    Frame2.Move(4680, 60, 4500, 4080);
    lvChosenSivra.Move(120, 300, 4260, 3660);
    Frame3.Move(120, 4200, 9060, 1620);
    txtMiscDoc.Move(120, 300, 8820, 1200);
    txtMiscDoc.SetScrollBars(2);
    cmdOK.Move(6660, 6000, 1215, 375);
    cmdCancel.Move(7965, 6000, 1215, 375);
    // Esc closes as Close does.
    cmdCancel.SetCancel(true);
    cmdOK.SetKeyTag("GTKUKCR");
    for (zor::ListView *lv : {&lvSivra, &lvChosenSivra}) {
        lv->SetView(zor::lvwReport);
        lv->SetFullRowSelect(true);
        lv->SetHideSelection(false);
    }
    cmdOK.Click = [this] { OK(); };
    cmdCancel.Click = [this] { Unload(); };
}

void frmSivraDocuments::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    ApplyKeysToControls(*this);
    const int w = TextWidth("X");
    for (zor::ListView *lv : {&lvSivra, &lvChosenSivra}) {
        lv->ColumnHeaders().Clear();
        lv->ColumnHeaders().Add(-1, "", "DOCUMENTS", 30 * w);
        lv->ColumnHeaders().Add(-1, "", "Value", 5 * w);
    }
    const auto &fields = ReferralDocumentFields();
    for (size_t i = 1; i <= fields.size(); ++i) {
        // Slot i of gaRefDocuments belongs to field i-1, and slot 0 is never read. A slot past the
        // end of the vector counts as the bare field name with no flag, so that kind starts in the
        // pick list.
        const std::string entry = i < gaRefDocuments.size() ? gaRefDocuments[i] : fields[i - 1] + "^";
        std::string name = GetPiece(entry, "^", 1);
        // An entry with an empty name piece falls back to the field's own name.
        if (name.empty()) name = fields[i - 1];
        const bool requested = GetPiece(entry, "^", 2) == "Y";
        zor::ListItem &row = (requested ? lvChosenSivra : lvSivra).ListItems().Add(-1, "", name);
        // The slot number rides in column 1, so OK can write each row back to its own slot
        // whatever order the lists end up in.
        row.SetSubItem(1, std::to_string(i));
    }
    txtMiscDoc.SetText(referral_.sMiscDocs);
}

void frmSivraDocuments::Form_Activate() { lists_.Disarm(); }

void frmSivraDocuments::Form_Resize() { SyncWindowState(*this); }

void frmSivraDocuments::MoveDocument(int direction, const std::string &text) {
    zor::ListView &source = direction == 0 ? lvSivra : lvChosenSivra;
    zor::ListView &target = direction == 0 ? lvChosenSivra : lvSivra;
    zor::ListItem *selected = source.SelectedItem();
    if (!selected) return;
    // The number is read before the source row is removed.
    const std::string number = selected->SubItem(1);
    zor::ListItem &row = target.ListItems().Add(-1, "", text);
    row.SetSubItem(1, number);
    source.ListItems().Remove(selected->Index());
    row.EnsureVisible();
}

void frmSivraDocuments::MoveRow(int from) {
    zor::ListView &source = from == 0 ? lvSivra : lvChosenSivra;
    zor::ListItem *row = source.SelectedItem();
    if (!row) return;
    // The text is copied, so it stays valid after MoveDocument removes this row.
    const std::string text = row->Text();
    MoveDocument(from, text);
}

void frmSivraDocuments::OK() {
    const auto &fields = ReferralDocumentFields();
    // Grows gaRefDocuments so that slots 1 to fields.size() exist before they are written.
    if (gaRefDocuments.size() < fields.size() + 1) gaRefDocuments.resize(fields.size() + 1);
    // Every slot is first marked "^@", so a kind moved back to the pick list loses an earlier "^Y"
    // instead of keeping it.
    for (size_t i = 1; i <= fields.size(); ++i) {
        std::string name = GetPiece(gaRefDocuments[i], "^", 1);
        if (name.empty()) name = fields[i - 1];
        gaRefDocuments[i] = name + "^@";
    }
    auto &rows = lvChosenSivra.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        // A number that does not parse gives 0 and, like any number out of range, is skipped. For
        // example, a picked row numbered 3 sets slot 3 to its text plus "^Y".
        const long n = std::atol(rows(i).SubItem(1).c_str());
        if (n >= 1 && n <= static_cast<long>(fields.size()))
            gaRefDocuments[static_cast<size_t>(n)] = rows(i).Text() + "^Y";
    }
    referral_.bDcmtsRequested = true;
    referral_.sMiscDocs = TextBoxToText(txtMiscDoc);
    Unload();
}

} // namespace zorvane
