// The loading window: a small modal window that does one task each time it
// is shown and closes itself. gnLoaderMode chooses the task: 0 loads the
// server's package versions and the user's security keys, 1 the current
// patient's chart data.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/chart/facesheet.h"

#include <string>

namespace zorvane {

class frmMessage : public zor::Form {
public:
    frmMessage();

    zor::Label lblMessage{*this, "lblMessage"};

    // The text the label shows.
    const std::string &Message() const { return sMessage; }
    void ShowMessage(const std::string &text);

    void LoadPackageVersions();
    void LoadUserKeys();

    // The face sheet of the chart being loaded (zorvane/chart/frmMessage_face.cpp):
    // requested, split into Sections and shown on the chart's "Face" tab.
    void GetFaceData();
    void SetFaceData();
    void DisplayFaceData();
    FaceSheetSections Sections;

    // The chart's medications (zorvane/chart/frmMessage_meds.cpp): the
    // visit medications of the data view on the "Meds" tab, and the
    // pharmacy site parameters of the user's division.
    void GetPolvanMedData();
    void LoadPharmacySiteParameters();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    bool bArmed = false;
    std::string sMessage;
};

} // namespace zorvane
