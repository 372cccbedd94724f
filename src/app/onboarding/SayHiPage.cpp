#include "app/onboarding/SayHiPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/LinkButton.h"
#include "app/kit/PrimaryButton.h"
#include "app/onboarding/OnboardingFlow.h"
#include "app/onboarding/TalkKeycap.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

SayHiPage::SayHiPage(OnboardingFlow& flow, KitContext context, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_context(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_keyRow = new QWidget;
    auto* keys = new QHBoxLayout(m_keyRow);
    keys->setContentsMargins(0, 0, 0, 16);
    keys->setSpacing(8);
    column->addWidget(m_keyRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_start = new PrimaryButton(kit::text("Start using Noravel"), context);
    m_skip = new LinkButton(kit::text("Skip for now"), Theme::Palette::ink2, context);
    buttons->addWidget(m_start);
    buttons->addWidget(m_skip);
    buttons->addStretch();
    column->addLayout(buttons);

    QObject::connect(m_start, &QAbstractButton::clicked, &m_flow, &OnboardingFlow::finish);
    QObject::connect(m_skip, &QAbstractButton::clicked, &m_flow, &OnboardingFlow::finish);
    QObject::connect(&m_flow.state(), &AppState::changed, this, [this](AppState::Field field) {
        using F = AppState::Field;
        if (field == F::listening) relight();
        if (field == F::talkKey || field == F::customTalkKeyCode || field == F::customTalkModifiers)
            rebuildKeys();
    });
    rebuildKeys();
}

void SayHiPage::rebuildKeys() {
    auto* layout = static_cast<QHBoxLayout*>(m_keyRow->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_caps.clear();
    const std::vector<TalkKeyCap> caps = m_flow.state().settings().talkKeyCaps();
    const bool lit = m_flow.state().listening();
    for (size_t i = 0; i < caps.size(); ++i) {
        if (i > 0) {
            layout->addWidget(
                new KitLabel(QStringLiteral("+"), Theme::Typography::body, Theme::Palette::ink3, m_context),
                0, Qt::AlignVCenter);
        }
        std::optional<QString> small;
        if (caps[i].small) small = QString::fromStdString(*caps[i].small);
        auto* cap = new TalkKeycap(small, QString::fromStdString(caps[i].main), lit, caps[i].wide, m_context);
        m_caps.push_back(cap);
        layout->addWidget(cap, 0, Qt::AlignVCenter);
    }
    layout->addStretch();
    m_keyRow->setVisible(!caps.empty());
}

void SayHiPage::relight() {
    const bool lit = m_flow.state().listening();
    for (TalkKeycap* cap : m_caps) cap->setLit(lit);
}

std::vector<QString> SayHiPage::keyRowTexts() const {
    std::vector<QString> texts;
    auto* layout = m_keyRow->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        if (auto* cap = qobject_cast<TalkKeycap*>(w)) {
            texts.push_back(cap->small() ? *cap->small() + QLatin1Char('/') + cap->main() : cap->main());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            texts.push_back(label->text());
        }
    }
    return texts;
}

}  // namespace taluvar
