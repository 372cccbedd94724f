#include "companion/view/OverlayRootView.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "companion/model/Theme.h"
#include "companion/view/BubbleShape.h"
#include "companion/view/FloatingSurface.h"
#include "companion/view/InkView.h"
#include "companion/view/LabelPill.h"
#include "companion/view/PathPixels.h"
#include "companion/view/QtTheme.h"
#include "companion/view/SpeechBubble.h"
#include "companion/view/SurfaceCache.h"

namespace taluvar {

namespace {

constexpr double rippleSeconds = 0.6;
constexpr double rippleDiameter = 26;
constexpr double rippleWidth = 2;
// Breathing moves the figure by hundredths of a pixel from frame to frame; in
// steps of an eighth it still looks continuous and repaints a tenth as often.
// A figure that has come to rest still creeps by ever smaller fractions of a
// pixel; drawn on a sixteenth of a point it stops repainting.
constexpr double tipSteps = 16;
constexpr double figureBandRows = 90;

BuddyModel::Pose snapped(BuddyModel::Pose pose) {
    pose.tip.x = std::round(pose.tip.x * tipSteps) / tipSteps;
    pose.tip.y = std::round(pose.tip.y * tipSteps) / tipSteps;
    return pose;
}

QRectF grown(const QRectF& r, double by) {
    return r.adjusted(-by, -by, by, by);
}

// One trail dot, drawn once per size, opacity and colour and then only
// copied: a dozen antialiased circles a frame cost more than the figure.
const QImage& trailSprite(double size, double alpha, const QColor& color) {
    struct Key {
        int size;
        int alpha;
        QRgb color;
        bool operator<(const Key& o) const {
            return std::tie(size, alpha, color) < std::tie(o.size, o.alpha, o.color);
        }
    };
    thread_local std::map<Key, QImage> sprites;
    Key key{static_cast<int>(std::lround(size * 8)),
            static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 100)), color.rgba()};
    auto it = sprites.find(key);
    if (it != sprites.end()) return it->second;
    if (sprites.size() > 64) sprites.clear();
    int side = static_cast<int>(std::ceil(size)) + 2;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = color;
        c.setAlphaF(static_cast<float>(key.alpha / 100.0));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(side / 2.0, side / 2.0), size / 2, size / 2);
    }
    return sprites.emplace(key, std::move(sprite)).first->second;
}

QRegion regionOf(const QRectF& r) {
    if (r.isEmpty()) return {};
    return QRegion(r.toAlignedRect());
}

// A region's pixels on a grid of `step`: few distinct edges however many marks,
// so that masking them out of a frame stays cheap, and antialiased edges are in.
std::vector<QRectF> onGrid(const QRegion& region, int step) {
    QRegion coarse;
    auto down = [step](int v) { return static_cast<int>(std::floor(static_cast<double>(v) / step)) * step; };
    for (const QRect& r : region) {
        int x0 = down(r.left() - 1), y0 = down(r.top() - 1);
        int x1 = down(r.right() + 1 + step), y1 = down(r.bottom() + 1 + step);
        coarse += QRect(x0, y0, x1 - x0, y1 - y0);
    }
    std::vector<QRectF> rects;
    for (const QRect& r : coarse) rects.emplace_back(r);
    return rects;
}

constexpr int maskGrid = 4;

}  // namespace

OverlayRootView::OverlayRootView(const BuddyModel& model, QPointF origin, QSizeF size)
    : m_model(model), m_origin(origin), m_size(size), m_transition(model.state()) {}

bool OverlayRootView::isNear(QPointF tip, QSizeF size) {
    return tip.x() >= -nearMargin && tip.x() < size.width() + nearMargin && tip.y() >= -nearMargin &&
           tip.y() < size.height() + nearMargin;
}

QTransform OverlayRootView::figureTransform(const BuddyModel::Pose& pose, QPointF origin) {
    QPointF tip = qt::point(pose.tip) - origin;
    QTransform t;
    t.translate(tip.x() - Theme::Buddy::tip.x + pose.shake + 16, tip.y() - Theme::Buddy::tip.y + 16);
    t.rotate(pose.tilt);
    t.scale(pose.scale, pose.scale);
    t.translate(-16, -16);
    return t;
}

QPointF OverlayRootView::figureCentre(const BuddyModel::Pose& pose, QPointF origin) {
    return qt::point(pose.tip) - origin +
           QPointF(Theme::Buddy::tipToCenter.width, Theme::Buddy::tipToCenter.height);
}

OverlayRootView::BubblePlacement OverlayRootView::bubblePlacement(QPointF c, double panelWidth) {
    if (c.x() + 24 + 240 > panelWidth) return {false, QPointF(c.x() - 16 - bubbleFrameWidth / 2, c.y())};
    return {true, QPointF(c.x() + 16 + bubbleFrameWidth / 2, c.y())};
}

