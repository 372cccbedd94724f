#include "app/history/TimingLegend.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/history/Hatch.h"
#include "app/history/TaskDetail.h"
#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {
constexpr double swatch = 8;
constexpr double swatchGap = 4;
constexpr double entryGap = 12;

std::vector<QString> names() {
    std::vector<QString> result;
    for (const auto& name : TaskDetail::clockNames()) result.push_back(kit::qstring(name));
    result.push_back(kit::text("Waited for you"));
    return result;
}
}  // namespace

TimingLegend::TimingLegend(KitContext context, QWidget* parent) : QWidget(parent), m_context(context) {
    setFont(kit::qfont(Theme::Typography::caption));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Its entries are painted, so a screen reader reads them from the name.
    QStringList entries;
    for (const QString& name : names()) entries.push_back(name);
    setAccessibleName(entries.join(QStringLiteral(", ")));
}

namespace {
double entryWidth(const QFontMetricsF& metrics, const QString& name) {
    return swatch + swatchGap + metrics.horizontalAdvance(name);
}
double lineHeight(const QFontMetricsF& metrics) {
    return std::ceil(metrics.height()) + 2;
}
}  // namespace

std::vector<QPointF> TimingLegend::layout(double width) const {
    QFontMetricsF metrics(font());
    std::vector<QPointF> at;
    double x = 0, y = 0;
    for (const auto& name : names()) {
        double w = entryWidth(metrics, name);
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineHeight(metrics);
        }
        at.emplace_back(x, y);
        x += w + entryGap;
    }
    return at;
}

QSize TimingLegend::sizeHint() const {
    QFontMetricsF metrics(font());
    double width = 0;
    for (const auto& name : names()) width += entryWidth(metrics, name) + entryGap;
    width -= entryGap;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(lineHeight(metrics))};
}

QSize TimingLegend::minimumSizeHint() const {
    QFontMetricsF metrics(font());
    double widest = 0;
    for (const auto& name : names()) widest = std::max(widest, entryWidth(metrics, name));
    return {static_cast<int>(std::ceil(widest)), static_cast<int>(lineHeight(metrics))};
}

int TimingLegend::heightForWidth(int width) const {
    auto at = layout(width);
    return static_cast<int>((at.empty() ? 0 : at.back().y()) + lineHeight(QFontMetricsF(font())));
}

void TimingLegend::resizeEvent(QResizeEvent*) {
    const int wanted = heightForWidth(width());
    if (minimumHeight() != wanted) setMinimumHeight(wanted);
}

void TimingLegend::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    QFontMetricsF metrics(font());
    const double line = lineHeight(metrics);
    auto all = names();
    auto at = layout(width());
    for (size_t i = 0; i < all.size(); ++i) {
        const double x = at[i].x(), top = at[i].y();
        QRectF box(x, top + line / 2 - swatch / 2, swatch, swatch);
        QPainterPath shape = kit::roundedRect(box, 2);
        if (i < TaskDetail::clockCount) {
            painter.fillPath(shape, kit::qcolor(TaskDetail::clockColors()[i], m_context));
        } else {
            painter.save();
            painter.setClipPath(shape);
            Hatch::paint(painter, box, m_context);
            painter.restore();
        }
        double w = metrics.horizontalAdvance(all[i]);
        painter.setPen(kit::qcolor(Theme::Palette::ink2(a)));
        painter.drawText(QRectF(x + swatch + swatchGap, top, w + 1, line), Qt::AlignLeft | Qt::AlignVCenter,
                         all[i]);
    }
}

}  // namespace taluvar
