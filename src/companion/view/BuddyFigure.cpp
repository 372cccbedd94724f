#include "companion/view/BuddyFigure.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "companion/model/Theme.h"
#include "companion/view/BuddyShape.h"
#include "companion/view/QtTheme.h"
#include "companion/view/SoftShadow.h"

namespace taluvar {

namespace {

constexpr QPointF bodyCentre{16, 16};
constexpr double ringDiameter = 22;
constexpr double shimmerPeriod = 1.1;
constexpr double burstSeconds = 0.6;
// Room around the grid for the widest ring and the glow below it.
constexpr double margin = 26;
constexpr double gridSize = 28;

enum class Glyph { none, pause, exclamation, check };

Glyph glyphOf(BuddyState state) {
    switch (state) {
        case BuddyState::waiting:
        case BuddyState::paused:
            return Glyph::pause;
        case BuddyState::error:
            return Glyph::exclamation;
        case BuddyState::done:
            return Glyph::check;
        default:
            return Glyph::none;
    }
}

QColor opaque(QColor c) {
    c.setAlpha(255);
    return c;
}

void strokeRing(QPainter& p, const QColor& color, double width, double scale, double opacity) {
    if (opacity <= 0) return;
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.translate(bodyCentre);
    p.scale(scale, scale);
    QPen pen(color, width);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    double r = ringDiameter / 2;
    p.drawEllipse(QRectF(-r, -r, 2 * r, 2 * r));
    p.restore();
}

void drawGlyph(QPainter& p, Glyph glyph, double amount) {
    if (glyph == Glyph::none || amount <= 0) return;
    p.save();
    p.setOpacity(p.opacity() * amount);
    // Glyphs come and go by scaling about the body centre while fading.
    p.translate(bodyCentre);
    double s = std::max(amount, 0.00001);
    p.scale(s, s);
    p.translate(-bodyCentre);
    switch (glyph) {
        case Glyph::pause: {
            QPainterPath bars;
            bars.addRoundedRect(QRectF(16 - 3.3, 16 - 3.5, 2.2, 7), 0.8, 0.8);
            bars.addRoundedRect(QRectF(16 + 1.1, 16 - 3.5, 2.2, 7), 0.8, 0.8);
            p.fillPath(bars, Qt::white);
            break;
        }
        case Glyph::exclamation: {
            QFont font = QGuiApplication::font();
            font.setPointSizeF(10 * 72.0 / 96.0);
            font.setWeight(QFont::Black);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(6, 6, 20, 20), Qt::AlignCenter, QStringLiteral("!"));
            break;
        }
        case Glyph::check: {
            QPainterPath mark;
            mark.moveTo(12.6, 16.3);
            mark.lineTo(15.0, 18.7);
            mark.lineTo(19.4, 13.5);
            QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.strokePath(mark, pen);
            break;
        }
        case Glyph::none:
            break;
    }
    p.restore();
}

void drawShimmer(QPainter& p, const QPainterPath& outline, double time, double amount,
                 const AppearanceSource& appearance) {
    if (amount <= 0) return;
    p.save();
    p.setOpacity(p.opacity() * amount);
    p.setClipRect(QRectF(0, 0, gridSize, gridSize));
    p.setClipPath(outline, Qt::IntersectClip);
    p.translate(gridSize / 2 + BuddyFigure::shimmerOffset(time), gridSize / 2);
    p.rotate(25);
    QRectF band(-7, -24, 14, 48);
    QColor sky = qt::color(Theme::Palette::sky(appearance).opacity(0.5));
    QColor clearSky = sky;
    clearSky.setAlphaF(0);
    QLinearGradient g(band.left(), 0, band.right(), 0);
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(1.0 / 3, QColor::fromRgbF(1, 1, 1, 0.8f));
    g.setColorAt(2.0 / 3, sky);
    g.setColorAt(1, clearSky);
    p.fillRect(band, g);
    p.restore();
}

}  // namespace