QRectF OverlayRootView::bubbleRect(const BubblePlacement& placement, QSizeF s) {
    QPointF c = placement.frameCentre;
    double x = placement.tailOnLeft ? c.x() - bubbleFrameWidth / 2 : c.x() + bubbleFrameWidth / 2 - s.width();
    return {x, c.y() - s.height() / 2, s.width(), s.height()};
}

QPointF OverlayRootView::pillCentre(QPointF c) {
    return c + QPointF(0, Theme::Buddy::pillGap + 15);
}

OverlayRootView::RippleLook OverlayRootView::ripple(QPointF centre, double p) {
    return {centre, 1.2 * p + 0.4, std::max((1 - p) * 0.7, 0.0)};
}

OverlayRootView::Scene OverlayRootView::compute(const ViewContext& context) {
    const BuddyModel::Pose pose = snapped(m_model.pose());
    const AccessibilityOptions& options = *context.options;
    bool reduceMotion = Theme::Motion::reduce(options);
    Scene s;
    s.time = pose.time;
    s.global.composited = context.composited;
    s.global.reduceMotion = reduceMotion;
    s.global.increaseContrast = Theme::Accessibility::increaseContrast(options);
    s.global.solidSurfaces = FloatingSurface::isSolid(options);
    s.global.accent = qt::color(Theme::Palette::canopy(*context.appearance)).rgba();
    s.global.dark = context.appearance->appearance() == Appearance::dark;

    for (const BuddyModel::Ink& ink : m_model.ink()) {
        // A mark does not change while it is on screen: its pixels are worked out once.
        auto same = std::find_if(m_scene.ink.begin(), m_scene.ink.end(),
                                 [&ink](const InkItem& item) { return item.ink == ink; });
        s.ink.push_back(same != m_scene.ink.end() ? *same : inkItem(ink));
    }

    // Trail and ripple are translucent by nature: only a compositor shows them.
    if (!pose.trail.empty() && !reduceMotion && context.composited) {
        s.trail = pose.trail;
        for (const auto& dot : s.trail) {
            QPointF c = qt::point(dot.point) - m_origin;
            QRectF r = grown(QRectF(c, QSizeF()), dot.size / 2 + 1);
            s.trailBounds = s.trailBounds.united(r);
            s.trailRegion += regionOf(r);
        }
    }
    if (const auto& r = m_model.ripple(); r && context.composited) {
        s.ripple = ripple(qt::point(r->point) - m_origin, (pose.time - r->time) / rippleSeconds);
        double radius = (rippleDiameter / 2 + rippleWidth) * std::max(s.ripple->scale, 0.0) + 1;
        s.rippleBounds = grown(QRectF(s.ripple->centre, QSizeF()), radius);
    }

    m_transition.update(m_model.state(), pose.time);
    QPointF tip = qt::point(pose.tip) - m_origin;
    bool figureHere = m_model.visible() && isNear(tip, m_size);
    PillContent::Look look =
        figureHere ? PillContent::choose(m_model, pose.time, m_size.width()) : PillContent::Look{};
    m_pill.update(look, m_model.state(), pose.time, options);
    m_animating = m_transition.running(pose.time);
    if (!figureHere) return s;

    FigureItem figure;
    figure.blend = m_transition.blend(pose.time);
    auto involves = [&figure](BuddyState state) {
        return figure.blend.from == state || figure.blend.to == state;
    };
    figure.input.state = m_model.state();
    figure.input.breath = std::round(pose.breath * breathSteps) / breathSteps;
    // Only what changes the picture takes part, so a still figure is not repainted.
    figure.input.micLevel = involves(BuddyState::listening) ? m_model.micLevel() : 0;
    figure.input.time = involves(BuddyState::thinking) ? pose.time : 0;
    if (auto burst = m_model.burstStart(); burst && pose.time - *burst < 0.6)
        figure.input.burst = pose.time - *burst;
    figure.transform = figureTransform(pose, m_origin);
    QTransform full = BuddyFigure::breathing(figure.input.breath) * figure.transform;
    QRectF covered = m_figure.prepare(figure.input, figure.blend, context, pose.scale);
    figure.bounds = grown(full.mapRect(covered), 1);
    figure.rings = BuddyFigure::solidRings(figure.input, figure.blend, context);
    s.figure = figure;

    QPointF centre = figureCentre(pose, m_origin);
    if (const auto& bubble = m_model.bubble()) {
        BubbleItem item;
        item.bubble = *bubble;
        item.placement = bubblePlacement(centre, m_size.width());
        SpeechBubble::Layout layout = SpeechBubble::layout(*bubble, pose.time, item.placement.tailOnLeft);
        item.rect = bubbleRect(item.placement, layout.size);
        // On whole points, so that its cached surface is copied without resampling.
        item.rect.moveTopLeft(QPointF(std::round(item.rect.x()), std::round(item.rect.y())));
        item.shown = bubble->visible(pose.time);
        item.opacity = bubble->opacity(pose.time);
        if (!context.composited) item.opacity = item.opacity > 0 ? 1 : 0;
        item.caret =
            bubble->style == BuddyModel::Bubble::Style::transcript && SpeechBubble::caretVisible(pose.time);
        item.bounds = item.rect.adjusted(0, -4, 0, 0).marginsAdded(SurfaceCache::shadowReach);
        s.bubble = item;
    }

    PillItem pill;
    pill.layers = m_pill.layers(pose.time, options);
    m_animating = m_animating || pill.layers.size() > 1 ||
                  std::any_of(pill.layers.begin(), pill.layers.end(),
                              [](const PillContent::Layer& layer) { return layer.opacity < 1; });
    pill.centre = pillCentre(centre);
    if (look.kind == PillContent::Kind::label) {
        if (look.state == BuddyState::listening) pill.phase = LabelPill::dotOpacity(look.state, pose.time);
        if (look.state == BuddyState::thinking && !reduceMotion) pill.phase = LabelPill::sweep(pose.time);
    }
    for (const auto& layer : pill.layers) {
        QRectF r(PillContent::topLeft(layer.look, pill.centre), PillContent::size(layer.look));
        pill.bounds = pill.bounds.united(r.marginsAdded(SurfaceCache::shadowReach));
        if (layer.look == look && look.kind != PillContent::Kind::none) pill.rect = r;
    }
    if (!pill.layers.empty()) s.pill = pill;
    return s;
}

