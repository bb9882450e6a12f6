// The elastic resizer: while switched on, it moves and sizes every control
// of its window in proportion when the window is resized, from the places
// the controls had when it was switched on (or when the window first showed).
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

    // Takes the current places as the design (e.g. after code moved controls).
    void Capture();
    // Places the controls for the window's current inside size.
    void Apply();

  private:
    struct Rect {
        int l, t, w, h;
    };
    bool active_ = false;
    int baseW_ = 0, baseH_ = 0;
    std::map<Control *, Rect> design_;
    bool applying_ = false;
    friend class Form;
};

} // namespace zor
