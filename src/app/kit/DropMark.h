#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"

namespace taluvar {

// The application's mark: its icon, a quarter larger than the size given.
class DropMark : public QWidget {
    Q_OBJECT

  public:
    DropMark(double size, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] double markSize() const { return m_size; }
    // The side of the square the icon fills.
    [[nodiscard]] double side() const { return m_size * 1.25; }

    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    double m_size;
};

}  // namespace taluvar
