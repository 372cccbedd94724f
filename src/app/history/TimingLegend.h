#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"

namespace taluvar {

// The key to the timing bars: a swatch and the name of each clock, then the
// hatch and "Waited for you".
class TimingLegend : public QWidget {
    Q_OBJECT

  public:
    explicit TimingLegend(KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
};

}  // namespace taluvar
