#include "app/settings/ModelsForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/kit/CanopySwitch.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/SecondaryButton.h"
#include "app/settings/FormParts.h"
#include "app/settings/FormSection.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsSymbol.h"
#include "app/settings/StatusDot.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"
#include "core/wire/Taluvar.h"

namespace taluvar {

namespace {

QProgressBar* spinner() {
    auto* s = new QProgressBar;
    s->setRange(0, 0);
    s->setTextVisible(false);
    s->setFixedSize(14, 6);
    s->hide();
    return s;
}

// A button showing a spinner while its check runs, then its title.
QAbstractButton* checkButton(const QString& title, QProgressBar* spin, KitContext context, QWidget** holder) {
    auto* button = new SecondaryButton(title, context);
    *holder = settings::hbox({spin, button}, 5);
    return button;
}

QIcon symbolIcon(std::string_view name, double side, const QColor& color) {
    QPixmap pixmap(static_cast<int>(side * 2), static_cast<int>(side * 2));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (std::optional<Symbol> symbol = SettingsSymbol::named(name))
        kit::drawSymbol(painter, *symbol, QPointF(side / 2, side / 2), side, FontWeight::regular, color);
    return QIcon(pixmap);
}

}  // namespace

ModelsForm::ModelsForm(SettingsModel& model, KitContext context, QWidget* parent)
    : PaneForm(model, context, parent) {
    setSections({modelSection(), keysSection(), brainSection()});
    refresh();
}

QWidget* ModelsForm::modelSection() {
    auto* section = new FormSection("Model", m_context);

    m_provider = settings::picker(kit::text("Provider"));
    section->addRow(kit::text("Provider"), m_provider);
    QObject::connect(m_provider, &QComboBox::activated, this,
                     [this] { m_model.chooseProvider(settings::pickedValue(m_provider).toStdString()); });

    m_modelField = settings::field(QString(), 230, true, m_context);
    m_modelField->setAccessibleName(kit::text("Model"));
    QObject::connect(m_modelField, &QLineEdit::textEdited, this,
                     [this](const QString& text) { m_model.editModel(text.toStdString()); });
    QObject::connect(m_modelField, &QLineEdit::returnPressed, this, [this] { m_model.commitModel(); });
    m_presets = new QToolButton;
    m_presets->setText(kit::text("Presets"));
    m_presets->setToolTip(kit::text("Pick a model"));
    m_presets->setPopupMode(QToolButton::InstantPopup);
    m_presets->setMinimumWidth(m_presets->sizeHint().width() + 14);
    m_presetsMenu = new QMenu(m_presets);
    m_presets->setMenu(m_presetsMenu);
    QObject::connect(m_presetsMenu, &QMenu::triggered, this, [this](QAction* action) {
        m_model.choosePreset(action->data().toString().toStdString());
    });
    section->addRow(kit::text("Model"), settings::hbox({m_modelField, m_presets}, 8));

    m_region = settings::picker(kit::text("Region"));
    QObject::connect(m_region, &QComboBox::activated, this, [this] {
        m_model.chooseRegion(settings::pickedValue(m_region).toStdString());
        refresh();
    });
    m_regionRow = section->addRow(kit::text("Region"), m_region);

    m_baseField = settings::field(QString(), 280, true, m_context);
    m_baseField->setAccessibleName(kit::text("API base URL"));
    QObject::connect(m_baseField, &QLineEdit::textEdited, this,
                     [this](const QString& text) { m_model.editBaseURL(text.toStdString()); });
    QObject::connect(m_baseField, &QLineEdit::returnPressed, this, [this] { m_model.commitBaseURL(); });
    m_reset = new SecondaryButton(kit::text("Reset"), m_context);
    QObject::connect(m_reset, &QAbstractButton::clicked, this, [this] { m_model.resetBaseURL(); });
    m_baseRow = section->addRow(kit::text("API base URL"), settings::hbox({m_baseField, m_reset}, 6));

    QWidget* testBox = nullptr;
    QWidget* fetchBox = nullptr;
    m_testSpinner = spinner();
    m_fetchSpinner = spinner();
    m_test = checkButton(kit::text("Test connection"), m_testSpinner, m_context, &testBox);
    m_fetch = checkButton(kit::text("Fetch models"), m_fetchSpinner, m_context, &fetchBox);
    QObject::connect(m_test, &QAbstractButton::clicked, this, [this] { m_model.runConnectionTest(); });
    QObject::connect(m_fetch, &QAbstractButton::clicked, this, [this] { m_model.runFetchModels(); });
    m_status = new StatusDot(m_context);
    m_testRow = section->addWide(settings::hbox({testBox, fetchBox, nullptr, m_status}, 8));

    auto* result = new QWidget;
    auto* resultColumn = new QVBoxLayout(result);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(3);
    m_resultSymbol = new SettingsSymbol("checkmark.circle.fill", 14, Theme::Palette::landed, m_context);
    m_message = settings::label(QString(), Theme::Typography::callout, Theme::Palette::ink, m_context, true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* messageRow = new QHBoxLayout;
    messageRow->setSpacing(6);
    messageRow->addWidget(m_resultSymbol, 0, Qt::AlignTop);
    messageRow->addWidget(m_message, 1);
    resultColumn->addLayout(messageRow);
    m_detail = settings::label(QString(), Theme::Typography::mono, Theme::Palette::ink3, m_context, true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->setContentsMargins(20, 0, 0, 0);
    resultColumn->addWidget(m_detail);
    m_resultRow = section->addWide(result);

    m_fetchLine =
        settings::label(QString(), Theme::Typography::caption, Theme::Palette::landed, m_context, true);
    m_fetchRow = section->addWide(m_fetchLine);
    return section;
}

QWidget* ModelsForm::keysSection() {
    auto* section = new FormSection("API keys", m_context);
    m_keyPicker = settings::picker(kit::text("Key"));
    m_keyPicker->setFont(kit::qfont(Theme::Typography::mono));
    QObject::connect(m_keyPicker, &QComboBox::activated, this,
                     [this] { m_model.chooseKeyAccount(settings::pickedValue(m_keyPicker).toStdString()); });
    section->addRow(kit::text("Key"), m_keyPicker);

    m_replace = new SecondaryButton(kit::text("Replace"), m_context);
    m_remove = new SecondaryButton(kit::text("Remove"), m_context);
    QObject::connect(m_replace, &QAbstractButton::clicked, this, [this] { m_model.replaceKey(); });
    QObject::connect(m_remove, &QAbstractButton::clicked, this, [this] { m_model.removeKey(); });
    m_savedRow =
        section->addRow(kit::text("Saved in the login keyring"), settings::hbox({m_replace, m_remove}, 8));

    m_keyField = settings::field(kit::text("Paste the key"), 0, false, m_context);
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(m_keyField, &QLineEdit::textEdited, this,
                     [this](const QString& text) { m_model.editKeyDraft(text.toStdString()); });
    QObject::connect(m_keyField, &QLineEdit::returnPressed, this, [this] { m_model.saveCurrentKey(); });
    auto* eye = new QToolButton;
    eye->setAutoRaise(true);
    eye->setIconSize(QSize(14, 14));
    m_eye = eye;
    QObject::connect(m_eye, &QAbstractButton::clicked, this, [this] { m_model.toggleShowKey(); });
    m_paste = new SecondaryButton(kit::text("Paste"), m_context);
    m_save = new SecondaryButton(kit::text("Save"), m_context);
    QObject::connect(m_paste, &QAbstractButton::clicked, this, [this] { m_model.pasteKey(); });
    QObject::connect(m_save, &QAbstractButton::clicked, this, [this] { m_model.saveCurrentKey(); });
    QWidget* entry = settings::hbox({m_keyField, m_eye, m_paste, m_save}, 6);
    m_entryRow = section->addWide(entry);

    auto* failed = new QLabel(kit::text("Could not save to the login keyring. Try again."));
    failed->setTextFormat(Qt::PlainText);
    QPalette red = failed->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x26, 0x26));
    failed->setPalette(red);
    m_failedRow = section->addWide(failed);

    m_hint = settings::label(QString(), Theme::Typography::caption, Theme::Palette::ink3, m_context, true);
    m_hintRow = section->addWide(m_hint);
    section->addWide(settings::caption(
        kit::text(
            "Keys stay in your login keyring. Noravel hands them to the brain it starts on this computer; "
            "they are never written to files. A brain you start yourself reads environment variables."),
        m_context));
    return section;
}

QWidget* ModelsForm::brainSection() {
    AppState& state = m_model.state();
    auto* section = new FormSection("Brain", m_context);
    m_brainURL = settings::field(kit::qstring(std::string(Taluvar::defaultBrainURL)), 240, true, m_context);
    m_brainURL->setAccessibleName(kit::text("Brain URL"));
    QObject::connect(m_brainURL, &QLineEdit::textEdited, this,
                     [&state](const QString& text) { state.settings().setBrainURL(text.toStdString()); });
    m_retry = new SecondaryButton(kit::text("Retry"), m_context);
    QObject::connect(m_retry, &QAbstractButton::clicked, this, [this] { m_model.retry(); });
    section->addRow(kit::text("Brain URL"), settings::hbox({m_brainURL, m_retry}, 8));

    m_note = settings::label(QString(), Theme::Typography::callout, Theme::Palette::ink2, m_context, true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_noteRow = section->addWide(m_note);

    m_autoStart =
        new CanopySwitch(kit::text("Start the brain automatically"),
                         Binding<bool>{[&state] { return state.settings().autoStartBrain(); },
                                       [&state](bool on) { state.settings().setAutoStartBrain(on); }},
                         m_context);
    auto* autoStart = new QWidget;
    auto* column = new QVBoxLayout(autoStart);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_autoStart);
    column->addWidget(settings::caption(
        kit::text("When nothing answers at a local brain URL, Noravel starts one with your model and keys."),
        m_context));
    section->addWide(autoStart);
    return section;
}

void ModelsForm::refresh() {
    refreshModel();
    refreshKeys();
    refreshBrain();
}

void ModelsForm::refreshModel() {
    const AppState& state = m_model.state();
    const BrainLaunch::Provider& row = m_model.row();

    std::vector<settings::Item> providers;
    for (const BrainLaunch::Provider& p : BrainLaunch::providers())
        providers.push_back({kit::qstring(p.name), kit::qstring(LDynamic(p.name))});
    settings::showItems(m_provider, providers, kit::qstring(m_model.pickedProvider().value_or("")));

    m_modelField->setPlaceholderText(kit::qstring(row.defaultModel));
    settings::showText(m_modelField, state.settings().model());
    m_presets->setVisible(m_model.showsPresets());
    m_presetsMenu->clear();
    SettingsModel::PresetMenu menu = m_model.presets();
    auto addSection = [this](const std::string& title, const std::vector<std::string>& ids) {
        if (ids.empty()) return;
        m_presetsMenu->addSection(kit::qstring(title));
        for (const std::string& id : ids)
            m_presetsMenu->addAction(kit::qstring(id))->setData(kit::qstring(id));
    };
    addSection(L("Available on your account"), menu.available);
    addSection(L("Recommended vision models"), menu.recommended);

    const bool endpoints = m_model.showsEndpointRows();
    std::vector<SettingsModel::RegionEntry> regions = m_model.regions();
    m_regionRow->setVisible(endpoints && !regions.empty());
    std::vector<settings::Item> regionItems;
    for (const auto& r : regions) regionItems.push_back({kit::qstring(r.tag), kit::qstring(r.label)});
    settings::showItems(m_region, regionItems, kit::qstring(m_model.regionSelection()));

    m_baseRow->setVisible(endpoints);
    m_baseField->setPlaceholderText(kit::qstring(row.defaultBaseURL));
    settings::showText(m_baseField, m_model.baseURLField());
    m_reset->setVisible(m_model.showsReset());

    m_testRow->setVisible(endpoints);
    m_test->setEnabled(!m_model.testingConnection());
    m_testSpinner->setVisible(m_model.testingConnection());
    m_fetch->setEnabled(!m_model.fetchingModels());
    m_fetchSpinner->setVisible(m_model.fetchingModels());
    m_status->setStatus(state.status());

    const auto& result = m_model.testResult();
    m_resultRow->setVisible(endpoints && result.has_value());
    if (result) {
        m_resultSymbol->setSymbol(
            result->ok ? "checkmark.circle.fill" : "exclamationmark.triangle.fill",
            result->ok ? ColorToken(Theme::Palette::landed) : ColorToken(Theme::Palette::cutaway));
        m_message->setText(kit::qstring(result->message));
        m_message->setColor(result->ok ? ColorToken(Theme::Palette::ink)
                                       : ColorToken(Theme::Palette::cutaway));
        const bool detail = result->detail && !result->detail->empty();
        m_detail->setVisible(detail);
        m_detail->setText(detail ? kit::qstring(*result->detail) : QString());
    }
    std::optional<SettingsModel::FetchLine> line = m_model.fetchLine();
    m_fetchRow->setVisible(endpoints && line.has_value());
    if (line) {
        m_fetchLine->setText(kit::qstring(line->text));
        m_fetchLine->setColor(line->error ? ColorToken(Theme::Palette::cutaway)
                                          : ColorToken(Theme::Palette::landed));
    }
}

void ModelsForm::refreshKeys() {
    std::vector<settings::Item> accounts;
    for (const std::string& account : BrainLaunch::keyAccounts())
        accounts.push_back({kit::qstring(account), kit::qstring(m_model.labelForKeyAccount(account))});
    settings::showItems(m_keyPicker, accounts, kit::qstring(m_model.keyAccount()));

    const bool saved = m_model.showsSavedRow();
    m_savedRow->setVisible(saved);
    m_entryRow->setVisible(!saved);
    m_keyField->setEchoMode(m_model.showKey() ? QLineEdit::Normal : QLineEdit::Password);
    settings::showText(m_keyField, m_model.keyDraft());
    const char* eye = m_model.showKey() ? "eye.slash" : "eye";
    m_eye->setIcon(symbolIcon(eye, 14, kit::qcolor(Theme::Palette::ink2, m_context)));
    m_eye->setToolTip(kit::text(m_model.showKey() ? "Hide key" : "Show key"));
    m_eye->setAccessibleName(m_eye->toolTip());
    m_save->setEnabled(m_model.canSaveKey());
    m_failedRow->setVisible(m_model.saveFailed());
    std::optional<std::string> hint = m_model.keyHint();
    m_hintRow->setVisible(hint.has_value());
    m_hint->setText(kit::qstring(hint.value_or("")));
}

void ModelsForm::refreshBrain() {
    const AppState& state = m_model.state();
    settings::showText(m_brainURL, state.settings().brainURL());
    m_retry->setVisible(m_model.showsRetry());
    m_noteRow->setVisible(state.brainNote().has_value());
    m_note->setText(kit::qstring(state.brainNote().value_or("")));
    m_autoStart->refresh();
}

}  // namespace taluvar
