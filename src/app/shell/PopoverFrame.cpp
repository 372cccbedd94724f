#include "app/shell/PopoverFrame.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

PopoverFrame::PopoverFrame(QWidget* popover, KitContext context, double hairline, QWidget* parent)
    : QWidget(parent), m_popover(popover), m_context(context), m_hairline(hairline) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_popover->setFixedWidth(width);
    m_scroll->setWidget(m_popover);
    layout->addWidget(m_scroll);
    setFixedWidth(width);
    m_popover->installEventFilter(this);
}

double PopoverFrame::measuredHeight() const {
    if (m_popover->hasHeightForWidth()) return m_popover->heightForWidth(width);
    return m_popover->sizeHint().height();
}

QSize PopoverFrame::sizeHint() const {
    return {width, static_cast<int>(measuredHeight())};
}

QRegion PopoverFrame::roundedMask(const QRect& rect) {
    return QRegion(kit::roundedRect(QRectF(rect), radius).toFillPolygon().toPolygon());
}

void PopoverFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(rect()).adjusted(m_hairline / 2, m_hairline / 2, -m_hairline / 2, -m_hairline / 2);
    QPainterPath shape = kit::roundedRect(r, radius);
    // No blur behind windows here: the regular material is the solid surface.
    p.fillPath(shape, kit::qcolor(Theme::Palette::surface(*m_context.appearance)));
    p.setPen(QPen(kit::qcolor(Theme::Palette::hairline(*m_context.appearance)), m_hairline));
    p.drawPath(shape);
}

bool PopoverFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_popover && event->type() == QEvent::LayoutRequest) {
        // Measure once the layout has settled, never inside its own update.
        if (!m_reportPending) {
            m_reportPending = true;
            QPointer<PopoverFrame> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) self->report();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PopoverFrame::report() {
    m_reportPending = false;
    double h = measuredHeight();
    if (h > 0 && onHeightChange) onHeightChange(h);
}

}  // namespace taluvar
