#include "app/onboarding/OnboardingView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/MotionValue.h"
#include "app/onboarding/ClampedText.h"
#include "app/onboarding/LanguageButton.h"
#include "app/onboarding/ModelPage.h"
#include "app/onboarding/OnboardingArt.h"
#include "app/onboarding/PermissionPage.h"
#include "app/onboarding/SayHiPage.h"
#include "app/onboarding/StepIndicator.h"
#include "app/onboarding/TryItPage.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

constexpr int languageTop = 10;
constexpr int languageRight = 12;

// The page that was shown, fading out over the new one.
class FadeCover : public QWidget {
  public:
    FadeCover(QPixmap picture, const Animation& animation, QWidget* parent)
        : QWidget(parent), m_picture(std::move(picture)), m_animation(animation) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        const double seconds = kit::settleSeconds(animation);
        m_run.setStartValue(0.0);
        m_run.setEndValue(seconds);
        m_run.setDuration(static_cast<int>(std::ceil(seconds * 1000)));
        QObject::connect(&m_run, &QVariantAnimation::valueChanged, this, [this](const QVariant& s) {
            m_opacity = 1 - kit::progress(m_animation, s.toDouble());
            update();
        });
        QObject::connect(&m_run, &QVariantAnimation::finished, this, [this] { hide(); });
        raise();
        show();
        m_run.start();
    }

    [[nodiscard]] bool running() const { return isVisible(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(std::clamp(m_opacity, 0.0, 1.0));
        painter.drawPixmap(0, 0, m_picture);
    }

  private:
    QPixmap m_picture;
    Animation m_animation;
    QVariantAnimation m_run;
    double m_opacity = 1;
};

}  // namespace

OnboardingView::OnboardingView(AppState& state, Services services, QWidget* parent)
    : QWidget(parent), m_state(state), m_services(std::move(services)) {
    m_flow = new OnboardingFlow(state, m_services.flow, this);
    build();
}

OnboardingView::OnboardingView(AppState& state, Services services, OnboardingPage page, bool replied,
                               QWidget* parent)
    : QWidget(parent), m_state(state), m_services(std::move(services)) {
    m_flow = new OnboardingFlow(state, m_services.flow, page, replied, this);
    build();
}

OnboardingView::~OnboardingView() = default;

void OnboardingView::setFinish(std::function<void()> finish) {
    m_flow->onFinish = std::move(finish);
}

bool OnboardingView::fading() const {
    return m_cover && m_cover->isVisible();
}

void OnboardingView::build() {
    if (!m_services.clipboard) {
        m_services.clipboard = [] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            return clipboard ? clipboard->text().toStdString() : std::string();
        };
    }
    const KitContext context = m_services.context;
    setFixedSize(width, height);
    setAutoFillBackground(false);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_art = new OnboardingArt(m_state, m_services.companion, context);
    m_art->setReplied(m_flow->replied());
    root->addWidget(m_art);

    m_column = new QWidget;
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(32, 18, 32, 22);
    column->setSpacing(0);
    m_progress = new StepIndicator(context);
    column->addWidget(m_progress);
    column->addSpacing(14);
    m_title = new KitLabel({}, Theme::Typography::display, Theme::Palette::ink, context);
    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    m_title->setFont(titleFont);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_body = new ClampedLabel({}, Theme::Typography::body, Theme::Palette::ink2, 2, context);
    column->addWidget(m_body);
    m_bodyGap = new QWidget;
    column->addWidget(m_bodyGap);
    m_content = new QWidget;
    column->addWidget(m_content);
    m_relaunchError = new KitLabel({}, Theme::Typography::caption, Theme::Palette::cutaway, context);
    m_relaunchError->setWordWrap(true);
    m_relaunchError->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_relaunchError);
    column->addStretch(1);
    root->addWidget(m_column, 1);

    m_language =
        new LanguageButton([this] { return m_state.settings().uiLanguage(); },
                           [this](const std::string& code) { m_flow->chooseLanguage(code); }, context, this);
    m_language->raise();

    QObject::connect(m_flow, &OnboardingFlow::pageChanged, this, &OnboardingView::pageChanged);
    QObject::connect(m_flow, &OnboardingFlow::changed, this, &OnboardingView::refresh);
    showPage();
}

void OnboardingView::showPage() {
    const OnboardingPage page = m_flow->page();
    const OnboardingCopy copy = m_flow->copy();
    const KitContext context = m_services.context;
    m_art->setPage(page);
    m_progress->setPage(page);
    m_title->setText(kit::text(copy.title));
    m_body->setFullText(kit::text(copy.body));
    m_bodyGap->setFixedHeight(page == OnboardingPage::model ? 12 : 18);

    auto* layout = static_cast<QVBoxLayout*>(m_column->layout());
    QWidget* content = nullptr;
    switch (page) {
        case OnboardingPage::microphone:
        case OnboardingPage::screen:
        case OnboardingPage::accessibility:
            content = new PermissionPage(*m_flow, context);
            break;
        case OnboardingPage::model:
            content = new ModelPage(*m_flow, m_services.clipboard, context);
            break;
        case OnboardingPage::tryIt:
            content = new TryItPage(*m_flow, context);
            break;
        case OnboardingPage::sayHi:
            content = new SayHiPage(*m_flow, context);
            break;
    }
    QLayoutItem* old = layout->replaceWidget(m_content, content);
    delete old;
    m_content->hide();
    m_content->deleteLater();
    m_content = content;
    refresh();
}

void OnboardingView::pageChanged() {
    // The page shown so far fades out over the new one.
    QPixmap before;
    if (isVisible()) before = grab();
    showPage();
    if (before.isNull()) return;
    delete m_cover;
    m_cover = new FadeCover(before, Theme::Motion::soft(*m_services.context.options), this);
}

void OnboardingView::refresh() {
    const std::optional<std::string>& error = m_flow->relaunchError();
    m_relaunchError->setVisible(error.has_value());
    if (error) m_relaunchError->setText(QString::fromStdString(*error));
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kit::qcolor(Theme::Palette::surface(*m_services.context.appearance)));
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_language->move(QWidget::width() - languageRight - LanguageButton::side, languageTop);
    if (m_cover) m_cover->setGeometry(rect());
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_flow->windowShown();
}

void OnboardingView::hideEvent(QHideEvent* event) {
    m_flow->windowHidden();
    QWidget::hideEvent(event);
}

}  // namespace taluvar