BuddyFigure::Layers BuddyFigure::layers(BuddyState state, const ViewContext& context) {
    const AppearanceSource& a = *context.appearance;
    Layers l;
    bool accent = state == BuddyState::idle || state == BuddyState::listening ||
                  state == BuddyState::thinking || state == BuddyState::working || state == BuddyState::done;
    l.accentBody = accent ? 1 : 0;
    l.stateBody = accent ? 0 : 1;
    l.listening = state == BuddyState::listening ? 1 : 0;
    l.shimmer = state == BuddyState::thinking ? 1 : 0;
    switch (state) {
        case BuddyState::waiting:
        case BuddyState::paused:
            l.glowColor = qt::color(Theme::Palette::hold(a).opacity(0.45));
            l.glowRadius = 7;
            l.glowY = 4;
            break;
        case BuddyState::working:
            l.glowColor = qt::color(Theme::Palette::canopy(a).opacity(0.55));
            l.glowRadius = 10;
            l.glowY = 6;
            break;
        case BuddyState::error:
            l.glowColor = qt::color(Theme::Palette::cutaway(a).opacity(0.4));
            l.glowRadius = 6;
            l.glowY = 4;
            break;
        default:
            l.glowColor = qt::color(Theme::Palette::canopy(a).opacity(0.4));
            l.glowRadius = 6;
            l.glowY = 4;
            break;
    }
    return l;
}

BuddyFigure::Ring BuddyFigure::innerRing(double micLevel, bool reduceMotion) {
    if (reduceMotion) return {1.3, 0.2 + 0.5 * micLevel};
    return {1 + 0.9 * micLevel, 0.55};
}

std::optional<BuddyFigure::Ring> BuddyFigure::outerRing(double micLevel, bool reduceMotion) {
    if (reduceMotion) return std::nullopt;
    return Ring{1.3 * (1 + micLevel), 0.22};
}

std::optional<BuddyFigure::Ring> BuddyFigure::burstRing(std::optional<double> burst) {
    if (!burst || !(*burst < burstSeconds)) return std::nullopt;
    double p = std::max(*burst, 0.0) / burstSeconds;
    return Ring{0.6 + 1.6 * p, 0.5 * (1 - p)};
}

double BuddyFigure::shimmerOffset(double time) {
    return 48 * std::fmod(time, shimmerPeriod) / shimmerPeriod - 24;
}

QTransform BuddyFigure::breathing(double breath) {
    QTransform t;
    t.translate(0, -1.5 * breath);
    t.translate(bodyCentre.x(), bodyCentre.y());
    t.scale(1 + 0.035 * breath, 1 + 0.035 * breath);
    t.translate(-bodyCentre.x(), -bodyCentre.y());
    return t;
}

QRectF BuddyFigure::imageRect() {
    return {-margin, -margin, gridSize + 2 * margin + 6, gridSize + 2 * margin + 6};
}

QPainterPath BuddyFigure::solidOutline() {
    // A union of curves is costly and never changes: made once.
    static const QPainterPath solid = [] {
        QPainterPath outline = BuddyShape::path(QRectF(0, 0, gridSize, gridSize));
        QPainterPathStroker stroker;
        stroker.setWidth(2.6);
        stroker.setJoinStyle(Qt::MiterJoin);
        return outline.united(stroker.createStroke(outline)).simplified();
    }();
    return solid;
}

BuddyFigure::SolidRings BuddyFigure::ringsOf(double listening, double micLevel, bool reduceMotion,
                                             std::optional<double> burst) {
    auto stroke = [](double width, double scale) {
        QPainterPath circle;
        double r = ringDiameter / 2 * scale;
        circle.addEllipse(bodyCentre, r, r);
        QPainterPathStroker stroker;
        stroker.setWidth(width * scale);
        return stroker.createStroke(circle);
    };
    SolidRings rings;
    // Half faded in or more, as a fading pill: solid strokes have no in-between.
    if (listening >= 0.5) {
        Ring inner = innerRing(micLevel, reduceMotion);
        rings.listening = stroke(1.6, inner.scale);
        // Apart at every level: added, not united.
        if (auto outer = outerRing(micLevel, reduceMotion))
            rings.listening.addPath(stroke(1.2, outer->scale));
    }
    if (auto ring = burstRing(burst)) rings.burst = stroke(2, ring->scale);
    return rings;
}

