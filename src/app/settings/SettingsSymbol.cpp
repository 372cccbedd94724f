#include "app/settings/SettingsSymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/kit/KitTheme.h"

namespace taluvar {

SettingsSymbol::SettingsSymbol(std::string_view name, double side, ColorToken color, KitContext context,
                               QWidget* parent)
    : QWidget(parent), m_name(name), m_side(side), m_color(std::move(color)), m_context(context) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsSymbol::setSymbol(std::string_view name, ColorToken color) {
    m_name = std::string(name);
    m_color = std::move(color);
    update();
}

QSize SettingsSymbol::sizeHint() const {
    int side = static_cast<int>(std::ceil(m_side));
    return {side, side};
}

void SettingsSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, m_name, QRectF(rect()), kit::qcolor(m_color, m_context));
}

void SettingsSymbol::draw(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
    painter.save();
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    auto at = [&](double x, double y) { return QPointF(c.x() + x * s, c.y() + y * s); };
    QPen line(color, std::max(1.2, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);

    if (name == "checkmark.circle.fill" || name == "exclamationmark.triangle.fill") {
        QPainterPath shape;
        if (name == "checkmark.circle.fill") {
            shape.addEllipse(c, s * 0.46, s * 0.46);
        } else {
            shape.moveTo(at(0, -0.44));
            shape.lineTo(at(0.48, 0.4));
            shape.lineTo(at(-0.48, 0.4));
            shape.closeSubpath();
        }
        painter.setPen(QPen(color, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
        painter.drawPath(shape);
        QPen mark(Qt::white, s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        if (name == "checkmark.circle.fill") {
            QPainterPath tick;
            tick.moveTo(at(-0.2, 0.0));
            tick.lineTo(at(-0.05, 0.15));
            tick.lineTo(at(0.22, -0.14));
            painter.drawPath(tick);
        } else {
            painter.drawLine(at(0, -0.14), at(0, 0.1));
            painter.drawPoint(at(0, 0.26));
        }
    } else if (name == "circle") {
        painter.setPen(QPen(color, std::max(1.0, s * 0.08)));
        painter.drawEllipse(c, s * 0.42, s * 0.42);
    } else if (name == "eye" || name == "eye.slash") {
        QPainterPath lid;
        lid.moveTo(at(-0.46, 0));
        lid.quadTo(at(0, -0.5), at(0.46, 0));
        lid.quadTo(at(0, 0.5), at(-0.46, 0));
        painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(lid);
        painter.setBrush(color);
        painter.drawEllipse(c, s * 0.12, s * 0.12);
        if (name == "eye.slash") painter.drawLine(at(-0.4, -0.38), at(0.4, 0.38));
    } else if (name == "gearshape.fill") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        QPainterPath gear;
        for (int i = 0; i < 8; ++i) {
            QPainterPath tooth;
            tooth.addRoundedRect(QRectF(-s * 0.09, -s * 0.46, s * 0.18, s * 0.3), s * 0.03, s * 0.03);
            QTransform t;
            t.translate(c.x(), c.y());
            t.rotate(45.0 * i);
            gear.addPath(t.map(tooth));
        }
        gear.addEllipse(c, s * 0.32, s * 0.32);
        gear.setFillRule(Qt::WindingFill);
        QPainterPath hole;
        hole.addEllipse(c, s * 0.12, s * 0.12);
        painter.drawPath(gear.simplified().subtracted(hole));
    } else if (name == "mic.fill") {
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(at(-0.14, -0.46), at(0.14, 0.1)), s * 0.14, s * 0.14);
        painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(at(-0.28, -0.3), at(0.28, 0.24)), 180 * 16, 180 * 16);
        painter.drawLine(at(0, 0.24), at(0, 0.42));
    } else if (name == "cpu") {
        painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawRoundedRect(QRectF(at(-0.3, -0.3), at(0.3, 0.3)), s * 0.06, s * 0.06);
        painter.setBrush(color);
        painter.drawRect(QRectF(at(-0.12, -0.12), at(0.12, 0.12)));
        for (double p : {-0.15, 0.15}) {
            painter.drawLine(at(p, -0.3), at(p, -0.44));
            painter.drawLine(at(p, 0.3), at(p, 0.44));
            painter.drawLine(at(-0.3, p), at(-0.44, p));
            painter.drawLine(at(0.3, p), at(0.44, p));
        }
    } else if (name == "shield.fill") {
        QPainterPath shield;
        shield.moveTo(at(0, -0.46));
        shield.lineTo(at(0.38, -0.32));
        shield.quadTo(at(0.38, 0.28), at(0, 0.46));
        shield.quadTo(at(-0.38, 0.28), at(-0.38, -0.32));
        shield.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(shield);
    } else if (name == "command") {
        painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double r = 0.13;
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                painter.drawEllipse(at(sx * (0.16 + r), sy * (0.16 + r)), s * r, s * r);
            }
        }
        painter.drawRect(QRectF(at(-0.16, -0.16), at(0.16, 0.16)));
    } else if (name == "lock.fill") {
        painter.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(at(-0.2, -0.44), at(0.2, 0.0)), 0, 180 * 16);
        painter.drawLine(at(-0.2, -0.24), at(-0.2, -0.04));
        painter.drawLine(at(0.2, -0.24), at(0.2, -0.04));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(at(-0.32, -0.06), at(0.32, 0.44)), s * 0.07, s * 0.07);
    } else if (name == "info") {
        painter.setPen(QPen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoint(at(0, -0.3));
        painter.drawLine(at(0, -0.08), at(0, 0.36));
        painter.drawLine(at(-0.1, -0.08), at(0, -0.08));
        painter.drawLine(at(-0.12, 0.36), at(0.12, 0.36));
    }
    painter.restore();
}

}  // namespace taluvar
