#include "app/popover/DriveConsentCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/PrimaryButton.h"
#include "app/kit/SecondaryButton.h"
#include "companion/model/Theme.h"

namespace taluvar {

DriveConsentCard::DriveConsentCard(KitContext context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(6);
    auto* warning =
        new KitLabel(kit::text("Drive uses your real mouse and keyboard. Press Esc twice to stop."),
                     Theme::Typography::caption, Theme::Palette::ink, context);
    warning->setWordWrap(true);
    stack->addWidget(warning);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_enable = new PrimaryButton(kit::text("Enable Drive"), context);
    m_cancel = new SecondaryButton(kit::text("Cancel"), context);
    buttons->addWidget(m_enable, 0, Qt::AlignVCenter);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    stack->addLayout(buttons);
}

void DriveConsentCard::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape = kit::roundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8);
    painter.fillPath(shape, kit::qcolor(Theme::Palette::hold(a).opacity(0.1)));
    painter.setPen(QPen(kit::qcolor(Theme::Palette::hold(a).opacity(0.3)), 0.5));
    painter.drawPath(shape);
}

}  // namespace taluvar
