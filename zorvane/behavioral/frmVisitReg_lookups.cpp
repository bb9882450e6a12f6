// The visit form's look-up fields: a picture button beside a read-only
// label, the chosen entry kept as name and IEN. Also the programme with the
// site's defaults it brings, and "Police Contacted?".
#include "zorvane/behavioral/frmVisitReg.h"

#include <cmath>

#include "vantor/imfile.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"

namespace zorvane {

// Each look-up button opens a chooser and copies the chosen name and IEN into the form's paired
// string fields, then shows the name in the read-only label beside it. These string fields are the
// form's record of the choice, not the labels. A new programme in the combo overwrites the
// community, location, clinic, type of contact and appointment with the site's defaults for it.
// "Police Contacted?" enables or disables its four complaint entries together.
void frmVisitReg::WireLookups() {
    cmdPrimaryProvider.Click = [this] { ChoosePrimaryProviderLookup(); };
    cmdLocation.Click = [this] {
        ChooseInstitution(sLocationName, sLocationIEN);
        lblLocation.SetCaption(sLocationName);
    };
    cmdClinic.Click = [this] { ChooseClinicLookup(); };
    cmdTypeOfContact.Click = [this] {
        ChooseTypeOfContact(sTypeOfContactName, sTypeOfContactIEN);
        lblTypeOfContact.SetCaption(sTypeOfContactName);
    };
    cmdCommunityOfService.Click = [this] {
        ChooseCommunity(sCommunityName, sCommunityIEN);
        lblCommunityOfService.SetCaption(sCommunityName);
    };
    cmdActivity.Click = [this] {
        ChooseActivityCode(sActivityText, sActivityIEN, "", "", kTrue);
        // Activity text is cut to what the label can show, while sActivityText keeps the whole
        // text.
        lblActivity.SetCaption(FitToLabel(lblActivity, sActivityText));
    };
    cmdLocalSvcSite.Click = [this] { ChooseLocalSvcSiteLookup(); };
    cmdPlaceDisp.Click = [this] { ChoosePlaceDispLookup(); };
    cmbProgram.Click = [this] { ProgramChanged(); };
    chkSanNewPoliceContacted.Click = [this] { PoliceContacted(); };
}

std::string frmVisitReg::FitToLabel(const zor::Label &label, const std::string &text) const {
    // The width of "X" stands in for every character. For example, a label 2400 wide with an X 120
    // wide keeps the first 20 characters.
    const int x = TextWidth("X");
    // A zero width would divide by zero, so the text is then returned uncut.
    if (x <= 0) return text;
    const long fits = std::lround(double(label.Width()) / x);
    return text.substr(0, size_t(std::max(0L, fits)));
}

void frmVisitReg::ChoosePrimaryProviderLookup() {
    std::string def;
    oVisitFile->get_FieldDef("PROVIDER", def);
    // The current provider is passed in, and the result is read as name in piece 1 and IEN in
    // piece 2.
    const std::string chosen = ChooseProvider(def, sPrimaryProviderName, sPrimaryProviderIEN);
    // An empty result clears both the name and the IEN.
    sPrimaryProviderName = GetPiece(chosen, "^", 1);
    sPrimaryProviderIEN = GetPiece(chosen, "^", 2);
    lblPrimaryProvider.SetCaption(sPrimaryProviderName);
}

void frmVisitReg::ChooseClinicLookup() {
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "CLINIC STOP";
            d.sXref = "B,C";
            d.sColumns = "NAME,.01,30|CODE,1,10|IEN,IEN,6^CODE,1,10|NAME,.01,30|IEN,IEN,6";
            d.sItem = "Clinic";
            d.sValue = sClinicName;
            d.sIEN = sClinicIEN;
            d.nValColumn = "1,2";
            d.nIENColumn = "3";
        },
        [&](frmChoose &d) {
            // Cancel hands back what it was given, Clear nothing.
            sClinicName = d.sValue;
            // Name and IEN are taken as handed back, so Clear empties both.
            sClinicIEN = d.sIEN;
        });
    lblClinic.SetCaption(sClinicName);
}

void frmVisitReg::ChooseLocalSvcSiteLookup() {
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "KELVO LOCAL SERVICE SITES";
            d.sXref = "B";
            d.sColumns = "NAME,.01,30|CODE,.02,10|IEN,IEN,6";
            d.sItem = "Service Site";
            d.sValue = sLocalSvcSiteName;
            d.sIEN = sLocalSvcSiteIEN;
            d.nIENColumn = "3";
        },
        [&](frmChoose &d) {
            sLocalSvcSiteName = d.sValue;
            sLocalSvcSiteIEN = d.sIEN;
        });
    lblLocalSvcSite.SetCaption(sLocalSvcSiteName);
}

void frmVisitReg::ChoosePlaceDispLookup() {
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "KELVO PLACEMENT TYPES";
            d.sXref = "B";
            d.sColumns = "PLACEMENT TYPE,.01,30|CODE,.03,10|IEN,IEN,6";
            d.sItem = "Placement Disposition";
            d.sValue = "?";
            // The chooser opens with "?" rather than the current name, but still receives the
            // current IEN.
            d.sIEN = sPlacementDispIEN;
            d.nIENColumn = "3";
        },
        [&](frmChoose &d) {
            // Opened with "?", Cancel hands back nothing: only a choice or Clear counts.
            if (d.sValue.empty() && !d.bClear) return;
            sPlacementDispName = d.sValue;
            sPlacementDispIEN = d.sIEN;
        });
    lblPlaceDisp.SetCaption(sPlacementDispName);
    // The free-text placement name only applies once a placement type is chosen. Without one, it
    // is disabled and emptied so no stale text is kept.
    const bool named = !sPlacementDispName.empty();
    lblPlaceDispName.SetEnabled(named);
    txtPlaceDispName.SetEnabled(named);
    if (!named) txtPlaceDispName.SetText("");
}

void frmVisitReg::ProgramChanged() {
    std::string def, text;
    oVisitFile->get_FieldDef("sProgram", def);
    // The fourth argument false is passed to GetComboCode as it stands.
    const std::string code = GetComboCode(cmbProgram, def, text, false);
    // The load selects the kept programme: nothing changes then.
    if (code == sProgramCode) return;
    sProgramCode = code;
    std::string print;
    // The site parameters overwrite community, location, clinic, type of contact, appointment code
    // and sInteractiveLink, replacing any earlier manual choice. The print value is read but not
    // used.
    GetBHSiteParameters(sProgramCode, sCommunityName, sLocationName, sClinicName, sCommunityIEN, sLocationIEN,
                        sClinicIEN, sTypeOfContactName, sApptCode, sTypeOfContactIEN, print, sInteractiveLink);
    lblCommunityOfService.SetCaption(sCommunityName);
    lblLocation.SetCaption(sLocationName);
    lblClinic.SetCaption(sClinicName);
    lblTypeOfContact.SetCaption(sTypeOfContactName);
    // def is reused for the appointment field's definition before the default appointment code is
    // selected.
    oVisitFile->get_FieldDef("sAppt", def);
    SelectComboCode(cmbAppt, def, sApptCode);
}

void frmVisitReg::PoliceContacted() {
    // Only a value of 1 enables the entries; any other checkbox value disables them.
    const bool on = chkSanNewPoliceContacted.Value() == 1;
    for (zor::Control *c : std::initializer_list<zor::Control *>{&txtSanNewComplaintFiled, &txtSanNewComplaintNbr,
                                                                 &txtSanNewOfficerName, &dtpSanNewComplaintFiled})
        SetEntryEnabled(*c, on);
}

} // namespace zorvane
