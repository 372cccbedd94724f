#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"

namespace taluvar {

class ClampedLabel;
class KitLabel;
class MiniSpinner;
class OnboardingFlow;
class PrimaryButton;
class SecondaryButton;
class SymbolMark;

// The controls of a permission page: "Allow" (or "Reopen Noravel") and
// "Not now", then whether the grant is there and, while it is missing, what
// to check on this desktop.
class PermissionPage : public QWidget {
    Q_OBJECT

  public:
    PermissionPage(OnboardingFlow& flow, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] PrimaryButton* primary() const { return m_primary; }
    [[nodiscard]] SecondaryButton* notNow() const { return m_notNow; }
    [[nodiscard]] SymbolMark* doneMark() const { return m_done; }
    [[nodiscard]] MiniSpinner* spinner() const { return m_spinner; }
    [[nodiscard]] KitLabel* status() const { return m_status; }
    // What to check on this desktop, shown while the grant is missing.
    [[nodiscard]] ClampedLabel* guidance() const { return m_guidance; }

    void refresh();

  private:
    OnboardingFlow& m_flow;
    PrimaryButton* m_primary;
    SecondaryButton* m_notNow;
    SymbolMark* m_done;
    MiniSpinner* m_spinner;
    KitLabel* m_status;
    ClampedLabel* m_guidance;
};

}  // namespace taluvar
