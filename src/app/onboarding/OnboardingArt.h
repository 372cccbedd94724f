#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/kit/KitContext.h"
#include "app/onboarding/CompanionArt.h"
#include "app/onboarding/OnboardingPage.h"
#include "companion/model/AppearanceSource.h"

namespace taluvar {

class AppState;

// One provider label of the model page's scene, placed from the scene's centre.
struct ProviderChip {
    std::string_view name;
    double x = 0;
    double y = 0;
};

inline constexpr std::array<ProviderChip, 5> providerChips{{{"OpenRouter", -150, -24},
                                                            {"OpenAI", -55, 14},
                                                            {"Anthropic", 55, -24},
                                                            {"Gemini", 150, 14},
                                                            {"Local", 0, -56}}};

// The chip of the chosen provider's catalogue entry, if it has one.
[[nodiscard]] std::optional<size_t> currentChip(const std::string& provider);

// Four open L-shaped marks with arms of 16 points on the edges of `rect`,
// one at each corner: top left, top right, bottom left, bottom right.
[[nodiscard]] QPainterPath cornerBrackets(const QRectF& rect);

// The light colours of an appearance, with its accent: the illustrations
// are drawn light in either appearance.
class LightAppearance final : public AppearanceSource {
  public:
    explicit LightAppearance(const AppearanceSource& base) : m_base(base) {}
    [[nodiscard]] Color accentColor() const override { return m_base.accentColor(); }
    [[nodiscard]] Appearance appearance() const override { return Appearance::light; }

  private:
    const AppearanceSource& m_base;
};

// The still scene at the top of each first-run page: the companion doing
// what the page asks for. It takes no clicks and is hidden from assistive
// technologies.
class OnboardingArt : public QWidget {
    Q_OBJECT

  public:
    // The slot's height on a page.
    [[nodiscard]] static int slotHeight(OnboardingPage page);
    // Draws a page's scene over the whole of `slot`, in light colours.
    static void paintScene(QPainter& painter, const QRectF& slot, OnboardingPage page, bool replied,
                           const std::string& provider, const CompanionArt& companion, KitContext context);

    OnboardingArt(AppState& state, CompanionArt companion, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] OnboardingPage page() const { return m_page; }
    void setPage(OnboardingPage page);
    [[nodiscard]] bool replied() const { return m_replied; }
    void setReplied(bool replied);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AppState& m_state;
    CompanionArt m_companion;
    KitContext m_context;
    OnboardingPage m_page = OnboardingPage::microphone;
    bool m_replied = false;
};

}  // namespace taluvar
