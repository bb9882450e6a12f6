// The uncoded problem window: a new problem carries the uncoded diagnosis;
// an edited one keeps its diagnosis or takes the uncoded one.
#pragma once

#include "zorvane/clinical/problemwindow.h"

namespace zorvane {

class frmAddProb : public ProblemWindow {
public:
    frmAddProb();

    zor::Frame frDiagnosis{*this, "frDiagnosis", "Diagnosis"};
    zor::ControlArray<zor::OptionButton> rbDiag{"rbDiag"};

    // The edited problem's diagnosis (piece 3), its entry (piece 11) and the
    // description read from the diagnosis file.
    std::string sDiagnosis, sDiagnosisIEN, sDescription;

    // Piece 1 of the request.
    std::string DiagnosisPiece(bool edit) const override;

protected:
    void Form_Activate() override;
    void LoadDiagnosis(bool edit) override;
    void ResetAfterAdd() override;

private:
    void Clear();
    void ReadDescription();
};

void ShowAddProb();

} // namespace zorvane
