#include "companion/view/PillContent.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "companion/model/Theme.h"
#include "companion/view/AnimationCurve.h"
#include "companion/view/LabelPill.h"
#include "companion/view/QtTheme.h"

namespace taluvar {

PillContent::Look PillContent::choose(const BuddyModel& model, double time, double screenWidth) {
    Look look;
    if (const auto& confirm = model.confirm()) {
        look.kind = Kind::confirm;
        look.screenWidth = screenWidth;
        look.state = model.state();
        look.text = QString::fromStdString(confirm->summary);
        look.remaining = confirm->remaining(time);
        look.total = confirm->total;
        look.hovering = confirm->hoverStart.has_value();
    } else if (model.state() != BuddyState::idle && !model.labelText().empty()) {
        look.kind = Kind::label;
        look.state = model.state();
        look.text = QString::fromStdString(model.labelText());
    }
    return look;
}

QSizeF PillContent::size(const Look& look) {
    switch (look.kind) {
        case Kind::label:
            return LabelPill::layout(look.text).size;
        case Kind::confirm:
            return ConfirmPill::layout(look.text, ConfirmPill::shownSeconds(look.remaining), look.screenWidth)
                .size;
        case Kind::none:
            break;
    }
    return {};
}

QPointF PillContent::topLeft(const Look& look, QPointF centre) {
    QSizeF s = size(look);
    double x = std::round(centre.x() - s.width() / 2);
    if (look.kind == Kind::confirm) x = std::clamp(x, 0.0, std::max(look.screenWidth - s.width(), 0.0));
    return {x, std::round(centre.y() - s.height() / 2)};
}

void PillContent::update(const Look& look, BuddyState state, double time,
                         const AccessibilityOptions& options) {
    if (m_state && *m_state != state) {
        // The pill that was showing fades out unless it fades out already.
        if (m_current.kind != Kind::none) m_leaving = m_current;
        m_changed = time;
    }
    m_state = state;
    m_current = look;
    Animation animation = Theme::Motion::snappy(options);
    if (m_leaving && AnimationCurve::finished(animation, time - m_changed)) m_leaving.reset();
}

std::vector<PillContent::Layer> PillContent::layers(double time, const AccessibilityOptions& options) const {
    Animation animation = Theme::Motion::snappy(options);
    double elapsed = time - m_changed;
    double p = AnimationCurve::finished(animation, elapsed)
                   ? 1
                   : std::clamp(AnimationCurve::progress(animation, elapsed), 0.0, 1.0);
    std::vector<Layer> out;
    if (m_leaving && p < 1) out.push_back({*m_leaving, 1 - p});
    if (m_current.kind != Kind::none) out.push_back({m_current, p});
    return out;
}

void PillContent::paint(QPainter& painter, QPointF centre, double time, ConfirmPill::Part pressed,
                        const ViewContext& context) {
    for (const Layer& layer : layers(time, *context.options)) {
        double opacity = layer.opacity;
        // Without a compositor a half-faded pill would only darken.
        if (!context.composited) {
            if (layer.opacity < 0.5) continue;
            opacity = 1;
        }
        if (opacity <= 0) continue;
        QPointF at = topLeft(layer.look, centre);
        painter.save();
        painter.setOpacity(painter.opacity() * opacity);
        bool current = layer.look == m_current;
        paintLayer(painter, layer.look, at, time, current ? pressed : ConfirmPill::Part::none, context,
                   current ? m_picture : m_leavingPicture, current ? m_shadows : m_leavingShadows);
        painter.restore();
    }
}

void PillContent::paintLayer(QPainter& painter, const Look& look, QPointF at, double time,
                             ConfirmPill::Part pressed, const ViewContext& context, Picture& picture,
                             SurfaceCache& surface) {
    Picture wanted;
    wanted.look = look;
    // Only what moves in the pill from frame to frame takes part.
    bool reduce = Theme::Motion::reduce(*context.options);
    if (look.kind == Kind::label && look.state == BuddyState::listening)
        wanted.phase = LabelPill::dotOpacity(look.state, time);
    if (look.kind == Kind::label && look.state == BuddyState::thinking && !reduce)
        wanted.phase = LabelPill::sweep(time);
    wanted.pressed = pressed;
    wanted.surface = FloatingSurface::look(Material::ultraThin, context);
    wanted.accent = qt::color(Theme::Palette::canopy(*context.appearance)).rgba();
    wanted.dark = context.appearance->appearance() == Appearance::dark;
    wanted.reduceMotion = reduce;
    wanted.composited = context.composited;
    wanted.scale = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    QMarginsF room = SurfaceCache::shadowReach;
    if (picture.image.isNull() || !picture.same(wanted)) {
        QSizeF s = size(look);
        QImage image(static_cast<int>(std::ceil((s.width() + room.left() + room.right()) * wanted.scale)),
                     static_cast<int>(std::ceil((s.height() + room.top() + room.bottom()) * wanted.scale)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.scale(wanted.scale, wanted.scale);
            QPointF inside(room.left(), room.top());
            if (look.kind == Kind::label) {
                LabelPill::paint(p, inside, look.state, look.text, time, context, &surface);
            } else if (look.kind == Kind::confirm) {
                ConfirmPill::paint(p, inside, look.text, look.remaining, look.total, look.hovering, pressed,
                                   context, &surface, look.screenWidth);
            }
        }
        image.setDevicePixelRatio(wanted.scale);
        wanted.image = std::move(image);
        picture = std::move(wanted);
    }
    painter.drawImage(at - QPointF(room.left(), room.top()), picture.image);
}

}  // namespace taluvar