BuddyFigure::SolidRings BuddyFigure::solidRings(const Input& input, const FigureTransition::Blend& blend,
                                                const ViewContext& context) {
    if (context.composited) return {};
    Layers from = layers(blend.from, context), to = layers(blend.to, context);
    double listening = from.listening + (to.listening - from.listening) * blend.progress;
    bool involved = blend.from == BuddyState::listening || blend.to == BuddyState::listening;
    return ringsOf(listening, involved ? input.micLevel : 0, Theme::Motion::reduce(*context.options),
                   input.burst);
}

QImage BuddyFigure::render(const Key& key, const Input& input, const ViewContext& context) const {
    const AppearanceSource& a = *context.appearance;
    QRectF area = imageRect();
    double k = key.scale;
    QSize size(static_cast<int>(std::ceil(area.width() * k)), static_cast<int>(std::ceil(area.height() * k)));
    QImage figure(size, QImage::Format_ARGB32_Premultiplied);
    figure.fill(Qt::transparent);

    Layers from = layers(key.blend.from, context), to = layers(key.blend.to, context);
    double t = key.blend.progress;
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    QPainterPath outline = BuddyShape::path(QRectF(0, 0, gridSize, gridSize));
    QColor canopy = qt::color(Theme::Palette::canopy(a));
    {
        QPainter p(&figure);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(k, k);
        p.translate(-area.topLeft());

        // Without a compositor rings and the burst are opaque strokes; with one, seen through.
        if (!key.composited) {
            SolidRings rings =
                ringsOf(mix(from.listening, to.listening), key.micLevel, key.reduceMotion, key.burst);
            p.fillPath(rings.listening, opaque(canopy));
            p.fillPath(rings.burst, opaque(qt::color(Theme::Palette::landed(a))));
        } else {
            double listening = mix(from.listening, to.listening);
            if (listening > 0) {
                Ring inner = innerRing(key.micLevel, key.reduceMotion);
                strokeRing(p, canopy, 1.6, inner.scale, inner.opacity * listening);
                if (auto outer = outerRing(key.micLevel, key.reduceMotion))
                    strokeRing(p, canopy, 1.2, outer->scale, outer->opacity * listening);
            }
            if (auto burst = burstRing(key.burst))
                strokeRing(p, qt::color(Theme::Palette::landed(a)), 2, burst->scale, burst->opacity);
        }

        QRectF grid(0, 0, gridSize, gridSize);
        auto fillBody = [&](BuddyState state, double opacity) {
            if (opacity <= 0) return;
            p.setOpacity(opacity);
            p.fillPath(outline, qt::gradient(Theme::Gradient::body(state, a), grid));
            p.setOpacity(1);
        };
        double accent = mix(from.accentBody, to.accentBody);
        double stateFrom = from.stateBody * (1 - t), stateTo = to.stateBody * t;
        if (key.blend.from == key.blend.to) stateFrom = 0, stateTo = to.stateBody;
        // Without a compositor every pixel of the body must be opaque: the
        // stronger layer goes under at full strength.
        if (!key.composited) {
            BuddyState under = accent >= std::max(stateFrom, stateTo) ? BuddyState::idle
                               : stateTo >= stateFrom                 ? key.blend.to
                                                                      : key.blend.from;
            fillBody(under, 1);
        }
        fillBody(BuddyState::idle, accent);
        fillBody(key.blend.from, stateFrom);
        fillBody(key.blend.to, stateTo);

        double shimmer = mix(from.shimmer, to.shimmer);
        drawShimmer(p, outline, input.time, shimmer, a);

        QPainterPath gloss;
        gloss.addRoundedRect(QRectF(18 - 4, 10 - 1.5, 8, 3), 1.5, 1.5);
        p.fillPath(gloss, QColor::fromRgbF(1, 1, 1, 0.32f));

        if (key.increaseContrast) {
            QPen pen(qt::color(Theme::Palette::ink(a).opacity(0.6)), 2.6);
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setCapStyle(Qt::FlatCap);
            p.strokePath(outline, pen);
        }
        QPen white(QColor::fromRgbF(1, 1, 1, 0.95f), 1.6);
        white.setJoinStyle(Qt::MiterJoin);
        white.setCapStyle(Qt::FlatCap);
        p.strokePath(outline, white);

        Glyph glyphFrom = glyphOf(key.blend.from), glyphTo = glyphOf(key.blend.to);
        if (glyphFrom == glyphTo) {
            drawGlyph(p, glyphTo, 1);
        } else {
            drawGlyph(p, glyphFrom, 1 - t);
            drawGlyph(p, glyphTo, t);
        }
    }
    if (!key.composited) return figure;

    // The glow is one shadow of the whole composite.
    QColor glowColor = from.glowColor;
    QColor toColor = to.glowColor;
    glowColor.setRgbF(static_cast<float>(mix(glowColor.redF(), toColor.redF())),
                      static_cast<float>(mix(glowColor.greenF(), toColor.greenF())),
                      static_cast<float>(mix(glowColor.blueF(), toColor.blueF())),
                      static_cast<float>(mix(glowColor.alphaF(), toColor.alphaF())));
    QImage glow = figure;
    SoftShadow::blur(glow, mix(from.glowRadius, to.glowRadius) * k, glowColor);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.drawImage(QPointF(0, mix(from.glowY, to.glowY) * k), glow);
    p.drawImage(QPointF(0, 0), figure);
    return result;
}

