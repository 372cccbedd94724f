#include "app/onboarding/TryItPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/KitTheme.h"
#include "app/kit/PrimaryButton.h"
#include "app/kit/SecondaryButton.h"
#include "app/onboarding/ClampedText.h"
#include "app/onboarding/OnboardingFlow.h"
#include "app/onboarding/SymbolMark.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"
#include "core/brain/BrainLaunch.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {
constexpr int statusMinHeight = 34;

QString qstr(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

TryItPage::Status TryItPage::status(const DemoState& demo, const std::string& provider,
                                    const std::string& model, const std::optional<std::string>& brainNote,
                                    const ConnectionStatus& link) {
    switch (demo.kind) {
        case DemoState::Kind::idle:
            return {Status::Icon::eye, qstr(L("Model: ") + BrainLaunch::spec(provider, model)), 1, false};
        case DemoState::Kind::running: {
            std::string text;
            if (brainNote) {
                text = *brainNote;
            } else if (link.is(ConnectionStatus::Kind::connected)) {
                text = L("Planning on your screen");
            } else {
                text = L("Connecting");
            }
            return {Status::Icon::spinner, qstr(text), 1, false};
        }
        case DemoState::Kind::done: {
            std::string text;
            if (!demo.text.empty()) text = "\u201C" + demo.text + "\u201D\n";
            text += demo.planned == 1 ? L("Planned 1 step. Nothing was clicked or typed.")
                                      : L("Planned %lld steps. Nothing was clicked or typed.", demo.planned);
            return {Status::Icon::done, qstr(text), 3, false};
        }
        case DemoState::Kind::failed:
            return {Status::Icon::failed, qstr(demo.text), 2, true};
    }
    return {};
}

TryItPage::TryItPage(OnboardingFlow& flow, KitContext context, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_context(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* statusBox = new QWidget;
    statusBox->setMinimumHeight(statusMinHeight);
    auto* row = new QHBoxLayout(statusBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_icon = new SymbolMark(Symbol::eye, 12, Theme::Palette::ink3, context);
    m_spinner = new MiniSpinner(context);
    m_text = new ClampedLabel({}, Theme::Typography::callout, Theme::Palette::ink2, 1, context);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_spinner, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    column->addWidget(statusBox);
    column->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_primary = new PrimaryButton({}, context);
    m_secondary = new SecondaryButton({}, context);
    buttons->addWidget(m_primary);
    buttons->addWidget(m_secondary);
    buttons->addStretch();
    column->addLayout(buttons);

    QObject::connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_flow.state().demo().is(DemoState::Kind::done)) {
            m_flow.next();
        } else {
            m_flow.state().runDemo();
        }
    });
    QObject::connect(m_secondary, &QAbstractButton::clicked, this, [this] {
        if (m_flow.state().demo().is(DemoState::Kind::done)) {
            m_flow.state().runDemo();
        } else {
            m_flow.next();
        }
    });
    QObject::connect(&m_flow.state(), &AppState::changed, this, [this](AppState::Field field) {
        using F = AppState::Field;
        if (field == F::demo || field == F::provider || field == F::model || field == F::brainNote ||
            field == F::status)
            refresh();
    });
    refresh();
}

void TryItPage::refresh() {
    const AppState& state = m_flow.state();
    const Status s = status(state.demo(), state.settings().provider(), state.settings().model(),
                            state.brainNote(), state.status());
    m_spinner->setVisible(s.icon == Status::Icon::spinner);
    m_icon->setVisible(s.icon != Status::Icon::spinner);
    switch (s.icon) {
        case Status::Icon::eye:
            m_icon->setSymbol(Symbol::eye);
            m_icon->setColor(Theme::Palette::ink3);
            break;
        case Status::Icon::done:
            m_icon->setSymbol(Symbol::checkmarkCircleFill);
            m_icon->setColor(Theme::Palette::landed);
            break;
        case Status::Icon::failed:
            m_icon->setSymbol(Symbol::exclamationTriangleFill);
            m_icon->setColor(Theme::Palette::cutaway);
            break;
        case Status::Icon::spinner:
            break;
    }
    m_text->setMaxLines(s.maxLines);
    m_text->setFullText(s.text);
    m_text->setTextInteractionFlags(s.selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);

    const bool done = state.demo().is(DemoState::Kind::done);
    m_primary->setText(kit::text(done ? "Continue" : "Run a dry run"));
    m_primary->setEnabled(!state.demo().is(DemoState::Kind::running));
    m_secondary->setText(kit::text(done ? "Run again" : "Skip"));
    m_primary->updateGeometry();
    m_secondary->updateGeometry();
}

}  // namespace taluvar
