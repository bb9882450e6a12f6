/*
 * Moves and sizes a window's controls in proportion to the window's inside size, starting from the
 * size taken by Capture. Apply divides the present size by that base to get a factor for each
 * direction, scales each control's place as a fractional number of twips, rounds it for Move and
 * keeps both values per control. A control whose rounded place is unchanged at the next Apply
 * scales on from its kept fractions, so rounding does not pile up. The applying_ flag keeps Apply
 * from starting again while it is moving controls.
 */
#include "platform/forms/resizer.h"

#include "platform/forms/form.h"

#include <cmath>

namespace zor {

ElasticResizer::ElasticResizer(Form &form, std::string name) : Control(form, std::move(name)) {
    AttachWidget(nullptr);
}

void ElasticResizer::SetActive(bool on) {
    if (on == active_) return;
    active_ = on;
    // Switching on forgets the kept places and takes the present size as the base, so the first
    // resize scales from the layout as it stands.
    if (on) Capture();
}

long ElasticResizer::Invoke(long dispid, com::InvokeKind kind, std::vector<com::Variant> &args,
                            com::Variant &result) {
    if (dispid != DispidActive) return com::kErrMemberNotFound;
    if (kind == com::InvokeKind::PropertyGet) {
        if (!args.empty()) return com::kErrBadParamCount;
        result = com::Variant(active_);
        return com::kOk;
    }
    if (kind == com::InvokeKind::PropertyPut) {
        if (args.size() != 1) return com::kErrBadParamCount;
        bool ok = false;
        bool on = args[0].ToBool(&ok);
        if (!ok) return com::kErrTypeMismatch;
        SetActive(on);
        return com::kOk;
    }
    return com::kErrMemberNotFound;
}

void ElasticResizer::Capture() {
    Form *f = Parent();
    if (!f) return;
    places_.clear();
    baseW_ = f->ScaleWidth();
    baseH_ = f->ScaleHeight();
}

void ElasticResizer::Apply() {
    Form *f = Parent();
    if (!active_ || !f || applying_) return;
    if (f->WindowState() == vbMinimized) return;
    double w = f->ScaleWidth(), h = f->ScaleHeight();
    if (w <= 0 || h <= 0) return;
    // Without a usable base, such as when Capture found no window, the first valid size becomes
    // the base and nothing moves.
    if (baseW_ <= 0 || baseH_ <= 0) {
        baseW_ = w;
        baseH_ = h;
        return;
    }
    if (w == baseW_ && h == baseH_) return;
    applying_ = true;
    // Base 4800 x 3600 and now 6000 x 3600 give sx 1.25 and sy 1, so a control at left 1000 and
    // 2000 wide goes to 1250 and 2500.
    double sx = w / baseW_, sy = h / baseH_;
    std::map<Control *, Place> next;
    for (Control *c : f->Controls()) {
        if (!c->Widget() || c->Kind() == ControlKind::Menu) continue;
        int il = c->DesignLeft(), it = c->Top(), iw = c->Width(), ih = c->Height();
        Place p{double(il), double(it), double(iw), double(ih), il, it, iw, ih};
        auto old = places_.find(c);
        // Unless code moved it since, go on from the exact place.
        if (old != places_.end() && old->second.il == il && old->second.it == it && old->second.iw == iw &&
            old->second.ih == ih)
            p = old->second;
        p.l *= sx;
        p.t *= sy;
        p.w *= sx;
        p.h *= sy;
        // The rounded place is kept beside the exact one: 1250.4 is given as 1250, and the next
        // resize scales 1250.4 as long as the control still stands at 1250.
        p.il = int(std::lround(p.l));
        p.it = int(std::lround(p.t));
        p.iw = int(std::lround(p.w));
        p.ih = int(std::lround(p.h));
        c->Move(p.il, p.it, p.iw, p.ih);
        next[c] = p;
    }
    // Only controls still on the window are carried over, and the new size becomes the base for
    // the next resize.
    places_ = std::move(next);
    baseW_ = w;
    baseH_ = h;
    applying_ = false;
}

} // namespace zor
