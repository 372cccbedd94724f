#include "app/history/TimingLegend.h"

#include <QPainter>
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
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TimingLegend::sizeHint() const {
    QFontMetricsF metrics(font());
    double width = 0;
    for (const auto& name : names()) width += swatch + swatchGap + metrics.horizontalAdvance(name) + entryGap;
    width -= entryGap;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height()))};
}

void TimingLegend::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    QFontMetricsF metrics(font());
    double x = 0;
    double mid = height() / 2.0;
    auto all = names();
    for (size_t i = 0; i < all.size(); ++i) {
        QRectF box(x, mid - swatch / 2, swatch, swatch);
        QPainterPath shape = kit::roundedRect(box, 2);
        if (i < TaskDetail::clockCount) {
            painter.fillPath(shape, kit::qcolor(TaskDetail::clockColors()[i], m_context));
        } else {
            painter.save();
            painter.setClipPath(shape);
            Hatch::paint(painter, box, m_context);
            painter.restore();
        }
        x += swatch + swatchGap;
        double w = metrics.horizontalAdvance(all[i]);
        painter.setPen(kit::qcolor(Theme::Palette::ink2(a)));
        painter.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, all[i]);
        x += w + entryGap;
    }
}

}  // namespace taluvar
