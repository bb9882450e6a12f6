#include "platform/forms/resizer.h"

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

namespace zor {

ElasticResizer::ElasticResizer(Form &form, std::string name) : Control(form, std::move(name)) {
    AttachWidget(nullptr);
}

void ElasticResizer::SetActive(bool on) {
    if (on == active_) return;
    active_ = on;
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
    design_.clear();
    baseW_ = f->ScaleWidth();
    baseH_ = f->ScaleHeight();
    for (Control *c : f->Controls()) {
        if (!c->Widget() || c->Kind() == ControlKind::Menu) continue;
        design_[c] = {c->DesignLeft(), c->Top(), c->Width(), c->Height()};
    }
}

void ElasticResizer::Apply() {
    Form *f = Parent();
    if (!active_ || !f || applying_ || baseW_ <= 0 || baseH_ <= 0) return;
    if (f->WindowState() == vbMinimized) return;
    int w = f->ScaleWidth(), h = f->ScaleHeight();
    if (w <= 0 || h <= 0) return;
    applying_ = true;
    double sx = double(w) / baseW_, sy = double(h) / baseH_;
    for (Control *c : f->Controls()) {
        auto it = design_.find(c);
        if (it == design_.end()) continue;
        const Rect &r = it->second;
        if (c->Kind() == ControlKind::Line) {
            auto *l = static_cast<Line *>(c);
            (void)l;
        }
        c->Move(int(r.l * sx + 0.5), int(r.t * sy + 0.5), int(r.w * sx + 0.5), int(r.h * sy + 0.5));
    }
    applying_ = false;
}

} // namespace zor
