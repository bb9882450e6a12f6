#include "platform/forms/focusmark.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOption>

namespace zor {

FocusMarkStyle::FocusMarkStyle(const QString &base) : QProxyStyle(base) {}

void FocusMarkStyle::drawPrimitive(PrimitiveElement e, const QStyleOption *o, QPainter *p,
                                   const QWidget *w) const {
    const auto outline = [&](const QColor &colour) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(colour, 0));
        p->setBrush(Qt::NoBrush);
        p->drawRect(o->rect.adjusted(0, 0, -1, -1));
        p->restore();
    };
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

QColor FocusMarkColor(const QPalette &palette) {
    return palette.color(QPalette::Highlight).darker(125);
}

} // namespace zor
