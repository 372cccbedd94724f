#include "app/settings/SettingsView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/settings/AboutForm.h"
#include "app/settings/GeneralForm.h"
#include "app/settings/ModelsForm.h"
#include "app/settings/PrivacyForm.h"
#include "app/settings/SafetyForm.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsSidebar.h"
#include "app/settings/ShortcutsForm.h"
#include "app/settings/VoiceForm.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

size_t indexOf(SettingsPane pane) {
    for (size_t i = 0; i < allSettingsPanes.size(); ++i)
        if (allSettingsPanes[i] == pane) return i;
    return 0;
}

}  // namespace

SettingsView::SettingsView(AppState& state, SettingsServices services, KitContext context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_model(std::make_unique<SettingsModel>(state, std::move(services))) {
    setObjectName(QStringLiteral("SettingsView"));
    setWindowTitle(kit::text("Settings"));
    setMinimumSize(minimumWidth, minimumHeight);
    const AppearanceSource& a = *context.appearance;

    // Every control inside takes the accent.
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, kit::qcolor(Theme::Palette::canopy(a)));
    setPalette(tinted);

    m_sidebar = new SettingsSidebar([this](std::optional<SettingsPane> pane) { m_model->selectPane(pane); },
                                    context, this);
    m_sidebar->setFixedWidth(sidebarWidth);

    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, kit::qcolor(Theme::Palette::hairline(a)));
    divider->setPalette(dividerPalette);

    auto* detail = new QWidget(this);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new KitLabel(QString(), Theme::Typography::title, Theme::Palette::ink, context, detail);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(20, 14, 20, 0);
    strip->addWidget(m_title, 1);
    column->addLayout(strip);
    m_stack = new QStackedWidget(detail);
    m_forms = {new GeneralForm(*m_model, context),   new VoiceForm(*m_model, context),
               new ModelsForm(*m_model, context),    new SafetyForm(*m_model, context),
               new ShortcutsForm(*m_model, context), new PrivacyForm(*m_model, context),
               new AboutForm(*m_model, context)};
    for (PaneForm* form : m_forms) m_stack->addWidget(form);
    column->addWidget(m_stack, 1);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(m_sidebar);
    columns->addWidget(divider);
    columns->addWidget(detail, 1);

    // Many fields change in one step (a provider switch writes three): draw once after them.
    QObject::connect(m_model.get(), &SettingsModel::changed, this, [this] {
        if (m_refreshQueued || !isVisible()) return;
        m_refreshQueued = true;
        QTimer::singleShot(0, this, [this] { refresh(); });
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState s) {
                             if (s == Qt::ApplicationActive) m_model->applicationActivated();
                         });
    }
    resize(minimumWidth, minimumHeight);
    for (PaneForm* f : m_forms) f->refresh();
    refresh();
}

SettingsView::~SettingsView() = default;

PaneForm* SettingsView::form(SettingsPane pane) const {
    return m_forms[indexOf(pane)];
}

PaneForm* SettingsView::shownForm() const {
    return form(m_model->state().settingsPane());
}

void SettingsView::refresh() {
    m_refreshQueued = false;
    SettingsPane pane = m_model->state().settingsPane();
    m_sidebar->setSelected(pane);
    m_title->setText(kit::qstring(LDynamic(rawValue(pane))));
    m_stack->setCurrentWidget(form(pane));
    // Only the pane on screen is drawn again; another is refreshed when it is picked.
    form(pane)->refresh();
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window coming back from being minimised was never gone.
    if (event->spontaneous()) return;
    m_model->appeared();
    if (m_sample) putSampleResults();
    refresh();
}

void SettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    m_model->disappeared();
}

void SettingsView::showSample(SettingsPane pane) {
    m_model->state().setSettingsPane(pane);
    m_sample = true;
    putSampleResults();
    refresh();
}

void SettingsView::putSampleResults() {
    if (m_model->state().settingsPane() != SettingsPane::models) return;
    ProviderDiagnostics::TestResult sample;
    sample.ok = true;
    sample.message =
        L("Connected · %@ is ready (%lld ms)", m_model->state().settings().model(), int64_t{412});
    m_model->showSample(sample, {"qwen3-vl-plus", "qwen-vl-max", "qwen3.5-plus", "qwen2.5-vl-72b-instruct"});
}

SettingsView* SettingsView::in(QWidget* window) {
    if (window == nullptr) return nullptr;
    if (auto* view = qobject_cast<SettingsView*>(window)) return view;
    return window->findChild<SettingsView*>();
}

}  // namespace taluvar
