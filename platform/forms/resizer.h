// The elastic resizer: while switched on, it moves and sizes every control
// of its window in proportion when the window is resized. It scales from
// where each control is now, so controls that code moved or made after the
// resizer was switched on keep their place in proportion too; it keeps the
// fractions of twips between resizes so sizing back and forth never drifts.
// Fonts keep their size.
#pragma once

#include "platform/com/com.h"
#include "platform/forms/control.h"

#include <map>

namespace zor {

class ElasticResizer : public Control, public com::IDispatchable {
  public:
    ElasticResizer(Form &form, std::string name = "Resizer");
    ControlKind Kind() const override { return ControlKind::Resizer; }
    bool HasToolTip() const override { return false; }

    // The switch (dispatch id 2).
    bool Active() const { return active_; }
    void SetActive(bool on);
    static constexpr int DispidActive = 2;

    // By dispatch id: 2 is the switch (get and put).
    long Invoke(long dispid, com::InvokeKind kind, std::vector<com::Variant> &args, com::Variant &result) override;

    // Takes the window's present inside size as the base of the next resize.
    void Capture();
    // Places the controls for the window's present inside size.
    void Apply();

  private:
    struct Place {
        double l, t, w, h;   // exact place, in twips
        int il, it, iw, ih;  // the place last given to the control
    };
    bool active_ = false;
    double baseW_ = 0, baseH_ = 0;
    std::map<Control *, Place> places_;
    bool applying_ = false;
};

} // namespace zor
