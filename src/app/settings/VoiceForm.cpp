#include "app/settings/VoiceForm.h"

#include <QComboBox>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/settings/FormParts.h"
#include "app/settings/FormSection.h"
#include "app/settings/SettingsModel.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

std::vector<settings::Item> items(const std::vector<SettingsModel::Choice>& choices) {
    std::vector<settings::Item> out;
    for (const auto& c : choices) out.push_back({kit::qstring(c.value), kit::qstring(c.title)});
    return out;
}

}  // namespace

VoiceForm::VoiceForm(SettingsModel& model, KitContext context, QWidget* parent)
    : PaneForm(model, context, parent) {
    AppState& state = model.state();

    auto* live = new FormSection("Live mode", context);
    m_live = settings::picker(kit::text("Live engine"));
    QObject::connect(m_live, &QComboBox::activated, this, [this, &state] {
        state.settings().setLiveProvider(settings::pickedValue(m_live).toStdString());
    });
    live->addRow(kit::text("Live engine"), m_live);
    m_liveDescription = settings::caption(QString(), context);
    live->addWide(m_liveDescription);

    auto* voice = new FormSection("Voice", context);
    voice->addRow(
        kit::text("Microphone"),
        settings::label(kit::text("System default"), Theme::Typography::body, Theme::Palette::ink2, context));
    voice->addRow(kit::text("Format"),
                  settings::label(kit::text("24 kHz mono, 40 ms chunks"), Theme::Typography::mono,
                                  Theme::Palette::ink2, context));
    voice->addWide(settings::caption(
        kit::text("The microphone opens only while you hold the talk keys or when Live mode is on."),
        context));

    auto* speech = new FormSection("Speech to text", context);
    m_engine = settings::picker(kit::text("Transcribe with"));
    QObject::connect(m_engine, &QComboBox::activated, this, [this, &state] {
        state.settings().setVoiceEngine(settings::pickedValue(m_engine).toStdString());
    });
    speech->addRow(kit::text("Transcribe with"), m_engine);
    m_now = settings::caption(QString(), context);
    speech->addWide(m_now);
    m_locale = settings::picker(kit::text("Language you speak"));
    QObject::connect(m_locale, &QComboBox::activated, this, [this, &state] {
        state.settings().setVoiceLocale(settings::pickedValue(m_locale).toStdString());
    });
    speech->addRow(kit::text("Language you speak"), m_locale);
    speech->addWide(
        settings::caption(kit::text("On-device speech recognition needs to know the language you speak. "
                                    "Languages work offline when their speech model is installed."),
                          context));

    setSections({live, voice, speech});
    refresh();
}

void VoiceForm::refresh() {
    const AppState& state = m_model.state();
    settings::showItems(m_live, items(SettingsModel::liveEngines()),
                        kit::qstring(state.settings().liveProvider()));
    m_liveDescription->setText(kit::qstring(state.liveEngineDescription()));
    settings::showItems(m_engine, items(SettingsModel::voiceEngines()),
                        kit::qstring(state.settings().voiceEngine()));
    m_now->setText(kit::qstring(m_model.voiceNowLine()));
    settings::showItems(m_locale, items(m_model.voiceLocales()),
                        kit::qstring(state.settings().voiceLocale()));
}

}  // namespace taluvar
