#include "app/settings/GeneralForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/kit/CanopySwitch.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/ModeSegments.h"
#include "app/kit/SecondaryButton.h"
#include "app/settings/FormParts.h"
#include "app/settings/FormSection.h"
#include "app/settings/SafetySection.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/StatusDot.h"
#include "companion/model/Theme.h"
#include "core/text/AppLanguage.h"

namespace taluvar {

GeneralForm::GeneralForm(SettingsModel& model, KitContext context, QWidget* parent)
    : PaneForm(model, context, parent) {
    AppState& state = model.state();

    auto* language = new FormSection("Language", context);
    m_language = settings::picker(kit::text("UI language"));
    language->addRow(kit::text("UI language"), m_language);
    QObject::connect(m_language, &QComboBox::activated, this,
                     [this] { m_model.chooseLanguage(settings::pickedValue(m_language).toStdString()); });

    auto* behaviour = new FormSection("Behaviour", context);
    m_mode = new ModeSegments(
        Binding<InputMode>{[&state] { return state.settings().mode(); },
                           [&state](InputMode m) { state.settings().setMode(m); }},
        state.settings().driveConsent(), [this] { m_model.requestDrive(); }, context);
    // Wider only when a language's titles need it, and then no wider than they do.
    m_mode->setFixedWidth(std::max(250, m_mode->minimumSizeHint().width()));
    behaviour->addRow(kit::text("Input mode"), m_mode);

    m_speed = new QSlider(Qt::Horizontal);
    m_speed->setRange(0, 2);
    m_speed->setPageStep(1);
    m_speed->setTickPosition(QSlider::TicksBelow);
    m_speed->setAccessibleName(kit::text("Speed"));
    QObject::connect(m_speed, &QSlider::valueChanged, this,
                     [&state](int step) { state.settings().setSpeed(step * 0.5); });
    auto* careful =
        settings::label(kit::text("Careful"), Theme::Typography::caption, Theme::Palette::ink2, context);
    auto* fast =
        settings::label(kit::text("Fast"), Theme::Typography::caption, Theme::Palette::ink2, context);
    QWidget* slider = settings::hbox({careful, m_speed, fast}, 6);
    slider->setFixedWidth(250);
    auto* speed = new QWidget;
    auto* speedColumn = new QVBoxLayout(speed);
    speedColumn->setContentsMargins(0, 0, 0, 0);
    speedColumn->setSpacing(2);
    auto* speedTitle =
        settings::label(kit::text("Speed"), Theme::Typography::body, Theme::Palette::ink, context);
    speedColumn->addWidget(settings::hbox({speedTitle, nullptr, slider}, 0));
    speedColumn->addWidget(
        settings::caption(kit::text("Careful waits for the screen to settle after every step."), context));
    behaviour->addWide(speed);

    m_buddy = new CanopySwitch(kit::text("Show the buddy"),
                               Binding<bool>{[&state] { return state.settings().showBuddy(); },
                                             [&state](bool on) { state.settings().setShowBuddy(on); }},
                               context);
    behaviour->addWide(m_buddy);
    m_follow = new CanopySwitch(kit::text("Follow my cursor when idle"),
                                Binding<bool>{[&state] { return state.settings().followCursor(); },
                                              [&state](bool on) { state.settings().setFollowCursor(on); }},
                                context);
    behaviour->addWide(m_follow);

    m_safety = new SafetySection(model, context);

    auto* brain = new FormSection("Brain", context);
    m_status = new StatusDot(context);
    m_retry = new SecondaryButton(kit::text("Retry"), context);
    QObject::connect(m_retry, &QAbstractButton::clicked, this, [this] { m_model.retry(); });
    brain->addRow(kit::text("Status"), settings::hbox({m_status, m_retry}, 8));
    m_modelLine = settings::label(QString(), Theme::Typography::mono, Theme::Palette::ink2, context);
    m_modelLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_configure = new SecondaryButton(kit::text("Configure…"), context);
    QObject::connect(m_configure, &QAbstractButton::clicked, this, [this] { m_model.configureModels(); });
    brain->addRow(kit::text("Model"), settings::hbox({m_modelLine, m_configure}, 8));

    setSections({language, behaviour, m_safety, brain});
    refresh();
}

void GeneralForm::refresh() {
    const AppState& state = m_model.state();
    std::vector<settings::Item> languages;
    for (const AppLanguage& language : AppLanguage::all()) {
        languages.push_back({kit::qstring(language.code), language.code.empty()
                                                              ? kit::text("Same as this computer")
                                                              : kit::qstring(language.nativeName)});
    }
    settings::showItems(m_language, languages, kit::qstring(state.settings().uiLanguage()));

    m_mode->setDriveAllowed(state.settings().driveConsent());
    m_mode->refresh();
    {
        QSignalBlocker quiet(m_speed);
        double step = std::isfinite(state.settings().speed()) ? std::round(state.settings().speed() * 2) : 1;
        m_speed->setValue(static_cast<int>(std::clamp(step, 0.0, 2.0)));
    }
    m_buddy->refresh();
    m_follow->refresh();
    m_safety->refresh();
    m_status->setStatus(state.status());
    m_retry->setVisible(m_model.showsRetry());
    m_modelLine->setText(kit::qstring(m_model.modelSummary()));
}

}  // namespace taluvar