OverlayRootView::InkItem OverlayRootView::inkItem(const BuddyModel::Ink& ink) const {
    InkItem item{ink, InkView::bounds(ink, m_origin), PathPixels::of(InkView::covered(ink, m_origin)), {}};
    // Only the stroke is masked, so what the brain marked stays in sight; a caption is masked whole.
    if (InkView::kind(ink.shape) == InkView::Kind::text)
        item.covering = {item.bounds};
    else
        item.covering = onGrid(item.solid, maskGrid);
    return item;
}

QRegion OverlayRootView::all(const Scene& s) {
    QRegion r;
    for (const auto& ink : s.ink) r += regionOf(ink.bounds);
    r += s.trailRegion;
    r += regionOf(s.rippleBounds);
    if (s.figure) r += regionOf(s.figure->bounds);
    if (s.bubble) r += regionOf(s.bubble->bounds);
    if (s.pill) r += regionOf(s.pill->bounds);
    return r;
}

QRegion OverlayRootView::difference(const Scene& a, const Scene& b) {
    if (!(a.global == b.global)) return all(a) + all(b);
    QRegion r;
    std::map<std::string, const InkItem*> before, after;
    for (const auto& ink : a.ink) before[ink.ink.id] = &ink;
    for (const auto& ink : b.ink) after[ink.ink.id] = &ink;
    for (const auto& [id, item] : before) {
        auto it = after.find(id);
        if (it == after.end() || !(it->second->ink == item->ink)) r += regionOf(item->bounds);
    }
    for (const auto& [id, item] : after) {
        auto it = before.find(id);
        if (it == before.end() || !(it->second->ink == item->ink)) r += regionOf(item->bounds);
    }
    if (a.trail != b.trail) r += a.trailRegion + b.trailRegion;
    if (a.ripple != b.ripple) r += regionOf(a.rippleBounds) + regionOf(b.rippleBounds);
    if (a.figure != b.figure) {
        if (a.figure) r += regionOf(a.figure->bounds);
        if (b.figure) r += regionOf(b.figure->bounds);
    }
    if (a.bubble != b.bubble) {
        if (a.bubble) r += regionOf(a.bubble->bounds);
        if (b.bubble) r += regionOf(b.bubble->bounds);
    }
    if (a.pill != b.pill) {
        if (a.pill) r += regionOf(a.pill->bounds);
        if (b.pill) r += regionOf(b.pill->bounds);
    }
    return r;
}

QRegion OverlayRootView::update(const ViewContext& context) {
    Scene next = compute(context);
    QRegion dirty = m_first ? all(next) : difference(m_scene, next);
    m_first = false;
    m_changed = !dirty.isEmpty();
    m_scene = std::move(next);
    return dirty;
}

QRegion OverlayRootView::everything() const {
    return all(m_scene);
}

std::optional<QRectF> OverlayRootView::pillFrame() const {
    if (!m_scene.pill) return std::nullopt;
    return m_scene.pill->rect;
}

