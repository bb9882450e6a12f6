/*
 * Builds the patient options menu at run time from gaOptionCaptions, where index 0 is unused. Each
 * button copies the size and left edge of the hidden template cmdOption[0], and the buttons stack
 * downwards from the template's top. The panel, its title and the buttons show only to holders of
 * the ZORVANE key. In gnOptionMode 4, only button 3 does anything: it closes the menu.
 */
#include "zorvane/startup/frmOpt.h"

#include "platform/forms/environment.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/keygate.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

namespace zorvane {

frmOpt::frmOpt() : Form("frmOpt") {
    SetCaption("Qorvel Zorvane - Patient Options");
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9510, 6825);

    lblPatOpt.Move(15, 15, 9615, 495);
    lblPatOpt.SetAlignment(zor::vbCenter);
    lblPatOpt.SetForeColor(zor::vbBlue);
    lblPatOpt.SetBackColor(zor::RGB(192, 192, 192));
    lblPatOpt.SetFont({"MS Sans Serif", 24, true});

    panOptions.Move(1368, 816, 6765, 3495);
    panOptions.SetBorderStyle(0);
    lblOptions.Move(15, 105, 6720, 615);
    lblOptions.SetAlignment(zor::vbCenter);
    lblOptions.SetForeColor(zor::vbWhite);
    lblOptions.SetBackColor(zor::RGB(0, 0, 128));
    lblOptions.SetFont({"MS Sans Serif", 24, true});
    panStatus.Move(1050, 3090, 4695, 270);
    panStatus.SetAlignment(zor::vbCenter);
    panStatus.SetBorderStyle(1);
    panStatus.SetForeColor(zor::vbBlue);
    Image1.Move(300, 900, 1245, 1230);
    Image1.SetStretch(true);
    Image1.LoadPicture(zor::App::Path() + "/Help/zorvane.png");

    // The template at index 0 is never shown. Its position and size give the layout for the real
    // buttons.
    zor::CommandButton &templ = cmdOption.Add(0, panOptions, "");
    templ.Move(2370, 900, 2130, 510);
    templ.SetVisible(false);
}

void frmOpt::Form_Load() {
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    gsChosenBeneficiary.clear();
    gsChosenBeneficiaryIEN = "0";
    if (gnOptionMode == 4) SetCaption("Qorvel Zorvane -  Patient Options");
    BuildOptionButtons();
}

// Index 0 is skipped. For {"", "&Add New Patient...", "&Edit Patient Data...", "E&xit"}, upper is
// 3 and indexes 1 to 3 are compared. On equal widths the earlier index wins.
int frmOpt::LongestCaption(const std::vector<std::string> &captions) const {
    const int upper = static_cast<int>(captions.size()) - 1;
    if (upper < 2) return 1;
    int best = 1;
    int widest = TextWidth(captions[1]);
    for (int i = 2; i <= upper; ++i) {
        int w = TextWidth(captions[i]);
        if (w > widest) {
            widest = w;
            best = i;
        }
    }
    return best;
}

// Removes from the highest index down to 1, which keeps the template. Exists skips indexes that
// were never made.
void frmOpt::UnloadOptionButtons() {
    for (int i = cmdOption.UBound(); i >= 1; --i)
        if (cmdOption.Exists(i)) cmdOption.Remove(i);
}

void frmOpt::BuildOptionButtons() {
    lblOptions.SetVisible(false);
    panOptions.SetVisible(false);
    zor::CommandButton &templ = cmdOption[0];
    const int upper = static_cast<int>(gaOptionCaptions.size()) - 1;
    if (upper >= 1) {
        const int k = LongestCaption(gaOptionCaptions);
        // The template is widened to the widest caption plus the width of "XXXX", shifted left by
        // half its growth so it stays centred. It never shrinks.
        const int w = TextWidth("XXXX") + TextWidth(gaOptionCaptions[k]);
        if (w > templ.Width()) {
            const int growth = w - templ.Width();
            templ.Move(templ.Left() - growth / 2, templ.Top(), w, templ.Height());
        }
    }
    const int x = templ.Left();
    const int step = templ.Height() + 5;
    int y = templ.Top();
    // Old buttons go before new ones are added, so indexes 1 to upper can be used again on each
    // rebuild.
    UnloadOptionButtons();
    const bool programKey = UserHoldsKey("ZORVANE");
    for (int i = 1; i <= upper; ++i) {
        zor::CommandButton &b = cmdOption.Add(i, panOptions, gaOptionCaptions[i]);
        b.Move(x, y, templ.Width(), templ.Height());
        b.SetVisible(programKey);
        b.Click = [this, i] { cmdOption_Click(i); };
        y += step;
    }
    // After the loop, y lies one step below the last button. The panel then gains the status
    // label's height and two text heights, and the label sits one text height above the panel's
    // bottom.
    const int height = y + panStatus.Height() + 2 * TextHeight("X");
    panOptions.SetHeight(height);
    panStatus.SetTop(height - panStatus.Height() - TextHeight("X"));
    panStatus.SetCaption(gsUserName + " in " + ServerFacility());
    lblOptions.SetVisible(programKey);
    panOptions.SetVisible(programKey);
}

// In mode 4, index 3 is "E&xit" in the captions frmOptions sets. Other indexes and other modes do
// nothing.
void frmOpt::cmdOption_Click(int index) {
    if (gnOptionMode != 4) return;
    if (index == 3) Unload();
}

} // namespace zorvane
