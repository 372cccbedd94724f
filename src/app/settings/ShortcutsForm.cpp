#include "app/settings/ShortcutsForm.h"

#include <QComboBox>

#include "app/kit/Keycap.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/SecondaryButton.h"
#include "app/settings/FormParts.h"
#include "app/settings/FormSection.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsSymbol.h"
#include "app/settings/ShortcutRecorderButton.h"
#include "companion/model/Theme.h"

namespace taluvar {

ShortcutsForm::ShortcutsForm(SettingsModel& model, KitContext context, QWidget* parent)
    : PaneForm(model, context, parent) {
    AppState& state = model.state();
    auto* keys = new FormSection("Keys", context);

    m_talkKey = settings::picker(kit::text("Push to talk"));
    QObject::connect(m_talkKey, &QComboBox::activated, this, [this, &state] {
        if (std::optional<TalkKey> key = TalkKeys::fromRaw(settings::pickedValue(m_talkKey).toStdString()))
            state.settings().setTalkKey(*key);
    });
    keys->addRow(kit::text("Push to talk"), m_talkKey);

    m_talkMode = settings::picker(kit::text("Talk key mode"));
    QObject::connect(m_talkMode, &QComboBox::activated, this, [this, &state] {
        state.settings().setTalkMode(settings::pickedValue(m_talkMode).toStdString());
    });
    keys->addRow(kit::text("Talk key mode"), m_talkMode);

    m_recorder = new ShortcutRecorderButton(
        model.recorderLabel(), [this](uint32_t code, uint32_t mods) { m_model.recordShortcut(code, mods); },
        model.scanCodes());
    keys->addRow(kit::text("Custom shortcut"), m_recorder);

    auto* warning = new SettingsSymbol("exclamationmark.triangle.fill", 14, Theme::Palette::hold, context);
    m_conflict = settings::label(QString(), Theme::Typography::callout, Theme::Palette::ink, context, true);
    m_useRightOption = new SecondaryButton(kit::text("Use Right Alt"), context);
    QObject::connect(m_useRightOption, &QAbstractButton::clicked, this, [this] { m_model.useRightOption(); });
    m_conflictRow = keys->addWide(settings::hbox({warning, m_conflict, m_useRightOption}, 8));

    keys->addWide(
        settings::caption(kit::text("Hold Right Alt or Right Super to talk without colliding with any app "
                                    "shortcut. You can also record any custom shortcut or turn it off."),
                          context));
    keys->addRow(kit::text("Stop everything"), new Keycap(QStringLiteral("Esc Esc"), false, context));
    keys->addRow(kit::text("Confirm / cancel"),
                 settings::hbox({new Keycap(QStringLiteral("Return"), false, context),
                                 new Keycap(QStringLiteral("Esc"), false, context)},
                                6));
    setSections({keys});
    refresh();
}

void ShortcutsForm::refresh() {
    const AppState& state = m_model.state();
    std::vector<settings::Item> keys;
    for (TalkKey key : m_model.offeredTalkKeys())
        keys.push_back(
            {kit::qstring(std::string(TalkKeys::rawValue(key))), kit::qstring(m_model.talkKeyRowText(key))});
    settings::showItems(m_talkKey, keys,
                        kit::qstring(std::string(TalkKeys::rawValue(state.settings().talkKey()))));
    settings::showItems(m_talkMode,
                        {{QStringLiteral("hold"), kit::text("Hold to talk")},
                         {QStringLiteral("toggle"), kit::text("Tap to toggle continuous voice")}},
                        kit::qstring(state.settings().talkMode()));
    m_recorder->setCurrentLabel(m_model.recorderLabel());
    m_conflictRow->setVisible(state.hotkeyConflict().has_value());
    m_conflict->setText(kit::qstring(state.hotkeyConflict().value_or("")));
}

}  // namespace taluvar