std::vector<QRectF> OverlayRootView::drawnAreas() const {
    std::vector<QRectF> areas;
    for (const auto& ink : m_scene.ink) areas.insert(areas.end(), ink.covering.begin(), ink.covering.end());
    for (const QRect& r : m_scene.trailRegion) areas.emplace_back(r);
    if (!m_scene.rippleBounds.isEmpty()) areas.push_back(m_scene.rippleBounds);
    if (m_scene.figure) areas.push_back(m_scene.figure->bounds);
    if (m_scene.bubble) areas.push_back(m_scene.bubble->bounds);
    if (m_scene.pill) areas.push_back(m_scene.pill->bounds);
    return areas;
}

QRegion OverlayRootView::solidRegion() const {
    QRegion region;
    for (const auto& ink : m_scene.ink) region += ink.solid;
    std::vector<QPainterPath> paths;
    if (m_scene.figure) {
        QTransform full = BuddyFigure::breathing(m_scene.figure->input.breath) * m_scene.figure->transform;
        paths.push_back(full.map(BuddyFigure::solidOutline()));
        if (!m_scene.figure->rings.listening.isEmpty())
            paths.push_back(full.map(m_scene.figure->rings.listening));
        if (!m_scene.figure->rings.burst.isEmpty()) paths.push_back(full.map(m_scene.figure->rings.burst));
    }
    if (m_scene.bubble && m_scene.bubble->opacity > 0)
        paths.push_back(BubbleShape{m_scene.bubble->placement.tailOnLeft}.outline(m_scene.bubble->rect));
    if (m_scene.pill) {
        for (const auto& layer : m_scene.pill->layers) {
            if (layer.opacity < 0.5) continue;
            QSizeF size = PillContent::size(layer.look);
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(PillContent::topLeft(layer.look, m_scene.pill->centre), size),
                                   size.height() / 2, size.height() / 2);
            paths.push_back(capsule);
        }
    }
    // In one mask: the figure, its bubble and pill lie close together.
    if (!paths.empty()) region += PathPixels::of(paths);
    return region;
}

void OverlayRootView::paint(QPainter& painter, const QRectF& area, const ViewContext& context,
                            ConfirmPill::Part pressed) {
    const Scene& s = m_scene;
    const AppearanceSource& a = *context.appearance;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& ink : s.ink) {
        if (!ink.bounds.intersects(area)) continue;
        // Drawn opaque without a compositor: its own colour under the antialiased edge.
        if (!context.composited) {
            QColor c = qt::color(ink.ink.color);
            c.setAlpha(255);
            for (const QRect& r : ink.solid) painter.fillRect(r, c);
        }
        InkView::paint(painter, ink.ink, m_origin);
    }
    if (!s.trail.empty() && s.trailBounds.intersects(area)) {
        QColor canopy = qt::color(Theme::Palette::canopy(a));
        for (const auto& dot : s.trail) {
            const QImage& sprite = trailSprite(dot.size, dot.alpha, canopy);
            QPointF c = qt::point(dot.point) - m_origin;
            QPointF half(sprite.width() / 2.0, sprite.height() / 2.0);
            painter.drawImage(QPointF(std::round(c.x() - half.x()), std::round(c.y() - half.y())), sprite);
        }
    }
    if (s.ripple && s.rippleBounds.intersects(area) && s.ripple->opacity > 0) {
        painter.save();
        painter.setOpacity(s.ripple->opacity);
        painter.translate(s.ripple->centre);
        painter.scale(s.ripple->scale, s.ripple->scale);
        painter.setPen(QPen(qt::color(Theme::Palette::canopy(a)), rippleWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(0, 0), rippleDiameter / 2, rippleDiameter / 2);
        painter.restore();
    }
    if (s.figure && s.figure->bounds.intersects(area)) {
        BuddyFigure::Input input = s.figure->input;
        input.time = s.time;
        // A turned or swollen figure is drawn through Qt's span fillers, which
        // hand anything over about a hundred rows to their thread pool; in bands
        // of fewer rows it stays on this thread, and costs less.
        QRectF bounds = s.figure->bounds.intersected(area);
        for (double y = bounds.top(); y < bounds.bottom(); y += figureBandRows) {
            painter.save();
            painter.setClipRect(QRectF(bounds.left(), y, bounds.width(), figureBandRows), Qt::IntersectClip);
            painter.setTransform(s.figure->transform, true);
            m_figure.paint(painter, input, s.figure->blend, context);
            painter.restore();
        }
    }
    if (s.bubble && s.bubble->bounds.intersects(area)) {
        SpeechBubble::paint(painter, s.bubble->rect.topLeft(), s.bubble->bubble, s.time,
                            s.bubble->placement.tailOnLeft, context, &m_bubbleShadows);
    }
    if (s.pill && s.pill->bounds.intersects(area))
        m_pill.paint(painter, s.pill->centre, s.time, pressed, context);
    painter.restore();
}

}  // namespace taluvar
