// "Assign Polvan Visit": the patient's Polvan visits on a behavioral-health
// visit's date at its location and clinic, from which the user picks the one
// to link the visit to, asks for a new one, or abandons the save. Also the
// link request every save of a behavioral-health record ends with.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/common/filing.h"

#include <memory>
#include <optional>
#include <string>

namespace vantor {
class IMFile;
}

namespace zorvane {

class frmAssignPolvan : public zor::Form {
public:
    frmAssignPolvan();
    ~frmAssignPolvan() override;

    zor::Label lblTitle{*this, "lblTitle", "Assign Polvan Visit"};
    zor::Frame Frame2{*this, "Frame2", "Matching Polvan Visits"};
    zor::ListView lvVisit{Frame2, "lvVisit"};
    zor::Frame Frame3{*this, "Frame3", "Click Select to Assign Polvan Visit or New to create a new visit"};
    zor::CommandButton cmdOK{Frame3, "cmdOK", "&Select"};
    zor::CommandButton cmdNew{Frame3, "cmdNew", "&New"};
    zor::CommandButton cmdCancel{Frame3, "cmdCancel", "&Cancel"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // In: the encounter date (internal, no time), location and clinic names
    // and entry numbers.
    std::string sVisitDate, sLocation, sClinic, sLocationIEN, sClinicIEN;
    // Out: the chosen "VISIT" entry, "" for a new Polvan visit, or "Cancel".
    std::string sIEN;
    // Out: the visits could not be read for want of the server (sIEN is
    // "Cancel"); the opener says so with what it did not save.
    bool bListUnread = false;

    // The hidden column holding each row's entry number.
    static constexpr int kIENColumn = 6;

    // True, after telling the user, while the choice buttons still show.
    bool CheckChoicePending();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;
    void Form_Unload(int &Cancel) override;

private:
    void ChooseSelectedRow();
    void Choose(const std::string &ien);
    void ShowNoMatches();
    std::shared_ptr<vantor::IMFile> oVisitFile;
};

// The screen that passes only visits at this location (.06) and clinic
// (.08), by the entry numbers the fields hold; a quote inside a value is
// doubled so the value stays a literal.
std::string PolvanVisitScreen(const std::string &location, const std::string &clinic);

// The "Time" column of a Polvan visit's date and time: the digits after the
// "." filled with "0" on the right to four ("0000" without a time).
std::string PolvanVisitTime(const std::string &internalDateTime);

// Links the behavioral-health record to a Polvan visit through "ZORBH
// POLVAN LINK ADD/EDIT". Without `polvanIEN` the record's number is sent
// alone (group and administrative records); with it, the number, "^" and
// the Polvan visit ("" asks the server to make one). Filed when the server
// took the link: a clean reply, or one whose first record reads "1" once its
// dots are taken out; after a lost reply, when the record is found linked.
// Otherwise `errorText` holds the reason (kConnectionLostLead when the
// connection was lost), and the result is Unknown when the record could not
// be read after a lost reply. `reply` receives the reply for callers that
// read it their own way.
Landing SendPolvanLink(const std::string &recordIEN, const std::optional<std::string> &polvanIEN,
                       std::string &errorText, std::string *reply = nullptr);
// Whether the record is linked to a Polvan visit (to `polvanIEN` when one
// is named): Unknown when the record could not be read.
Landing PolvanLinkOnServer(const std::string &recordIEN, const std::string &polvanIEN);

} // namespace zorvane
