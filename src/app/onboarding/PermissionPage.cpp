#include "app/onboarding/PermissionPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/PrimaryButton.h"
#include "app/kit/SecondaryButton.h"
#include "app/onboarding/ClampedText.h"
#include "app/onboarding/OnboardingFlow.h"
#include "app/onboarding/SymbolMark.h"
#include "companion/model/Theme.h"

namespace taluvar {

PermissionPage::PermissionPage(OnboardingFlow& flow, KitContext context, QWidget* parent)
    : QWidget(parent), m_flow(flow) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_primary = new PrimaryButton(kit::text("Allow"), context);
    m_notNow = new SecondaryButton(kit::text("Not now"), context);
    actions->addWidget(m_primary);
    actions->addWidget(m_notNow);
    actions->addStretch();
    column->addLayout(actions);
    column->addSpacing(14);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    m_done = new SymbolMark(Symbol::checkmarkCircleFill, 12, Theme::Palette::landed, context);
    m_spinner = new MiniSpinner(context);
    m_status = new KitLabel({}, Theme::Typography::callout, Theme::Palette::ink2, context);
    status->addWidget(m_done);
    status->addWidget(m_spinner);
    status->addWidget(m_status, 1);
    column->addLayout(status);

    m_guidance = new ClampedLabel({}, Theme::Typography::caption, Theme::Palette::ink3, 3, context);
    m_guidance->setContentsMargins(0, 6, 0, 0);
    column->addWidget(m_guidance);

    QObject::connect(m_primary, &QAbstractButton::clicked, &m_flow, &OnboardingFlow::primaryAction);
    QObject::connect(m_notNow, &QAbstractButton::clicked, &m_flow, &OnboardingFlow::next);
    QObject::connect(&m_flow, &OnboardingFlow::changed, this, &PermissionPage::refresh);
    refresh();
}

void PermissionPage::refresh() {
    const bool granted = m_flow.granted();
    const OnboardingCopy copy = m_flow.copy();
    m_primary->setText(kit::text(m_flow.primaryReopens() ? "Reopen Noravel" : "Allow"));
    m_primary->updateGeometry();
    m_primary->setEnabled(!m_flow.relaunching());
    m_done->setVisible(granted);
    m_spinner->setVisible(!granted);
    if (granted) {
        m_status->setText(kit::text("Done"));
    } else if (m_flow.page() == OnboardingPage::screen && m_flow.askedScreen()) {
        m_status->setText(kit::text("After you turn it on, reopen Noravel so the desktop applies it."));
    } else {
        m_status->setText(kit::text(copy.waiting));
    }
    m_guidance->setVisible(!granted && copy.pane.has_value());
    if (copy.pane) m_guidance->setFullText(QString::fromStdString(PermissionsModel::guidance(*copy.pane)));
}

}  // namespace taluvar
