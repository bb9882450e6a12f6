/*
 * Fills a new referral from one of the server's templates. ChooseReferralTemplate shows the
 * template chooser. Only when the chosen name differs from the one before does it mark the form
 * changed and call ApplyReferralTemplate. That method requests the template of gsRefTemplateIEN,
 * and ReadReferralSections hands each data record to ReadTemplateDataRecord, which writes the
 * referral globals. The method then copies those globals into the form's labels, texts, payor list
 * and option buttons. Nothing is filed here.
 */
#include "zorvane/referral/referraltemplate.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmLocations.h"
#include "zorvane/referral/frmSivra.h"
#include "zorvane/referral/referralform.h"

namespace zorvane {

namespace {

// The payor codes of a template and the texts of the form's payor list.
std::string PayorText(const std::string &code) {
    // A one-character code from '1' to '8' indexes this table, '1' giving the first text. Any
    // other code, empty or longer, gives an empty string, which the caller treats as no payor.
    static const char *const texts[] = {"QORVEL",  "MEDICARE", "MEDICAID", "PRIVATE",
                                        "PATIENT", "VA",       "OTHER",    "WORKMAN'S COMPENSATION"};
    if (code.size() != 1 || code[0] < '1' || code[0] > '8') return {};
    return texts[code[0] - '1'];
}

} // namespace

void ChooseReferralTemplate(frmSivra &form) {
    if (form.IsFindingEntryOpen()) return;
    const std::string before = gsRefTemplateName;
    gnChooserKind = 10;
    {
        // The chooser lives only in this block, so it is destroyed before focus returns to the
        // template button.
        frmLocations chooser;
        chooser.Show(zor::vbModal);
    }
    form.ReturnFocus(&form.cmdTemplate);
    // The chooser reports its choice through gsRefTemplateName, so an unchanged name leaves the
    // referral as it was.
    if (gsRefTemplateName == before) return;
    form.bChanged = true;
    ApplyReferralTemplate(form);
}

void ReadTemplateDataRecord(const std::string &record) {
    // Pieces are 1-based and separated by backquotes. Piece 1 is not read, and pieces 21, 22, 24
    // and 25 are skipped.
    auto piece = [&](int n) { return GetPiece(record, "`", n); };
    gsRefType = piece(2);
    gsRefFromFacilityIEN = piece(3);
    gsRefFromFacility = piece(4);
    // A provider is taken only when both its IEN and its name are present; a record with just one
    // of them falls back to the user.
    if (!piece(5).empty() && !piece(6).empty()) {
        gsChosenProviderIEN = piece(5);
        gsChosenProvider = piece(6);
    } else {
        // No provider in the template: the user requests the referral.
        std::string duz;
        // Without a server object, duz stays empty, so the provider IEN is cleared while the name
        // is still the user's.
        if (auto server = goServer.Get()) server->get_DUZ(duz);
        gsChosenProviderIEN = duz;
        gsChosenProvider = gsUserName;
    }
    gsRefVendorIEN = piece(7);
    gsRefVendor = piece(8);
    gsRefToFacilityIEN = piece(9);
    gsRefToFacility = piece(10);
    gsRefOtherProviderIEN = piece(11);
    gsRefOtherProvider = piece(12);
    const std::string payor = PayorText(piece(13));
    // An unknown or empty payor code keeps the payor already chosen rather than clearing it.
    if (!payor.empty()) gsRefPrimaryPayor = payor;
    // Category pieces count only when categories are in use. Otherwise any category from before is
    // cleared, so none is shown.
    if (gbRefUseCategories) {
        gsRefICDCategoryIEN = piece(14);
        gsRefICDCategory = piece(15);
        gsRefCPTCategoryIEN = piece(16);
        gsRefCPTCategory = piece(17);
    } else {
        gsRefICDCategoryIEN.clear();
        gsRefICDCategory.clear();
        gsRefCPTCategoryIEN.clear();
        gsRefCPTCategory.clear();
    }
    gsRefPatientType = piece(18);
    gsRefDRGIEN = piece(19);
    gsRefDRG = piece(20);
    gsPriority = piece(23);
    gsRefEstLOS = piece(26);
    gsRefVisits = piece(27);
    gsRefPurpose = piece(28);
    gsRefSchedulerNotes = piece(29);
}

void ApplyReferralTemplate(frmSivra &form) {
    // Sections of an earlier template or of the user's choices are not
    // filed with this one unless it carries them.
    gbRefHasServiceCategories = gbRefHasDiagnoses = gbRefHasProcedures = gbRefHasComments = false;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read =
        ReadServer("ZOR GETREFERRALDEF^" + gsRefTemplateIEN + "^");
    zor::Screen::SetMousePointer(zor::vbDefault);
    // A read that failed while the server was reachable falls through with an empty reply and is
    // reported as no data below.
    if (!read && ServerNotReached()) {
        // The referral keeps what was entered: nothing of the template is applied.
        Unread("the referral template");
        return;
    }
    const std::string reply = read.value_or("");
    gsServerReply = reply;
    if (StripEndByte(reply).empty()) {
        ErrMsg("No Data Returned! (Referral Def)");
        return;
    }
    const std::string first = ReplyRecord(reply, 1);
    if (first == "0") {
        ErrMsg("No Data Is Available From The Server!");
        return;
    }
    if (first == "-1") {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    // The first record holds the number of records to read. A count above kMaxSectionRows is cut
    // down to kMaxSectionRows.
    const double count = rt::Val(first);
    ReadReferralSections(reply, count > kMaxSectionRows ? kMaxSectionRows : static_cast<long>(count), true,
                         ReadTemplateDataRecord);

    form.lblProvider.SetCaption(gsChosenProvider);
    form.lblReqFacility.SetCaption(gsRefFromFacility);
    form.lblICDCategory.SetCaption(gsRefICDCategory);
    form.lblCPTCategory.SetCaption(gsRefCPTCategory);
    form.txtPriority.SetText(gsPriority);
    form.txtPurpose.SetText(gsRefPurpose);
    form.txtNotes.SetText(gsRefSchedulerNotes);
    if (!gsRefPrimaryPayor.empty()) {
        // found stays -1 when the payor is not in the list or the library is unavailable, which
        // leaves no payor selected.
        int16_t found = -1;
        if (auto lib = goLib.Get())
            lib->InCombo(static_cast<int32_t>(form.cbPayor.hWnd()), gsRefPrimaryPayor, found);
        form.cbPayor.SetListIndex(found);
    }
    if (!gsRefPatientType.empty()) {
        // Any patient type other than INPATIENT selects the outpatient button, index 1.
        gnRefPatTypeIndex = gsRefPatientType == "INPATIENT" ? 0 : 1;
        form.rbPatType[gnRefPatTypeIndex].SetValue(true);
        form.cmdPatType.SetEnabled(true);
        form.cmdPatType.SetCaption(std::string(gnRefPatTypeIndex == 0 ? "In" : "Out") + " Patient Data &Entry");
    }
    if (!gsRefType.empty()) {
        // Referral codes map to buttons: C to 0, N to 2, O to 3, and any other code to 1.
        gnRefTypeIndex = gsRefType == "C" ? 0 : gsRefType == "N" ? 2 : gsRefType == "O" ? 3 : 1;
        form.rbRefType[gnRefTypeIndex].SetValue(true);
    }

    // Findings are cleared first, so an earlier template's findings do not remain when this one
    // carries none.
    form.txtFindings.SetText("");
    if (gbRefHasComments) {
        std::string text;
        // gaRefComments is 1-based. For example, slot 0 plus two stored lines join into one text
        // with a single CR LF between them.
        for (size_t i = 1; i < gaRefComments.size(); ++i)
            text += (i > 1 ? "\r\n" : "") + gaRefComments[i];
        form.txtFindings.SetText(text);
        // The lines wait in the panel for the user's OK or Cancel.
        form.cmdAddFindings.Click();
    }

    form.ShowPatientTypeData();
    if (!UserHasKey("ZORVANE") && !gbProgrammer)
        for (zor::Label *l : {&form.lblVisit1, &form.lblVisit2, &form.lblBegin1, &form.lblBegin2, &form.lblEnd1,
                              &form.lblEnd2})
            l->SetVisible(false);
    form.ShowReferredTo();
}

} // namespace zorvane
