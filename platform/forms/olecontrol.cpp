/*
 * The control's own widget is an empty, margin-free container. On the first WindowLoading it makes
 * the hosted object by program identifier and puts the object's widget inside. The control is also
 * the object's ControlSite: it reports its size in pixels and turns the object's size requests
 * back into twips. Invoke passes calls on to the object's dispatch interface and answers an error
 * status when there is none. A failed creation is kept in createStatus_ and createError_ and
 * reported once in a message box.
 */
#include "platform/forms/olecontrol.h"

#include "platform/forms/msgbox.h"
#include "platform/forms/runtime_p.h"

#include <QVBoxLayout>
#include <QWidget>

namespace zor {

OleControl::OleControl(ControlHost &host, std::string name, std::string progId, int index)
    : Control(host, std::move(name), index), progId_(std::move(progId)) {
    auto *site = new QWidget(host.ClientWidget());
    auto *layout = new QVBoxLayout(site);
    layout->setContentsMargins(0, 0, 0, 0);
    AttachWidget(site);
}

OleControl::~OleControl() {
    // The object goes first, while the place its widget sits in still exists.
    if (auto ole = ObjectAs<IOleControl>()) ole->SetClientSite(nullptr);
    object_.reset();
}

void OleControl::SetDesignMode(bool on) {
    designMode_ = on;
    if (Widget()) Widget()->update();
    if (objectWidget_) objectWidget_->update();
}

void OleControl::WindowLoading() {
    // Creation is tried once, even if the window loads again, so a failure is reported at most
    // once.
    if (tried_) return;
    tried_ = true;
    createStatus_ = com::CreateObject(progId_, object_, &createError_);
    auto ole = ObjectAs<IOleControl>();
    // An object that was made but cannot show itself on a window is dropped and treated as an
    // unavailable class.
    if (createStatus_ == com::kOk && !ole) {
        createStatus_ = com::kErrClassNotAvailable;
        createError_ = "The object \"" + progId_ + "\" cannot be shown on a window.";
        object_.reset();
    }
    if (!object_) {
        if (createStatus_ == com::kOk) createStatus_ = com::kErrFail;
        if (createError_.empty())
            createError_ = "The object \"" + progId_ + "\" could not be made.";
        MsgBox("The control " + Name() + " could not be loaded.\n" + createError_, vbCritical,
               "Control Not Loaded");
        return;
    }
    createError_.clear();
    // The site is set before the properties are loaded, and the designed values are loaded after
    // InitNew so they override the defaults.
    ole->SetClientSite(this);
    ole->InitNew();
    if (!design_.Empty()) ole->LoadProperties(design_);
    objectWidget_ = ole->CreateControlWindow(Widget());
    // When the object makes no widget, the control keeps its empty place.
    if (objectWidget_) {
        Widget()->layout()->addWidget(objectWidget_);
        Widget()->setFocusProxy(objectWidget_);
        // With the focus policy copied, the window's focus moves treat the place as the object
        // itself.
        Widget()->setFocusPolicy(objectWidget_->focusPolicy());
        // The object's widget has the keys and the mouse: the window sees
        // them first (KeyPreview, access keys), as for any control.
        WatchWidget(*this, objectWidget_);
    }
}

bool OleControl::KeepsTab() const {
    auto ole = ObjectAs<IOleControl>();
    return ole && ole->KeepsTab();
}

long OleControl::Invoke(long dispid, com::InvokeKind kind, std::vector<com::Variant> &args,
                        com::Variant &result) {
    auto dispatch = ObjectAs<com::IDispatchable>();
    // An object without dispatch answers "member not found"; no object at all answers its creation
    // status, or a general failure.
    if (!dispatch)
        return object_ ? com::kErrMemberNotFound : (createStatus_ ? createStatus_ : com::kErrFail);
    return dispatch->Invoke(dispid, kind, args, result);
}

int OleControl::SiteWidth() const {
    return TwipsToPixels(Width());
}
int OleControl::SiteHeight() const {
    return TwipsToPixels(Height());
}

void OleControl::RequestSize(int width, int height) {
    // Only the size changes: the designed left and the top are kept, and the pixels are turned
    // into twips.
    Move(DesignLeft(), Top(), PixelsToTwips(width), PixelsToTwips(height));
}

} // namespace zor
