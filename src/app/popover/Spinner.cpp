#include "app/popover/Spinner.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {
constexpr int spokes = 8;
}

Spinner::Spinner(ColorToken color, KitContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_color(std::move(color)) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setInterval(100);
    QObject::connect(&m_turn, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % spokes;
        update();
    });
}

void Spinner::showEvent(QShowEvent*) {
    if (!Theme::Motion::reduce(*m_context.options)) m_turn.start();
}

void Spinner::hideEvent(QHideEvent*) {
    m_turn.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = kit::qcolor(m_color, m_context);
    const QPointF c = QRectF(rect()).center();
    for (int i = 0; i < spokes; ++i) {
        // The leading spoke is darkest; the others fade behind it.
        int age = (m_phase - i + spokes) % spokes;
        QColor spoke = color;
        spoke.setAlphaF(static_cast<float>(color.alphaF() * (1.0 - age * 0.1)));
        double angle = i * 2 * std::numbers::pi / spokes - std::numbers::pi / 2;
        QPointF dir(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(spoke, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + dir * (side * 0.22), c + dir * (side * 0.45));
    }
}

}  // namespace taluvar
