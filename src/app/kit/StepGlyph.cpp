#include "app/kit/StepGlyph.h"

#include <cmath>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

StepGlyph::Look StepGlyph::look(Status status, double time, bool prominent, const KitContext& context) {
    const AppearanceSource& a = *context.appearance;
    Look result;
    Color softDisc = prominent ? Color::white(0.25) : Theme::Palette::canopySoft(a);
    Color accent = prominent ? Color::white() : Theme::Palette::canopy(a);
    switch (status) {
        case Status::done:
            result.disc = softDisc;
            result.mark = Symbol::checkmark;
            result.markColor = accent;
            result.markSize = 7.5;
            break;
        case Status::active: {
            result.disc = softDisc;
            double pulse = Theme::Motion::reduce(*context.options) ? 1 : 0.5 + 0.5 * std::cos(4 * time);
            result.dot = accent.opacity(pulse);
            break;
        }
        case Status::waiting:
            result.ring = Theme::Palette::hold(a);
            result.ringWidth = 2;
            result.ringInset = 2;
            break;
        case Status::todo:
            result.ring = Theme::Palette::ink3(a);
            result.ringWidth = 1;
            result.ringInset = 1.5;
            break;
        case Status::failed:
            result.disc = Theme::Palette::cutaway(a).opacity(0.14);
            result.mark = Symbol::xmark;
            result.markColor = Theme::Palette::cutaway(a);
            result.markSize = 7;
            break;
    }
    return result;
}

void StepGlyph::paint(QPainter& painter, const QRectF& frame, const Look& look) {
    QRectF box(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.disc) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::qcolor(*look.disc));
        painter.drawEllipse(box);
    }
    if (look.ring) {
        QPen pen(kit::qcolor(*look.ring), look.ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(look.ringInset, look.ringInset, -look.ringInset, -look.ringInset));
    }
    if (look.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::qcolor(*look.dot));
        painter.drawEllipse(QRectF(box.center().x() - 3, box.center().y() - 3, 6, 6));
    }
    if (look.mark)
        kit::drawSymbol(painter, *look.mark, box.center(), look.markSize, FontWeight::semibold,
                        kit::qcolor(look.markColor));
    painter.restore();
}

StepGlyph::StepGlyph(Status status, double time, KitContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_status(status), m_time(time) {
    setFixedSize(16, 16);
}

void StepGlyph::setStatus(Status status) {
    if (status == m_status) return;
    m_status = status;
    update();
}

void StepGlyph::setTime(double time) {
    m_time = time;
    update();
}

void StepGlyph::setProminent(bool prominent) {
    if (prominent == m_prominent) return;
    m_prominent = prominent;
    update();
}

void StepGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), look(m_status, m_time, m_prominent, m_context));
}

}  // namespace taluvar