QRectF BuddyFigure::prepare(const Input& input, const FigureTransition::Blend& blend,
                            const ViewContext& context, double onScreenScale) {
    // Twice the device resolution keeps edges crisp when the figure swells or tilts.
    double k = std::clamp(std::round(2 * onScreenScale), 2.0, 6.0);
    const AppearanceSource& a = *context.appearance;
    Key key;
    key.blend = blend;
    bool listening = blend.from == BuddyState::listening || blend.to == BuddyState::listening;
    key.micLevel = listening ? input.micLevel : 0;
    if (auto ring = burstRing(input.burst)) key.burst = std::round(*input.burst * 240) / 240;
    bool thinking = blend.from == BuddyState::thinking || blend.to == BuddyState::thinking;
    key.shimmer = thinking ? shimmerOffset(input.time) : 0;
    key.reduceMotion = Theme::Motion::reduce(*context.options);
    key.increaseContrast = Theme::Accessibility::increaseContrast(*context.options);
    key.composited = context.composited;
    key.accent = qt::color(Theme::Palette::canopy(a)).rgba();
    key.dark = a.appearance() == Appearance::dark;
    key.scale = k;
    if (!m_key || !(*m_key == key)) {
        m_image = render(key, input, context);
        m_key = key;
        // Where the composite holds anything: most of its room for rings stays clear.
        int left = m_image.width(), top = m_image.height(), right = -1, bottom = -1;
        for (int y = 0; y < m_image.height(); ++y) {
            auto* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
            for (int x = 0; x < m_image.width(); ++x) {
                if (qAlpha(row[x]) == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        QRectF area = imageRect();
        m_usedPixels = right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
        m_used = m_usedPixels.isNull() ? QRectF()
                                       : QRectF(area.x() + left / k, area.y() + top / k,
                                                (right - left + 1) / k, (bottom - top + 1) / k);
    }
    if (!context.composited) {
        SolidRings rings = solidRings(input, blend, context);
        return m_used.united(solidOutline().boundingRect())
            .united(rings.listening.boundingRect())
            .united(rings.burst.boundingRect());
    }
    return m_used;
}

void BuddyFigure::paint(QPainter& painter, const Input& input, const FigureTransition::Blend& blend,
                        const ViewContext& context) {
    QTransform world = painter.combinedTransform();
    double deviceScale = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    prepare(input, blend, context, std::sqrt(std::abs(world.determinant())) * deviceScale);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(breathing(input.breath), true);
    // Without a compositor, edge pixels sit on white like the outline, never
    // on the black that a transparent pixel shows as.
    if (!context.composited) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(solidOutline(), Qt::white);
        SolidRings rings = solidRings(input, blend, context);
        painter.fillPath(rings.listening, opaque(qt::color(Theme::Palette::canopy(*context.appearance))));
        painter.fillPath(rings.burst, opaque(qt::color(Theme::Palette::landed(*context.appearance))));
        painter.setRenderHint(QPainter::Antialiasing);
    }
    // The image's own margins are clear, so its edges need no antialiasing;
    // without it Qt also draws it on this thread instead of waking its pool.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!m_usedPixels.isNull()) painter.drawImage(m_used, m_image, m_usedPixels);
    painter.restore();
}

}  // namespace taluvar
