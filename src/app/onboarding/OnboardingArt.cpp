#include "app/onboarding/OnboardingArt.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/kit/KitTheme.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"
#include "core/brain/BrainLaunch.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

using Theme::Palette::canopy;

// Blurs the alpha of a premultiplied image with a box of radius `r`, three
// passes each way, close to a Gaussian.
void blurAlpha(QImage& image, int r) {
    if (r < 1) return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(static_cast<size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> QRgb& {
                QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(horizontal ? l : i));
                return row[horizontal ? i : l];
            };
            for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = qAlpha(at(i));
            int sum = 0;
            for (int i = -r; i <= r; ++i) sum += line[static_cast<size_t>(std::clamp(i, 0, n - 1))];
            for (int i = 0; i < n; ++i) {
                const int a = sum / (2 * r + 1);
                at(i) = qRgba(0, 0, 0, a);
                sum += line[static_cast<size_t>(std::min(i + r + 1, n - 1))] -
                       line[static_cast<size_t>(std::max(i - r, 0))];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// A soft shadow of `shape` in `color`, blurred by about `radius` points and moved by `offset`.
void drawShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
                QPointF offset) {
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double pad = radius * 2 + 2;
    const QRectF box = shape.boundingRect().adjusted(-pad, -pad, pad, pad);
    QImage image(QSize(static_cast<int>(std::ceil(box.width() * scale)),
                       static_cast<int>(std::ceil(box.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-box.topLeft());
        p.fillPath(shape, Qt::black);
    }
    blurAlpha(image, std::max(1, static_cast<int>(std::lround(radius * 0.5 * scale))));
    // Tint: keep the blurred alpha, take the colour's.
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    image.setDevicePixelRatio(scale);
    painter.drawImage(box.topLeft() + offset, image);
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const double r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

QRectF centred(QPointF centre, double width, double height) {
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

void strokeCircle(QPainter& p, QPointF centre, double side, const QColor& color, double width,
                  Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(color, width, style, Qt::FlatCap, Qt::MiterJoin);
    if (style == Qt::CustomDashLine) pen.setDashPattern({4.0 / width, 3.0 / width});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The stroke lies on the circle's edge, as a shape's stroke does.
    p.drawEllipse(centred(centre, side, side));
}

// The companion, scaled about the centre of its 28-point frame and placed there.
void drawCompanion(QPainter& p, const CompanionArt& companion, const KitContext& context, QPointF centre,
                   BuddyState state, double micLevel, double scale) {
    if (!companion.figure) return;
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-Theme::Buddy::size / 2, -Theme::Buddy::size / 2);
    companion.figure(p, state, micLevel, context);
    p.restore();
}

QFont fontOf(double size, QFont::Weight weight) {
    QFont font = kit::systemFont(size, FontWeight::regular);
    font.setWeight(weight);
    return font;
}

void drawMockScreen(QPainter& p, QPointF centre, double width, double height) {
    const QPainterPath card = kit::roundedRect(centred(centre, width, height), 8);
    drawShadow(p, card, QColor::fromRgbF(0, 0, 0, 0.15f), 10, {0, 6});
    p.fillPath(card, QColor::fromRgbF(1, 1, 1, 0.85f));
}

void providerChip(QPainter& p, QPointF centre, std::string_view name, bool current, const KitContext& c) {
    const QFont font = fontOf(12, QFont::DemiBold);
    const QString text = QString::fromStdString(LDynamic(name));
    const double width = QFontMetricsF(font).horizontalAdvance(text) + 24;
    const QRectF box = centred(centre, width, 28);
    const QPainterPath shape = capsule(box);
    p.fillPath(shape, QColor::fromRgbF(1, 1, 1, current ? 1.0f : 0.7f));
    if (current) {
        p.setPen(QPen(kit::qcolor(canopy(*c.appearance)), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    p.setFont(font);
    p.setPen(QColor::fromRgbF(0, 0, 0, 0.75f));
    p.drawText(box, Qt::AlignCenter, text);
}

void drawBubble(QPainter& p, QPointF centre, const QRectF& slot, const CompanionArt& companion,
                const KitContext& c) {
    const QFont font = kit::qfont(Theme::Typography::bubble);
    const QString text = kit::text("Hi. I'm here when you need me.");
    QFontMetricsF metrics(font);
    QRectF box = centred(centre, metrics.horizontalAdvance(text) + 24, metrics.height() + 18);
    // A wider face or a longer translation must not run off the window.
    const double overflow = box.right() - (slot.right() - 8);
    if (overflow > 0) box.translate(-overflow, 0);
    const QPainterPath shape = capsule(box);
    if (companion.surface) {
        companion.surface(p, shape, c);
    } else {
        p.fillPath(shape, kit::qcolor(Theme::Palette::surface(*c.appearance)));
        p.setPen(QPen(kit::qcolor(Theme::Palette::hairline(*c.appearance)), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    p.setFont(font);
    p.setPen(kit::qcolor(Theme::Palette::ink(*c.appearance)));
    p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

std::optional<size_t> currentChip(const std::string& provider) {
    const std::string& name = BrainLaunch::provider(provider).name;
    for (size_t i = 0; i < providerChips.size(); ++i)
        if (providerChips[i].name == name) return i;
    return std::nullopt;
}

QPainterPath cornerBrackets(const QRectF& rect) {
    const double arm = 16;
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    QPainterPath path;
    auto mark = [&path](QPointF a, QPointF corner, QPointF c) {
        path.moveTo(a);
        path.lineTo(corner);
        path.lineTo(c);
    };
    mark({l + arm, t}, {l, t}, {l, t + arm});
    mark({r - arm, t}, {r, t}, {r, t + arm});
    mark({l + arm, b}, {l, b}, {l, b - arm});
    mark({r - arm, b}, {r, b}, {r, b - arm});
    return path;
}

int OnboardingArt::slotHeight(OnboardingPage page) {
    switch (page) {
        case OnboardingPage::sayHi:
            return 260;
        case OnboardingPage::model:
            return 160;
        default:
            return 200;
    }
}

void OnboardingArt::paintScene(QPainter& p, const QRectF& slot, OnboardingPage page, bool replied,
                               const std::string& provider, const CompanionArt& companion,
                               KitContext context) {
    LightAppearance light(*context.appearance);
    const KitContext c{&light, context.options};
    const QColor accent = kit::qcolor(canopy(light));
    auto accentAt = [&accent](double opacity) {
        QColor a = accent;
        a.setAlphaF(static_cast<float>(a.alphaF() * opacity));
        return a;
    };

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(slot);
    const LinearGradient altitude = Theme::Gradient::altitude(light);
    QLinearGradient fill(slot.topLeft(), slot.bottomLeft());
    for (const LinearGradient::Stop& stop : altitude.stops)
        fill.setColorAt(stop.location, kit::qcolor(stop.color));
    p.fillRect(slot, fill);

    const QPointF o = slot.center();
    switch (page) {
        case OnboardingPage::microphone:
            for (int i = 0; i < 3; ++i) strokeCircle(p, o, 70 + 34 * i, accentAt(0.35 - 0.1 * i), 2);
            drawCompanion(p, companion, c, o, BuddyState::listening, 0.5, 2.2);
            break;
        case OnboardingPage::screen: {
            drawMockScreen(p, o, 180, 110);
            const QRectF card = centred(o, 180, 110);
            const double lines[] = {120, 140, 90, 130};
            const double stackLeft = o.x() - 140.0 / 2;
            double y = card.top() + 14;
            for (double w : lines) {
                p.fillPath(capsule({stackLeft, y, w, 5}), QColor::fromRgbF(0, 0, 0, 0.12f));
                y += 5 + 7;
            }
            p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(cornerBrackets(centred(o, 206, 136)));
            drawCompanion(p, companion, c, o + QPointF(94, 52), BuddyState::idle, 0, 1.6);
            break;
        }
        case OnboardingPage::accessibility: {
            const QFont font = fontOf(13, QFont::DemiBold);
            const QString text = kit::text("Search");
            const QRectF box = centred(o, QFontMetricsF(font).horizontalAdvance(text) + 28, 30);
            const QPainterPath button = kit::roundedRect(box, 8);
            drawShadow(p, button, QColor::fromRgbF(0, 0, 0, 0.12f), 6, {0, 3});
            p.fillPath(button, Qt::white);
            p.setFont(font);
            p.setPen(QColor::fromRgbF(0, 0, 0, 0.8f));
            p.drawText(box, Qt::AlignCenter, text);
            p.save();
            p.setOpacity(0.6);
            strokeCircle(p, o + QPointF(34, 14), 40, accent, 2);
            p.restore();
            drawCompanion(p, companion, c, o + QPointF(50.8, 30.8), BuddyState::working, 0, 1.6);
            break;
        }
        case OnboardingPage::model: {
            const std::optional<size_t> current = currentChip(provider);
            for (size_t i = 0; i < providerChips.size(); ++i) {
                const ProviderChip& chip = providerChips[i];
                providerChip(p, o + QPointF(chip.x, chip.y), chip.name, current == i, c);
            }
            drawCompanion(p, companion, c, o + QPointF(0, 50), BuddyState::thinking, 0, 1.8);
            break;
        }
        case OnboardingPage::tryIt: {
            drawMockScreen(p, o, 200, 120);
            strokeCircle(p, o + QPointF(40, 10), 40, accent, 2, Qt::CustomDashLine);
            QFont font = fontOf(10, QFont::Bold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
            const QString tag = kit::text("DRY RUN");
            QFontMetricsF metrics(font);
            p.setFont(font);
            p.setPen(accent);
            p.drawText(centred(o + QPointF(-54, -42), metrics.horizontalAdvance(tag) + 2, metrics.height()),
                       Qt::AlignCenter, tag);
            drawCompanion(p, companion, c, o + QPointF(58, 28), BuddyState::working, 0, 1.6);
            break;
        }
        case OnboardingPage::sayHi:
            for (int i = 0; i < 2; ++i) strokeCircle(p, o, 96 + 40 * i, accentAt(0.3 - 0.12 * i), 2);
            drawCompanion(p, companion, c, o, BuddyState::listening, 0.4, 2.4);
            if (replied) drawBubble(p, o + QPointF(150, -6), slot, companion, c);
            break;
    }
    p.restore();
}

OnboardingArt::OnboardingArt(AppState& state, CompanionArt companion, KitContext context, QWidget* parent)
    : QWidget(parent), m_state(state), m_companion(std::move(companion)), m_context(context) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName({});
    setFixedHeight(slotHeight(m_page));
    QObject::connect(&m_state, &AppState::changed, this, [this](AppState::Field field) {
        if (field == AppState::Field::provider && m_page == OnboardingPage::model) update();
    });
}

void OnboardingArt::setPage(OnboardingPage page) {
    m_page = page;
    setFixedHeight(slotHeight(page));
    update();
}

void OnboardingArt::setReplied(bool replied) {
    m_replied = replied;
    update();
}

void OnboardingArt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintScene(painter, rect(), m_page, m_replied, m_state.settings().provider(), m_companion, m_context);
}

}  // namespace taluvar
