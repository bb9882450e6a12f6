#include "platform/forms/focusmark.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOption>
#include <QStyleOptionTab>

namespace zor {

namespace {

void Outline(QPainter *p, const QRect &r, const QColor &colour) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(colour, 0));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->restore();
}

} // namespace

FocusMarkStyle::FocusMarkStyle(const QString &base) : QProxyStyle(base) {}

void FocusMarkStyle::drawPrimitive(PrimitiveElement e, const QStyleOption *o, QPainter *p,
                                   const QWidget *w) const {
    const auto outline = [&](const QColor &colour) { Outline(p, o->rect, colour); };
    if (e == PE_Frame && (o->state & State_HasFocus) &&
        qobject_cast<const QAbstractScrollArea *>(w)) {
        QProxyStyle::drawPrimitive(e, o, p, w);
        outline(FocusMarkColor(o->palette));
        return;
    }
    if (e == PE_FrameFocusRect && qobject_cast<const QAbstractItemView *>(w)) {
        // Shown when the style shows it: after the focus moved by the keys.
        if (!(o->state & State_KeyboardFocusChange)) return;
        // On a chosen row the highlight's own text colour stands off it.
        outline((o->state & State_Selected) ? o->palette.color(QPalette::HighlightedText)
                                            : FocusMarkColor(o->palette));
        return;
    }
    QProxyStyle::drawPrimitive(e, o, p, w);
}

void FocusMarkStyle::drawControl(ControlElement e, const QStyleOption *o, QPainter *p,
                                 const QWidget *w) const {
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(o);
    if (e != CE_TabBarTab || !tab || !(o->state & State_HasFocus)) {
        QProxyStyle::drawControl(e, o, p, w);
        return;
    }
    // The desktop's style draws the tab's own faint frame itself, past the
    // reach of drawPrimitive: the tab is drawn without the focus, and framed
    // where that frame would be, after the focus moved by the keys.
    QStyleOptionTab plain(*tab);
    plain.state &= ~State_HasFocus;
    QProxyStyle::drawControl(e, &plain, p, w);
    if (!(o->state & State_KeyboardFocusChange)) return;
    const int inset = 1 + pixelMetric(PM_DefaultFrameWidth, o, w);
    const QRect r = o->rect;
    Outline(p,
            QRect(r.left() + 1 + inset, r.top() + inset, r.width() - 1 - 2 * inset,
                  r.height() - 2 * inset),
            FocusMarkColor(o->palette));
}

QColor FocusMarkColor(const QPalette &palette) {
    return palette.color(QPalette::Highlight).darker(125);
}

} // namespace zor
