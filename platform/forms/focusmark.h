// The keyboard focus's mark on the boxes that scroll (list views, list
// boxes and multi-line text boxes) and on the tabs of a tab control. The
// desktop's style marks a focused one-line box with its frame in a strong
// colour, but draws nothing round these, and only a faint outline round a
// list's row or a tab's caption. Here the focused box's frame, and the
// outline of the row the keys act on or of the current tab's caption, are
// drawn in the focus colour, which stands well off the white of a box and
// the grey of a window or a tab.
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>

namespace zor {

// The application's style with the focus marked as above. A control that
// changes other parts of its style derives from it.
class FocusMarkStyle : public QProxyStyle {
public:
    // `base`: the name of the style it works over.
    explicit FocusMarkStyle(const QString &base);
    void drawPrimitive(PrimitiveElement e, const QStyleOption *o, QPainter *p,
                       const QWidget *w) const override;
    void drawControl(ControlElement e, const QStyleOption *o, QPainter *p,
                     const QWidget *w) const override;
};

// One instance of a style class over the application's style, shared by
// the widgets that use it while the application runs.
template <class Style> QStyle *SharedStyle() {
    static QPointer<Style> style;
    if (!style) {
        style = new Style(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

// The style the boxes that need no other change share.
inline QStyle *FocusMarkedStyle() {
    return SharedStyle<FocusMarkStyle>();
}

// The colour of the mark: the palette's highlight, darker.
QColor FocusMarkColor(const QPalette &palette);

} // namespace zor
