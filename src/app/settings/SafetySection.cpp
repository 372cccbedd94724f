#include "app/settings/SafetySection.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kit/CanopySwitch.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/settings/FormParts.h"
#include "app/settings/SettingsModel.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

constexpr int64_t countdownMin = 1;
constexpr int64_t countdownMax = 10;

QToolButton* arrow(Qt::ArrowType type, const QString& name) {
    auto* b = new QToolButton;
    b->setArrowType(type);
    b->setAccessibleName(name);
    b->setFixedSize(18, 11);
    b->setAutoRepeat(true);
    return b;
}

}  // namespace

SafetySection::SafetySection(SettingsModel& model, KitContext context, QWidget* parent)
    : FormSection("Safety", context, parent), m_model(model) {
    AppState& state = model.state();
    m_confirm = new CanopySwitch(kit::text("Confirm before sending, deleting or paying"),
                                 Binding<bool>{[&state] { return state.settings().confirmRisky(); },
                                               [&state](bool on) { state.settings().setConfirmRisky(on); }},
                                 context);
    addWide(m_confirm);

    m_value = settings::label(QString(), Theme::Typography::number, Theme::Palette::ink2, context);
    m_up = arrow(Qt::UpArrow, kit::text("Increase countdown"));
    m_down = arrow(Qt::DownArrow, kit::text("Decrease countdown"));
    auto* arrows = new QWidget;
    auto* stack = new QVBoxLayout(arrows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_up);
    stack->addWidget(m_down);
    auto step = [&state](int64_t by) {
        state.settings().setCountdown(
            std::clamp(state.settings().countdown() + by, countdownMin, countdownMax));
    };
    QObject::connect(m_up, &QAbstractButton::clicked, this, [step] { step(1); });
    QObject::connect(m_down, &QAbstractButton::clicked, this, [step] { step(-1); });
    addRow(kit::text("Countdown"), settings::hbox({m_value, arrows}, 8));

    m_drive = new CanopySwitch(kit::text("Allow Drive mode"),
                               Binding<bool>{[&state] { return state.settings().driveConsent(); },
                                             [&state](bool on) { state.settings().setDriveConsent(on); }},
                               context);
    auto* driveNote = settings::caption(
        kit::text("Drive uses your real mouse and keyboard. Press Esc twice to stop."), context);
    auto* drive = new QWidget;
    auto* driveColumn = new QVBoxLayout(drive);
    driveColumn->setContentsMargins(0, 0, 0, 0);
    driveColumn->setSpacing(2);
    driveColumn->addWidget(m_drive);
    driveColumn->addWidget(driveNote);
    addWide(drive);

    addRow(kit::text("Stop"), settings::label(kit::text("Esc twice, always on"), Theme::Typography::body,
                                              Theme::Palette::ink2, context));
    refresh();
}

void SafetySection::refresh() {
    const AppState& state = m_model.state();
    m_confirm->refresh();
    m_drive->refresh();
    m_value->setText(kit::qstring(L("%@ s", std::to_string(state.settings().countdown()))));
    m_up->setEnabled(state.settings().countdown() < countdownMax);
    m_down->setEnabled(state.settings().countdown() > countdownMin);
}

}  // namespace taluvar
