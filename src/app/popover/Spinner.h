#pragma once

#include <QTimer>
#include <QWidget>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"

namespace taluvar {

// A small indeterminate progress spinner, centred in its frame. It turns only
// while shown, and stands still under Reduce Motion.
class Spinner : public QWidget {
    Q_OBJECT

  public:
    static constexpr int side = 12;

    Spinner(ColorToken color, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] bool turning() const { return m_turn.isActive(); }
    [[nodiscard]] QSize sizeHint() const override { return size(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    KitContext m_context;
    ColorToken m_color;
    QTimer m_turn;
    int m_phase = 0;
};

}  // namespace taluvar
