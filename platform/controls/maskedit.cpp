#include "platform/controls/maskedit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace zor {

namespace {

bool MaskPlaceAllows(char place, char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (u >= 0xC0 && u != 0xD7 && u != 0xF7);
    switch (place) {
    case '#':
        return digit;
    case '?':
        return letter;
    case 'A':
        return letter || digit;
    default:
        return u >= 32 && u != 127;
    }
}

// The widget's own check: typing and pasting that break the mask are undone.
// Each place may be empty only when the places after it are: a text fits
// when it is a start of the mask's places.
QString MaskPattern(const std::string &mask) {
    QString p;
    for (auto it = mask.rbegin(); it != mask.rend(); ++it) {
        QString place;
        switch (*it) {
        case '#':
            place = "[0-9]";
            break;
        case '?':
            place = "[A-Za-z\\x{C0}-\\x{D6}\\x{D8}-\\x{F6}\\x{F8}-\\x{FF}]";
            break;
        case 'A':
            place = "[0-9A-Za-z\\x{C0}-\\x{D6}\\x{D8}-\\x{F6}\\x{F8}-\\x{FF}]";
            break;
        default:
            place = "[^\\x{0}-\\x{1F}\\x{7F}]";
            break;
        }
        p = "(?:" + place + p + ")?";
    }
    return p;
}

} // namespace

MaskEdBox::MaskEdBox(ControlHost &host, std::string name, int index) : TextBox(host, std::move(name), false, index) {}

void MaskEdBox::SetMask(const std::string &mask) {
    mask_ = mask;
    SetMaxLength(int(mask_.size()));
    auto *e = static_cast<QLineEdit *>(Widget());
    delete e->validator();
    if (mask_.empty()) {
        e->setValidator(nullptr);
        return;
    }
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(MaskPattern(mask_)), e));
}

bool MaskEdBox::FitsMask(const std::string &text) const {
    if (mask_.empty()) return true;
    if (text.size() > mask_.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (!MaskPlaceAllows(mask_[i], text[i])) return false;
    return true;
}

void MaskEdBox::InsertTypedChar(char c) {
    if (!mask_.empty()) {
        // The character takes the place of the selection.
        std::string after = Text();
        const size_t start = size_t(std::max(0, SelStart()));
        after.replace(std::min(start, after.size()), size_t(std::max(0, SelLength())), 1, c);
        if (!FitsMask(after)) return;
    }
    TextBox::InsertTypedChar(c);
}

} // namespace zor
