#pragma once

#include <QAbstractButton>
#include <optional>

#include "app/kit/KitContext.h"
#include "app/kit/Symbol.h"
#include "companion/model/Font.h"

namespace taluvar {

// What the kit's button styles share: a title shown as plain text, an
// optional symbol before it, a frame of the style's height, dimming when
// disabled and a ring while keyboard focus is on it.
class KitButton : public QAbstractButton {
    Q_OBJECT

  public:
    [[nodiscard]] std::optional<Symbol> symbol() const { return m_symbol; }
    void setSymbol(std::optional<Symbol> symbol);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    // `sideInset` and `height` 0: the title's own size.
    KitButton(const QString& title, const Font& font, double sideInset, double height, KitContext context,
              QWidget* parent);

    // Draws the symbol and title centred in `box`.
    void drawTitle(QPainter& painter, const QRectF& box, const QColor& color) const;
    void drawFocusRing(QPainter& painter, const QPainterPath& shape) const;

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    KitContext m_context;

  private:
    [[nodiscard]] double symbolWidth() const;

    std::optional<Symbol> m_symbol;
    double m_sideInset;
    double m_height;
    bool m_keyboardFocus = false;
};

}  // namespace taluvar
