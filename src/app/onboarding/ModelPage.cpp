#include "app/onboarding/ModelPage.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/LinkButton.h"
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

// The eye of the key field: a button without chrome around its symbol.
class EyeButton : public QToolButton {
  public:
    EyeButton(SymbolMark* mark, QWidget* parent = nullptr) : QToolButton(parent) {
        setAutoRaise(true);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(mark, 0, Qt::AlignCenter);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(22, 22);
    }

  protected:
    void paintEvent(QPaintEvent*) override {}
};

QString qstr(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

ModelPage::ModelPage(OnboardingFlow& flow, std::function<std::string()> clipboard, KitContext context,
                     QWidget* parent)
    : QWidget(parent), m_flow(flow), m_clipboard(std::move(clipboard)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Provider and model.
    auto* choice = new QHBoxLayout;
    choice->setSpacing(8);
    m_provider = new QComboBox;
    m_provider->setFixedWidth(130);
    m_provider->setAccessibleName(kit::text("Provider"));
    for (const BrainLaunch::Provider& p : BrainLaunch::providers())
        m_provider->addItem(qstr(LDynamic(p.name)), qstr(p.name));
    m_model = new QLineEdit;
    m_model->setPlaceholderText(kit::text("Model"));
    m_model->setAccessibleName(kit::text("Model"));
    m_model->setFont(kit::qfont(Theme::Typography::mono));
    choice->addWidget(m_provider);
    choice->addWidget(m_model, 1);
    column->addLayout(choice);
    column->addSpacing(8);

    // The stored key.
    m_savedRow = new QWidget;
    auto* saved = new QHBoxLayout(m_savedRow);
    saved->setContentsMargins(0, 0, 0, 4);
    saved->setSpacing(6);
    saved->addWidget(new SymbolMark(Symbol::checkmarkCircleFill, 12, Theme::Palette::landed, context));
    m_savedText = new KitLabel({}, Theme::Typography::callout, Theme::Palette::ink2, context);
    saved->addWidget(m_savedText);
    saved->addStretch();
    m_replace = new LinkButton(kit::text("Replace"), Theme::Palette::ink2, context);
    saved->addWidget(m_replace);
    column->addWidget(m_savedRow);

    // A key to type or paste.
    m_entryRow = new QWidget;
    auto* entry = new QHBoxLayout(m_entryRow);
    entry->setContentsMargins(0, 0, 0, 4);
    entry->setSpacing(6);
    m_key = new QLineEdit;
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setAccessibleName(kit::text("API key"));
    m_eyeMark = new SymbolMark(Symbol::eye, 12, Theme::Palette::ink2, context);
    m_eye = new EyeButton(m_eyeMark);
    m_paste = new SecondaryButton(kit::text("Paste"), context);
    m_save = new SecondaryButton(kit::text("Save"), context);
    entry->addWidget(m_key, 1);
    entry->addWidget(m_eye);
    entry->addWidget(m_paste);
    entry->addWidget(m_save);
    column->addWidget(m_entryRow);

    m_failure = new KitLabel(kit::text("Could not save to the login keyring. Try again."),
                             Theme::Typography::caption, Theme::Palette::cutaway, context);
    m_failure->setContentsMargins(0, 0, 0, 4);
    column->addWidget(m_failure);

    m_hint = new ClampedLabel({}, Theme::Typography::caption, Theme::Palette::ink3, 2, context);
    column->addWidget(m_hint);
    column->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_continue = new PrimaryButton(kit::text("Continue"), context);
    m_useDemo = new LinkButton(kit::text("Use the Demo model"), Theme::Palette::ink2, context);
    buttons->addWidget(m_continue);
    buttons->addWidget(m_useDemo);
    buttons->addStretch();
    column->addLayout(buttons);

    QObject::connect(m_provider, &QComboBox::activated, this, [this](int index) {
        m_flow.chooseProvider(m_provider->itemData(index).toString().toStdString());
    });
    QObject::connect(m_model, &QLineEdit::textEdited, this,
                     [this](const QString& text) { m_flow.state().settings().setModel(text.toStdString()); });
    QObject::connect(m_key, &QLineEdit::textEdited, this,
                     [this](const QString& text) { m_flow.setKeyDraft(text.toStdString()); });
    QObject::connect(m_key, &QLineEdit::returnPressed, this, [this] { (void)m_flow.saveKey(); });
    QObject::connect(m_eye, &QAbstractButton::clicked, &m_flow, &OnboardingFlow::toggleShowKey);
    QObject::connect(m_paste, &QAbstractButton::clicked, this, [this] {
        if (m_clipboard) m_flow.paste(m_clipboard());
    });
    QObject::connect(m_save, &QAbstractButton::clicked, this, [this] { (void)m_flow.saveKey(); });
    QObject::connect(m_replace, &QAbstractButton::clicked, &m_flow, &OnboardingFlow::replaceKey);
    QObject::connect(m_continue, &QAbstractButton::clicked, &m_flow, &OnboardingFlow::continueFromModel);
    QObject::connect(m_useDemo, &QAbstractButton::clicked, &m_flow, &OnboardingFlow::useDemoModel);
    QObject::connect(&m_flow, &OnboardingFlow::changed, this, &ModelPage::refresh);
    QObject::connect(&m_flow.state(), &AppState::changed, this, [this](AppState::Field field) {
        if (field == AppState::Field::provider || field == AppState::Field::model) refresh();
    });
    refresh();
}

void ModelPage::refresh() {
    const AppState& state = m_flow.state();
    const BrainLaunch::Provider& provider = BrainLaunch::provider(state.settings().provider());
    const int index = m_provider->findData(qstr(provider.name));
    if (index != m_provider->currentIndex()) m_provider->setCurrentIndex(index);
    if (m_model->text() != qstr(state.settings().model())) m_model->setText(qstr(state.settings().model()));

    const bool keyed = provider.keyAccount.has_value();
    const bool hasKey = m_flow.hasKey();
    const bool showSaved = keyed && hasKey && m_flow.keyDraft().empty();
    m_savedRow->setVisible(showSaved);
    m_entryRow->setVisible(keyed && !showSaved);
    if (keyed) m_savedText->setText(qstr(L("%@ saved in the login keyring", *provider.keyAccount)));

    m_key->setEchoMode(m_flow.showKey() ? QLineEdit::Normal : QLineEdit::Password);
    if (m_key->text() != qstr(m_flow.keyDraft())) m_key->setText(qstr(m_flow.keyDraft()));
    m_key->setPlaceholderText(qstr(L("Paste your %@ key", provider.name)));
    m_eyeMark->setSymbol(m_flow.showKey() ? Symbol::eyeSlash : Symbol::eye);
    m_eye->setToolTip(kit::text(m_flow.showKey() ? "Hide key" : "Show key"));
    m_eye->setAccessibleName(m_eye->toolTip());
    m_save->setEnabled(!m_flow.draftIsBlank());
    m_failure->setVisible(keyed && m_flow.saveFailed());

    m_hint->setFullText(qstr(LDynamic(provider.keyHint)));
    m_useDemo->setVisible(!hasKey);
}

}  // namespace taluvar
