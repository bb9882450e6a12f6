// Masked edit box: a one-line text box that takes, place by place, only
// the characters its mask allows. Mask characters: "#" a digit, "?" a
// letter, "A" a letter or digit, "&" any character. The box never holds
// more characters than the mask has places; an empty box's Text is "".
//
// Typing and pasting are held to the mask; code may set any text (SetText),
// as the run time lets a program do. Change and Validate come from the text
// box and the control (Validate runs when the focus moves to a control
// whose CausesValidation is set; its Cancel keeps the focus here).
#pragma once

#include "platform/forms/intrinsic.h"

#include <string>

namespace zor {

class MaskEdBox : public TextBox {
  public:
    MaskEdBox(ControlHost &host, std::string name, int index = -1);

    const std::string &Mask() const { return mask_; }
    void SetMask(const std::string &mask);
    // Whether the text fits the mask, place by place (an empty text fits).
    bool FitsMask(const std::string &text) const;

  protected:
    void InsertTypedChar(char c) override;

  private:
    std::string mask_;
};

} // namespace zor
