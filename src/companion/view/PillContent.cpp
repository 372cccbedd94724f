#include "companion/view/PillContent.h"

#include <QPainter>
#include <algorithm>

#include "companion/model/Theme.h"
#include "companion/view/AnimationCurve.h"
#include "companion/view/LabelPill.h"

namespace taluvar {

PillContent::Look PillContent::choose(const BuddyModel& model, double time) {
    Look look;
    if (const auto& confirm = model.confirm()) {
        look.kind = Kind::confirm;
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
            return ConfirmPill::layout(look.text, ConfirmPill::shownSeconds(look.remaining)).size;
        case Kind::none:
            break;
    }
    return {};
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
        QSizeF s = size(layer.look);
        QPointF topLeft = centre - QPointF(s.width() / 2, s.height() / 2);
        painter.save();
        painter.setOpacity(painter.opacity() * opacity);
        SurfaceShadows* shadows = layer.look == m_current ? &m_shadows : &m_leavingShadows;
        if (layer.look.kind == Kind::label) {
            LabelPill::paint(painter, topLeft, layer.look.state, layer.look.text, time, context, shadows);
        } else if (layer.look.kind == Kind::confirm) {
            ConfirmPill::paint(painter, topLeft, layer.look.text, layer.look.remaining, layer.look.total,
                               layer.look.hovering,
                               layer.look == m_current ? pressed : ConfirmPill::Part::none, context, shadows);
        }
        painter.restore();
    }
}

}  // namespace taluvar
