#include "app/popover/IconButton.h"

#include <QFocusEvent>
#include <QPainter>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

IconButton::IconButton(QSize frame, Face face, const QString& accessibleName, KitContext context,
                       QWidget* parent)
    : QAbstractButton(parent), m_context(context), m_frame(frame), m_face(std::move(face)) {
    setFixedSize(frame);
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.6 : isEnabled() ? 1 : 0.45);
    if (m_face) m_face(painter, QRectF(rect()));
    if (m_keyboardFocus && hasFocus()) {
        painter.setOpacity(1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kit::qcolor(Theme::Palette::canopy(*m_context.appearance).opacity(0.5)), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void IconButton::focusInEvent(QFocusEvent* event) {
    // Only keyboard focus earns a ring; a click does not.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void IconButton::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

}  // namespace taluvar
