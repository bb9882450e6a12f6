// The SIG chooser ("Select SIG"): the server's SIG codes in a pick list,
// moved into a list of picks by double click, Enter or drag and drop, the
// picks moved into the SIG text, and the SIG expanded by the server. "&Save
// and Close" hands the SIG and its expansion back to the prescription entry
// window; "&Close" hands nothing back.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <functional>
#include <string>

namespace zorvane {

class frmOrdSIG : public zor::Form {
public:
    frmOrdSIG();

    zor::Label lblSIG{*this, "lblSIG"};
    zor::TextBox txtSIG{*this, "txtSIG"};
    zor::Label lblExpandSIG{*this, "lblExpandSIG"};
    zor::TextBox txtExpandSIG{*this, "txtExpandSIG"};
    zor::CommandButton cmdExpand{*this, "cmdExpand", "E&xpand SIG"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Save and Close"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::CommandButton cmdClear{*this, "cmdClear", "C&lear Picks"};
    zor::CommandButton cmdMoveSIG{*this, "cmdMoveSIG", "&Move Picks to SIG"};
    zor::Frame Frame1{*this, "Frame1", "Choose from SIG Pick List "};
    zor::ListView lvSIG{Frame1, "lvSIG"};
    zor::Frame Frame2{*this, "Frame2", " SIG Picks"};
    zor::ListView lvChosenSIG{Frame2, "lvChosenSIG"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // Moves the source list's selected item, `sOrder`, into the other list
    // by its order number: from the pick list into the picks when
    // `nListView` is not 0, back otherwise.
    void AddOrder(int &nListView, std::string &sOrder);
    // The first word of every pick, in list order, joined by blanks.
    std::string GetOrders() const;
    // A drag from `source` let go over `target` (a list or Frame1).
    void Drop(zor::ListView &source, zor::Control &target);

    // The window's flags (cleared at every activation).
    bool bPickListHit = false;
    bool bPicksHit = false;
    bool bDrag = false;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void LoadSIGPickList();
    bool IsPickedSIG(const std::string &text) const;
    void ExpandSIG();
    void ChooseFromPickList(const char *duplicateMessage);
    void ReturnPick();
    void MoveSIG();
    void SigGotFocus();
    void Pressed(zor::ListView &list, bool &hit, float x, float y);
    void Released(zor::ListView &list, float x, float y);
    zor::ListView *dragging_ = nullptr;
    bool expanding_ = false;
};

// The order number of a SIG code: the whole number its text starts with
// (up to the first "."); 0 when it starts with none or the number does not
// fit 16 bits.
int SigOrderNumber(const std::string &text);

// Shows the SIG chooser modally over the prescription entry window.
void ShowOrdSIG();

} // namespace zorvane
