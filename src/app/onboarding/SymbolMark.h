#pragma once

#include <QWidget>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "app/kit/Symbol.h"

namespace taluvar {

// One icon at the size of a text of `fontSize` points, in a theme colour.
class SymbolMark : public QWidget {
    Q_OBJECT

  public:
    SymbolMark(Symbol symbol, double fontSize, ColorToken color, KitContext context,
               QWidget* parent = nullptr);

    [[nodiscard]] Symbol symbol() const { return m_symbol; }
    void setSymbol(Symbol symbol);
    void setColor(ColorToken color);
    [[nodiscard]] QColor color() const;

    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Symbol m_symbol;
    double m_fontSize;
    ColorToken m_color;
    KitContext m_context;
};

// The small spinning wheel of something under way.
class MiniSpinner : public QWidget {
    Q_OBJECT

  public:
    static constexpr double side = 12;

    explicit MiniSpinner(KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {static_cast<int>(side), static_cast<int>(side)}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    KitContext m_context;
    int m_timer = 0;
    int m_phase = 0;
};

}  // namespace taluvar
