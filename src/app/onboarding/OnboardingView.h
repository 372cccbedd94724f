#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <string>

#include "app/kit/KitContext.h"
#include "app/onboarding/CompanionArt.h"
#include "app/onboarding/OnboardingFlow.h"

namespace taluvar {

class ClampedLabel;
class KitLabel;
class LanguageButton;
class OnboardingArt;
class StepIndicator;

// The first-run window's content: the page's illustration, the step
// indicator, the page's title, text and controls, and the language menu in
// the corner. 540 × 470 points.
class OnboardingView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int width = 540;
    static constexpr int height = 470;

    struct Services {
        OnboardingFlow::Services flow;
        KitContext context;
        CompanionArt companion;
        // The clipboard's text for "Paste"; the application's clipboard when unset.
        std::function<std::string()> clipboard;
    };

    // Opens at the page a relaunch stored, else at the first page.
    OnboardingView(AppState& state, Services services, QWidget* parent = nullptr);
    // Opens at `page` with the greeting's answer shown or not, leaving a
    // stored page alone: for screenshots.
    OnboardingView(AppState& state, Services services, OnboardingPage page, bool replied,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    // Called once onboarding is marked done.
    void setFinish(std::function<void()> finish);

    [[nodiscard]] OnboardingFlow& flow() const { return *m_flow; }
    [[nodiscard]] OnboardingArt* art() const { return m_art; }
    [[nodiscard]] StepIndicator* progress() const { return m_progress; }
    [[nodiscard]] KitLabel* title() const { return m_title; }
    [[nodiscard]] ClampedLabel* body() const { return m_body; }
    [[nodiscard]] LanguageButton* languageButton() const { return m_language; }
    // The current page's controls: a PermissionPage, ModelPage, TryItPage or SayHiPage.
    [[nodiscard]] QWidget* content() const { return m_content; }
    [[nodiscard]] KitLabel* relaunchError() const { return m_relaunchError; }
    // The previous page fading out over the new one, while it does.
    [[nodiscard]] bool fading() const;

    [[nodiscard]] QSize sizeHint() const override { return {width, height}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void build();
    void showPage();
    void pageChanged();
    void refresh();

    AppState& m_state;
    Services m_services;
    OnboardingFlow* m_flow;
    OnboardingArt* m_art = nullptr;
    QWidget* m_column = nullptr;
    StepIndicator* m_progress = nullptr;
    KitLabel* m_title = nullptr;
    ClampedLabel* m_body = nullptr;
    QWidget* m_bodyGap = nullptr;
    QWidget* m_content = nullptr;
    KitLabel* m_relaunchError = nullptr;
    LanguageButton* m_language = nullptr;
    QWidget* m_cover = nullptr;
};

}  // namespace taluvar
