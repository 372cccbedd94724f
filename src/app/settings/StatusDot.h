#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"
#include "app/state/ConnectionStatus.h"

namespace taluvar {

class KitLabel;

// The connection's state as a coloured dot and a word.
class StatusDot : public QWidget {
    Q_OBJECT

  public:
    explicit StatusDot(KitContext context, QWidget* parent = nullptr);
    void setStatus(const ConnectionStatus& status);
    [[nodiscard]] QString text() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    ConnectionStatus m_status;
    KitLabel* m_word;
};

}  // namespace taluvar
