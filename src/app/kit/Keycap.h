#pragma once

#include <QString>
#include <QWidget>

#include "app/kit/KitContext.h"

namespace taluvar {

// A key shown as a key cap. Its text is shown as given (a key glyph or name,
// never looked up). Lighting it changes only its border, never its size.
class Keycap : public QWidget {
    Q_OBJECT

  public:
    static constexpr double height = 20;
    static constexpr double sideInset = 6;
    static constexpr double cornerRadius = 5;

    Keycap(const QString& text, bool lit, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] bool lit() const { return m_lit; }
    void setText(const QString& text);
    void setLit(bool lit);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    QString m_text;
    bool m_lit;
};

}  // namespace taluvar
