#include "app/onboarding/StepIndicator.h"

#include <QPainter>
#include <cmath>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {
constexpr double capsuleWidth = 16;
constexpr double capsuleHeight = 3;
constexpr double capsuleGap = 4;
constexpr double textGap = 10;

double capsulesWidth() {
    const double n = static_cast<double>(allOnboardingPages.size());
    return n * capsuleWidth + (n - 1) * capsuleGap;
}
}  // namespace

StepIndicator::StepIndicator(KitContext context, QWidget* parent) : QWidget(parent), m_context(context) {
    setFont(kit::qfont(Theme::Typography::caption));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(stepText());
}

void StepIndicator::setPage(OnboardingPage page) {
    m_page = page;
    setAccessibleName(stepText());
    updateGeometry();
    update();
}

QString StepIndicator::stepText() const {
    return QString::fromStdString(
        L("Step %lld of %lld", rawValue(m_page) + 1, static_cast<int64_t>(allOnboardingPages.size())));
}

QColor StepIndicator::capsuleColor(OnboardingPage page) const {
    const AppearanceSource& a = *m_context.appearance;
    if (page == m_page) return kit::qcolor(Theme::Palette::canopy(a));
    if (rawValue(page) < rawValue(m_page)) return kit::qcolor(Theme::Palette::canopy(a).opacity(0.5));
    return kit::qcolor(Theme::Palette::hairlineStrong(a));
}

QSize StepIndicator::sizeHint() const {
    QFontMetricsF metrics(font());
    const double width = capsulesWidth() + textGap + metrics.horizontalAdvance(stepText());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height()))};
}

void StepIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    double x = 0;
    for (OnboardingPage page : allOnboardingPages) {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(x, mid - capsuleHeight / 2, capsuleWidth, capsuleHeight),
                               capsuleHeight / 2, capsuleHeight / 2);
        painter.fillPath(capsule, capsuleColor(page));
        x += capsuleWidth + capsuleGap;
    }
    painter.setFont(font());
    painter.setPen(kit::qcolor(Theme::Palette::ink3(*m_context.appearance)));
    painter.drawText(QRectF(capsulesWidth() + textGap, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, stepText());
}

}  // namespace taluvar
