#pragma once

#include <QAbstractButton>
#include <QMenu>
#include <functional>
#include <string>

#include "app/kit/KitContext.h"

namespace taluvar {

// The globe in a pale circle that opens the list of interface languages:
// the system entry first, then every language by its own name, the current
// one checked. Choosing one, the current one too, calls `choose` with its code.
class LanguageButton : public QAbstractButton {
    Q_OBJECT

  public:
    static constexpr int side = 28;

    LanguageButton(std::function<std::string()> current, std::function<void(const std::string&)> choose,
                   KitContext context, QWidget* parent = nullptr);

    // The menu as it opens now; its actions carry the codes as data.
    [[nodiscard]] QMenu* menu();

    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void rebuild();

    std::function<std::string()> m_current;
    std::function<void(const std::string&)> m_choose;
    KitContext m_context;
    QMenu* m_menu;
};

}  // namespace taluvar
