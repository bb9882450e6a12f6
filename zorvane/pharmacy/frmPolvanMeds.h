// The medications recorded at the current patient's visits ("V MEDICATION")
// for the chart's data view, with Refresh, a printed list ("POLVAN
// MEDICATION PROFILE") and Close. The chart keeps its button hidden.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <string>

namespace zorvane {

class frmPolvanMeds : public zor::Form {
public:
    frmPolvanMeds();

    // The window's font, and a text's width in it, measured without the
    // window: the chart sizes its visit-medication columns with it.
    static const zor::FontSpec &WindowFont();
    static int MeasureText(const std::string &text);

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label panStatus{*this, "panStatus"};
    zor::CommandButton cmdPolvanMedsExit{*this, "cmdPolvanMedsExit", "&Clear"};
    zor::Frame frPolvanMedFrame1{*this, "frPolvanMedFrame1", " Polvan Medication View"};
    zor::Label lblPolvanMedsLabel1{frPolvanMedFrame1, "lblPolvanMedsLabel1", "&Starting Date:"};
    zor::TextBox txtPolvanMedsStart{frPolvanMedFrame1, "txtPolvanMedsStart"};
    zor::Label lblPolvanMedsLabel2{frPolvanMedFrame1, "lblPolvanMedsLabel2", "&Ending Date:"};
    zor::TextBox txtPolvanMedsEnd{frPolvanMedFrame1, "txtPolvanMedsEnd"};
    zor::CheckBox ckPolvanMedsActiveOnly{frPolvanMedFrame1, "ckPolvanMedsActiveOnly",
                                         "&Active Only"};
    zor::CommandButton cmdPolvanMedsRefresh{frPolvanMedFrame1, "cmdPolvanMedsRefresh", "&Refresh"};
    zor::CommandButton cmdPolvanMedsPrint{frPolvanMedFrame1, "cmdPolvanMedsPrint", "&Print"};
    zor::ListView lvPolvanMedications{frPolvanMedFrame1, "lvPolvanMedications"};
    zor::CommonDialog cdlPrinter{*this, "cdlPrinter"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    void PrintVisitMedications();

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void cmdPolvanMedsRefresh_Click();
    void cmdPolvanMedsPrint_Click();
    void PrintVisitMedicationsHeading();
};

// Shows the visit medications modally, as the chart's "Polvan Meds" button does.
void ShowPolvanMeds();

} // namespace zorvane
