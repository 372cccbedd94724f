#pragma once

#include <QColor>
#include <QWidget>
#include <optional>
#include <string_view>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "app/kit/Symbol.h"

namespace taluvar {

// A symbol of the settings window, known by the symbol name the panes are
// described with ("gearshape.fill", "cpu", "checkmark.circle.fill", "eye",
// ...). An unknown name draws nothing.
class SettingsSymbol : public QWidget {
    Q_OBJECT

  public:
    SettingsSymbol(std::string_view name, double side, ColorToken color, KitContext context,
                   QWidget* parent = nullptr);

    void setSymbol(std::string_view name, ColorToken color);
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] QSize sizeHint() const override;

    // The symbol a name stands for, if it is one of them.
    [[nodiscard]] static std::optional<Symbol> named(std::string_view name);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string m_name;
    double m_side;
    ColorToken m_color;
    KitContext m_context;
};

}  // namespace taluvar
