#pragma once

#include <QPointF>
#include <QWidget>
#include <vector>

#include "app/kit/KitContext.h"

namespace taluvar {

// The key to the timing bars: a swatch and the name of each clock, then the
// hatch and "Waited for you", on as many lines as the width needs.
class TimingLegend : public QWidget {
    Q_OBJECT

  public:
    explicit TimingLegend(KitContext context, QWidget* parent = nullptr);

    // One line wide; narrower, the entries wrap.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Layouts inside a scroll area size by the hint alone, so the wrapped
    // height is asked for as the minimum.
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Where each entry starts, laid out in this width.
    [[nodiscard]] std::vector<QPointF> layout(double width) const;

    KitContext m_context;
};

}  // namespace taluvar
