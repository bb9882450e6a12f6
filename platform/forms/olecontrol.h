// A control that hosts an object made by program identifier (a terminal,
// for instance) on a window. The object is made through the object model
// when the window loads, gets the designed property values, shows its own
// widget inside the control's place, and is driven through Invoke, which
// the control passes on. A class that cannot be made is reported once in
// an error box naming it; the window loads all the same and the control's
// calls answer an error.
#pragma once

#include "platform/com/com.h"
#include "platform/com/propertybag.h"
#include "platform/forms/control.h"

#include <memory>
#include <string>

class QWidget;

namespace zor {

// What a hosted object may ask of the control that hosts it.
class ControlSite {
public:
    virtual ~ControlSite() = default;
    // False while the window is being designed.
    virtual bool UserMode() const = 0;
    // The object's present size, and a new size it asks for (pixels).
    virtual int SiteWidth() const = 0;
    virtual int SiteHeight() const = 0;
    virtual void RequestSize(int width, int height) = 0;
};

// The interface of objects that show themselves on a window.
class IOleControl : public virtual com::Object {
public:
    // Makes the object's widget as a child of `parent` (once).
    virtual QWidget *CreateControlWindow(QWidget *parent) = 0;
    virtual void SetClientSite(ControlSite *site) = 0;
    // Every property to its default, as for a new control.
    virtual void InitNew() = 0;
    virtual void LoadProperties(const com::PropertyBag &bag) = 0;
    virtual void SaveProperties(com::PropertyBag &bag) = 0;
    // The properties verb: shows the object's property pages.
    virtual void ShowPropertyPages() {}
    // Whether the object takes Tab and Shift+Tab itself instead of the
    // window moving the focus on.
    virtual bool KeepsTab() const { return false; }
};

class OleControl : public Control, public com::IDispatchable, private ControlSite {
public:
    OleControl(ControlHost &host, std::string name, std::string progId, int index = -1);
    ~OleControl() override;
    ControlKind Kind() const override { return ControlKind::Other; }

    const std::string &ProgId() const { return progId_; }
    // The designed values the object loads when it is made.
    com::PropertyBag &DesignProperties() { return design_; }
    // Design mode: the object draws its design-time picture.
    bool DesignMode() const { return designMode_; }
    void SetDesignMode(bool on);

    // The hosted object (null before the window loads or when it could not be made).
    std::shared_ptr<com::Object> Object() const { return object_; }
    template <class Interface> std::shared_ptr<Interface> ObjectAs() const {
        return std::dynamic_pointer_cast<Interface>(object_);
    }
    // Why the object could not be made (empty when it was).
    const std::string &CreateError() const { return createError_; }

    long Invoke(long dispid, com::InvokeKind kind, std::vector<com::Variant> &args,
                com::Variant &result) override;

    void WindowLoading() override;
    bool KeepsTab() const override;

private:
    bool UserMode() const override { return !designMode_; }
    int SiteWidth() const override;
    int SiteHeight() const override;
    void RequestSize(int width, int height) override;

    std::string progId_;
    com::PropertyBag design_;
    bool designMode_ = false;
    bool tried_ = false;
    long createStatus_ = com::kOk;
    std::string createError_;
    std::shared_ptr<com::Object> object_;
    QWidget *objectWidget_ = nullptr;
};

} // namespace zor
