#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"

namespace taluvar {

// The separator between the popover's sections: one line across in the
// hairline colour.
class Hairline : public QWidget {
    Q_OBJECT

  public:
    explicit Hairline(KitContext context, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
};

}  // namespace taluvar
