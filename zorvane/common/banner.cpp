#include "zorvane/common/banner.h"
#include "zorvane/common/readback.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/common/validation.h"

#include <QApplication>
#include <cctype>
#include <string_view>

namespace zorvane {

namespace {

const char kRS = '\x1e';

void SetLabel(zor::Form &form, const char *name, const std::string &caption) {
    if (auto *l = dynamic_cast<zor::Label *>(form.FindControl(name))) l->SetCaption(caption);
}

std::string Facility() {
    std::string facility;
    if (auto server = goServer.Get()) server->get_Facility(facility);
    return facility;
}

} // namespace

void ShowPatientBanner(zor::Form &form) {
    ShowPatientBannerValues(form, gsPatientName, gsPatientDOB, gsPatientAge, gsPatientChartNo, gsPatientSex,
                            gsPatientSSN);
}

void ShowPatientBannerValues(zor::Form &form, const std::string &name, const std::string &dob,
                             const std::string &age, const std::string &chartNo, const std::string &sex,
                             const std::string &ssn) {
    SetLabel(form, "lblName", name);
    SetLabel(form, "lblDOB", dob);
    SetLabel(form, "lblAge", age);
    SetLabel(form, "lblChartNo", chartNo);
    SetLabel(form, "lblSex", sex);
    SetLabel(form, "lblSSN", ssn);
    if (form.FindControl("lblFacility")) SetLabel(form, "lblFacility", Facility());
}

void PlaceBannerLabels(zor::Form &form, std::initializer_list<BannerPlace> places) {
    for (const BannerPlace &p : places)
        if (zor::Control *c = form.FindControl(p.name)) {
            c->Move(p.left, p.top, p.width, 255);
            c->SetToolTipText(p.tip);
        }
}

void PlaceCornerBanner(zor::Form &form, long backColor) {
    // The sex and the age stand right of the name and the date of birth,
    // whose rooms hold WIDDERSHINS-FOTHERGILL,MAXIMI and a blank after it.
    PlaceBannerLabels(form, {
                                {"lblName", "Patient's Full Name", 0, 0, 3075},
                                {"lblSex", "Sex", 3075, 0, 405},
                                {"lblSSN", "Social Security Number", 0, 255, 945},
                                {"lblChartNo", "Chart Number", 945, 255, 975},
                                {"lblDOB", "Date of Birth", 1920, 255, 1155},
                                {"lblAge", "Age", 3075, 255, 405},
                            });
    for (const char *name : {"lblName", "lblSex", "lblSSN", "lblChartNo", "lblDOB", "lblAge"})
        if (zor::Control *c = form.FindControl(name)) c->SetBackColor(backColor);
}

void FitLabelCaption(zor::Form &form, zor::Label &label, const std::string &text) {
    const int width = form.TextWidth(text);
    if (width < label.Width() || text.empty()) {
        label.SetCaption(text);
        return;
    }
    // Start from the number of average characters that fit, then cut until
    // the text with its mark fits.
    const int average = std::max(1, width / static_cast<int>(text.size()));
    size_t keep = std::min(text.size(), static_cast<size_t>(std::max(0, label.Width() / average)));
    std::string caption;
    for (;;) {
        caption = text.substr(0, keep) + "...";
        if (keep == 0 || form.TextWidth(caption) < label.Width()) break;
        --keep;
    }
    label.SetCaption(caption);
}

std::string NewEntryIENS(int16_t &counter, const std::string &parent) {
    if (counter >= INT16_MAX) return std::string();
    ++counter;
    const std::string entry = "+" + std::to_string(counter);
    return parent.empty() ? entry : parent + "," + entry;
}

bool ConfirmDelete(const std::string &entry) {
    std::string question = "Are you sure you want to delete this record?";
    if (!entry.empty()) question += "\r\n\r\n" + entry;
    return zor::MsgBox(question, zor::vbYesNo | zor::vbDefaultButton1, zor::App::Title()) == zor::vbYes;
}

namespace {

std::string Capitalised(std::string text) {
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// A record as its row shows it, `what` as given ("the visit of 12/11/26:
// ..."); "" when the row shows none of the columns.
std::string EntryNamed(const std::string &what, zor::ListView &list, zor::ListItem &row,
                       const std::vector<int> &columns) {
    std::vector<std::string> cells;
    for (int column : columns) {
        std::string cell = column > 0 ? row.SubItem(column) : row.Text();
        for (int above = row.Index() - 1; column <= 0 && above >= 1 && rt::Trim(cell).empty(); --above)
            cell = list.ListItems()(above).Text();
        if (!rt::Trim(cell).empty()) cells.push_back(rt::Trim(cell));
    }
    if (cells.empty()) return std::string();
    std::string text = what + " of " + cells[0];
    for (size_t i = 1; i < cells.size(); ++i)
        text += (i == 1 ? ": " : ", ") + cells[i];
    return text;
}

// The entry number a row of a list stands for.
std::string RowEntry(zor::ListItem &row, int column) { return column <= 0 ? row.Text() : row.SubItem(column); }

// Removes the row of entry `ien` from the list (the selected one when it is
// that entry's), when it is there.
void RemoveRecordRow(zor::ListView &list, int column, const std::string &ien) {
    auto &items = list.ListItems();
    int index = 0;
    if (zor::ListItem *selected = list.SelectedItem(); selected && RowEntry(*selected, column) == ien)
        index = selected->Index();
    for (int i = 1; i <= items.Count() && index == 0; ++i)
        if (RowEntry(items(i), column) == ien) index = i;
    if (index == 0) return;
    // A following row with a blank text continues this one: it takes the text.
    if (items.Count() > 1 && index < items.Count() && items(index + 1).Text() == " ")
        items(index + 1).SetText(items(index).Text());
    items.Remove(index);
    if (zor::ListItem *now = list.SelectedItem()) now->SetSelected(true);
    FollowChoice(list);
}

} // namespace

bool DeleteRecord(const std::string &name, zor::ListView &list, int column, bool byProcedure,
                  bool noConfirmation, UnsettledFilings *unsettled, const std::string &part,
                  const std::string &deletesFrom, const std::string &place,
                  const std::vector<int> &namedBy) {
    zor::ListItem *row = list.SelectedItem();
    if (!row) return false;
    // A procedure's deletion is never sent without a way to look for it
    // after a lost answer.
    if (byProcedure && deletesFrom.empty()) {
        gsLastError = "No file was named where " + name + " deletes the record.";
        ErrMsg(gsLastError);
        return false;
    }
    constexpr std::string_view kDeletionOf = "the deletion of ";
    const std::string kind =
        part.rfind(kDeletionOf, 0) == 0 ? part.substr(kDeletionOf.size()) : part;
    // The record in the question's words, which name it in the messages
    // too: two deletions of one kind are told apart.
    const std::string entry = EntryNamed(kind, list, *row, namedBy);
    if (!noConfirmation && !ConfirmDelete(Capitalised(entry))) return false;
    const std::string record = entry.empty() ? kind : entry;
    const std::string deletion = std::string(kDeletionOf) + record;
    gsWorkIEN = RowEntry(*row, column);
    const std::string ien = gsWorkIEN;
    const std::string request = name + "^" + ien;

    // Without the window's record a deletion whose answer is lost is kept
    // only until this returns.
    UnsettledFilings local;
    UnsettledFilings &kept = unsettled ? *unsettled : local;
    auto tell = [&](const std::string &lead) {
        gsLastError = lead;
        SaveParts parts;
        if (!kept.HoldsSent(request)) parts.Add(deletion, Landing::NotFiled);
        kept.AddTo(parts);
        ErrMsg(UnfinishedSaveMessage(lead, parts, kept.PlacesInDoubt()));
        return false;
    };
    // Deletions whose answer was lost are looked for first (the connection
    // made again when it was lost); the record found deleted is done.
    if (kept.Settle() == Landing::Unknown) return tell(gsLastError);
    // This entry's own deletion found done is not sent again; the user, who
    // asked for it again, is told it was made.
    if (kept.TakeFoundSent(request)) {
        gsLastError.clear();
        RemoveRecordRow(list, column, ien);
        InfoMsg(Capitalised(record) + " was deleted.");
        return true;
    }
    bool listed = false;
    for (int i = 1; i <= list.ListItems().Count() && !listed; ++i)
        listed = RowEntry(list.ListItems()(i), column) == ien;
    if (!listed) return true;

    if (byProcedure) {
        std::string refusal;
        bool sent = true;
        const Landing landing =
            kept.File({deletion, request, nullptr,
                       [&] {
                           const FilingReply reply = SendFiling(request);
                           sent = reply.sent;
                           if (!reply.sent) return Landing::NotFiled;
                           if (reply.lost) return Landing::Unknown;
                           CheckCallReply(reply.reply, refusal);
                           return refusal.empty() ? Landing::Filed : Landing::NotFiled;
                       },
                       [deletesFrom, ien](const std::string &) {
                           return SettleEntryDeletion(deletesFrom, ien);
                       },
                       [&list, column, ien] { RemoveRecordRow(list, column, ien); }, place});
        if (landing == Landing::Filed) {
            gsLastError.clear();
            RemoveRecordRow(list, column, ien);
            return true;
        }
        // The server's own refusal is shown as it gave it.
        if (!refusal.empty()) {
            gsLastError = refusal;
            ErrMsg(refusal);
            return false;
        }
        return tell(sent ? kConnectionLostLead : kNoConnectionLead);
    }

    auto file = NewRecordSet();
    if (!file) return tell(FileObjectFailed(name, true));
    file->put_File(name);
    file->put_Field(".01", ".01");
    file->put_IEN(ien);
    int16_t opened = 0;
    file->OpenFile(opened);
    // Without the server the record was not read: nothing was sent.
    if (opened == 0)
        return tell(ServerNotReached(*file) ? NotReadLead({record}) : FileNotOpen(name, true));
    // A record that is not there was not read: nothing to delete.
    int32_t found = 0;
    file->get_RecordCount(found);
    if (found < 1) {
        int16_t closed = 0;
        file->CloseFile(closed);
        return tell(FileNotOpen(name, true));
    }
    std::string error;
    const Landing landing =
        kept.File({deletion, request, nullptr,
                   [&] {
                       file->Delete();
                       return UpdateLanding(*file, error);
                   },
                   [name, ien](const std::string &) { return SettleEntryDeletion(name, ien); },
                   [&list, column, ien] { RemoveRecordRow(list, column, ien); }, place});
    int16_t closed = 0;
    file->CloseFile(closed);
    // A refused deletion, or one not found on the server, keeps the row.
    if (landing != Landing::Filed)
        return tell(landing == Landing::Unknown || NoReplyError(error)
                        ? std::string(kConnectionLostLead)
                        : FailureLead(name + " File Update failed! - ", error));
    RemoveRecordRow(list, column, ien);
    return true;
}

void ShowErrorBox(const std::string &message, zor::Form *form) {
    QApplication::beep();
    const bool wasEnabled = form && form->Enabled();
    if (wasEnabled) form->SetEnabled(false);
    zor::MsgBox(message, zor::vbOKOnly | zor::vbCritical, "Error");
    if (wasEnabled) form->SetEnabled(true);
}

void ShowError(const std::string &message, zor::Form *form) { ShowErrorBox(message, form); }

std::string ListItemsToText(const zor::ListView &list) {
    const auto &items = list.ListItems();
    const int columns = list.ColumnHeaders().Count();
    std::string text;
    for (int i = 1; i <= items.Count(); ++i) {
        auto &item = const_cast<zor::ListItemList &>(items)(i);
        if (i > 1) text += kRS;
        text += item.Text();
        for (int c = 2; c <= columns; ++c) text += "^" + item.SubItem(c - 1);
    }
    return text;
}

void TextToListItems(zor::ListView &list, const std::string &text) {
    list.ListItems().Clear();
    if (text.empty()) return;
    const std::string rs(1, kRS);
    const int rows = GetNumOfPieces(text, rs);
    for (int r = 1; r <= rows; ++r) {
        const std::string row = GetPiece(text, rs, r);
        zor::ListItem &item = list.ListItems().Add(-1, "", GetPiece(row, "^", 1));
        const int pieces = GetNumOfPieces(row, "^");
        for (int p = 2; p <= pieces; ++p) item.SetSubItem(p - 1, GetPiece(row, "^", p));
    }
}

bool InArray(const std::vector<std::string> &array, const std::string &value, const std::string &delimiter,
             int piece) {
    for (const std::string &entry : array) {
        const std::string compared = piece != 0 ? GetPiece(entry, delimiter, piece) : entry;
        if (compared == value) return true;
    }
    return false;
}

} // namespace zorvane
