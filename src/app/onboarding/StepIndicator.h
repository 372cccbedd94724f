#pragma once

#include <QString>
#include <QWidget>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "app/onboarding/OnboardingPage.h"

namespace taluvar {

// One capsule per page, the current one in the accent, earlier ones at half
// of it and later ones in the strong hairline colour, then "Step n of 6".
// One element for assistive technologies, named by the step text.
class StepIndicator : public QWidget {
    Q_OBJECT

  public:
    explicit StepIndicator(KitContext context, QWidget* parent = nullptr);

    void setPage(OnboardingPage page);
    [[nodiscard]] QString stepText() const;
    // The colour the capsule of `page` is drawn in.
    [[nodiscard]] QColor capsuleColor(OnboardingPage page) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    OnboardingPage m_page = OnboardingPage::microphone;
};

}  // namespace taluvar
