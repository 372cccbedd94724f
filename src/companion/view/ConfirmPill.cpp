#include "companion/view/ConfirmPill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "companion/model/Theme.h"
#include "companion/view/FloatingSurface.h"
#include "companion/view/PillTextButton.h"
#include "companion/view/QtTheme.h"
#include "companion/view/TabularDigits.h"
#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

constexpr double spacing = 8;
constexpr double padding = 6;
constexpr double ringSize = 22;
constexpr double ringWidth = 2.2;
constexpr double dividerHeight = 18;

QFont secondsFont() {
    Font f = Theme::Typography::callout;
    f.monospacedDigits = true;
    return qt::font(f);
}

}  // namespace

int64_t ConfirmPill::shownSeconds(double remaining) {
    if (!(remaining > 0)) return 0;
    double up = std::ceil(remaining);
    if (up >= 9.2e18) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(up);
}

double ConfirmPill::fraction(double remaining, double total) {
    if (!(total > 0)) return 0;
    return std::clamp(remaining / total, 0.0, 1.0);
}

ConfirmPill::Arc ConfirmPill::arc(double remaining, double total) {
    return Arc{90, -360 * fraction(remaining, total)};
}

QString ConfirmPill::cancelLabel() {
    return QString::fromStdString(L("Cancel"));
}

QString ConfirmPill::nowLabel() {
    return QString::fromStdString(L("Now"));
}

QString ConfirmPill::secondsText(int64_t seconds) {
    return QString::fromStdString(L("in %lld s", seconds));
}

QString ConfirmPill::accessibleName(const QString& summary, int64_t seconds) {
    return QString::fromStdString(
        L("Noravel wants to %@ in %lld seconds", unicode::lowercased(summary.toStdString()), seconds));
}

QString ConfirmPill::approveActionName() {
    return QString::fromStdString(L("Do it now"));
}

ConfirmPill::Layout ConfirmPill::layout(const QString& summary, int64_t seconds, double widest) {
    // Asked for several times a frame with the same values: measured once.
    using Key = std::tuple<QString, int64_t, double>;
    thread_local std::optional<std::pair<Key, Layout>> last;
    Key key{summary, seconds, widest};
    if (last && last->first == key) return last->second;
    QFontMetricsF labelMetrics(qt::font(Theme::Typography::label));
    Layout l;
    QString secondsLabel = secondsText(seconds);
    double secondsWidth = std::ceil(TabularDigits::width(secondsLabel, secondsFont()));
    QSizeF cancel = PillTextButton::size(cancelLabel());
    QSizeF now = PillTextButton::size(nowLabel());
    double fixed = padding + ringSize + spacing + spacing + secondsWidth + spacing + 0.5 + spacing +
                   cancel.width() + spacing + now.width() + padding;
    double natural = std::ceil(labelMetrics.horizontalAdvance(summary));
    double room = std::max(std::floor(widest - fixed), 0.0);
    l.shownSummary = summary;
    double summaryWidth = natural;
    if (natural > room) {
        l.shownSummary = labelMetrics.elidedText(summary, Qt::ElideRight, room);
        summaryWidth = std::min(std::ceil(labelMetrics.horizontalAdvance(l.shownSummary)), room);
    }

    auto centred = [](double x, double w, double h) { return QRectF(x, (height - h) / 2, w, h); };
    double x = padding;
    l.ring = centred(x, ringSize, ringSize);
    x += ringSize + spacing;
    l.summary = QRectF(x, 0, summaryWidth, height);
    x += summaryWidth + spacing;
    l.seconds = QRectF(x, 0, secondsWidth, height);
    x += secondsWidth + spacing;
    l.divider = centred(x, 0.5, dividerHeight);
    x += 0.5 + spacing;
    l.cancel = centred(x, cancel.width(), cancel.height());
    x += cancel.width() + spacing;
    l.now = centred(x, now.width(), now.height());
    x += now.width() + padding;
    l.size = QSizeF(x, height);
    last.emplace(std::move(key), l);
    return l;
}

ConfirmPill::Part ConfirmPill::hit(const Layout& layout, QPointF local) {
    if (layout.cancel.contains(local)) return Part::cancel;
    if (layout.now.contains(local)) return Part::now;
    return Part::none;
}

void ConfirmPill::paint(QPainter& painter, QPointF topLeft, const QString& summary, double remaining,
                        double total, bool hovering, Part pressed, const ViewContext& context,
                        SurfaceCache* shadows, double widest) {
    const AppearanceSource& a = *context.appearance;
    int64_t n = shownSeconds(remaining);
    Layout l = layout(summary, n, widest);
    painter.save();
    painter.translate(topLeft);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(QPointF(0, 0), l.size), height / 2, height / 2);
    FloatingSurface::paint(painter, capsule, Material::ultraThin, context, shadows);

    QColor ink = qt::color(Theme::Palette::ink(a));
    QColor hold = qt::color(Theme::Palette::hold(a));
    QColor track = hovering ? qt::color(Theme::Palette::hold(a).opacity(0.2))
                            : qt::color(Theme::Palette::ink(a).opacity(0.12));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, ringWidth));
    painter.drawEllipse(l.ring);
    Arc progress = arc(remaining, total);
    if (progress.spanDegrees != 0) {
        painter.setPen(QPen(hold, ringWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(l.ring, static_cast<int>(std::lround(progress.startDegrees * 16)),
                        static_cast<int>(std::lround(progress.spanDegrees * 16)));
    }
    painter.setPen(ink);
    TabularDigits::draw(painter, l.ring, Qt::AlignHCenter, QString::number(n),
                        qt::font(Theme::Typography::monoStrong));

    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.setFont(qt::font(Theme::Typography::label));
    painter.drawText(l.summary, flags, l.shownSummary);
    painter.setPen(qt::color(Theme::Palette::ink2(a)));
    TabularDigits::draw(painter, l.seconds, Qt::AlignLeft, secondsText(n), secondsFont());
    painter.fillRect(l.divider, qt::color(Theme::Palette::hairlineStrong(a)));

    PillTextButton{ink, true}.paint(painter, l.cancel, cancelLabel(), pressed == Part::cancel, ink);
    PillTextButton{qt::color(Theme::Palette::canopy(a)), false}.paint(painter, l.now, nowLabel(),
                                                                      pressed == Part::now, ink);
    painter.restore();
}

}  // namespace taluvar
