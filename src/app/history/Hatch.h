#pragma once

#include <QPainter>
#include <QRectF>
#include <QWidget>

#include "app/kit/KitContext.h"

namespace taluvar {

// The pattern of time spent waiting for the user: orange stripes rising at
// 45 degrees, 4 points apart, on a faint orange ground. It fills whatever it
// is given; whoever shows it clips it to a rounded rectangle.
class Hatch : public QWidget {
    Q_OBJECT

  public:
    static constexpr double stripeGap = 4;
    static constexpr double stripeWidth = 1.6;

    explicit Hatch(KitContext context, QWidget* parent = nullptr);

    // Draws the pattern over `rect`, its stripes cut at the painter's clip.
    static void paint(QPainter& painter, const QRectF& rect, const KitContext& context);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
};

}  // namespace taluvar
