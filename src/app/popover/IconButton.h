#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <functional>

#include "app/kit/KitContext.h"

namespace taluvar {

// A button drawn without chrome: a face its owner paints in a fixed frame,
// read again at every paint, and an explicit name for screen readers.
class IconButton : public QAbstractButton {
    Q_OBJECT

  public:
    using Face = std::function<void(QPainter&, const QRectF&)>;

    IconButton(QSize frame, Face face, const QString& accessibleName, KitContext context,
               QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return m_frame; }
    [[nodiscard]] QSize minimumSizeHint() const override { return m_frame; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    KitContext m_context;
    QSize m_frame;
    Face m_face;
    bool m_keyboardFocus = false;
};

}  // namespace taluvar
