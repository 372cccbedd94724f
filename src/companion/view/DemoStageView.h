#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "companion/view/DemoCard.h"
#include "companion/view/ViewContext.h"

namespace taluvar {

// A small mock application window for demo and screenshot scenes: "Directory"
// with a search field, a "Search" button and a result line, over the brand
// gradient. It only shows what its card holds, always in the light scheme.
class DemoStageView final : public QWidget {
  public:
    // The card and the context's sources must outlive the view.
    DemoStageView(DemoCard& card, const ViewContext& context, QWidget* parent = nullptr);

    // Where everything lies in a view of `size`.
    struct Layout {
        QRectF window;
        QRectF lights[3];
        QRectF title;
        QRectF field;
        QRectF fieldText;
        QRectF glass;
        QRectF button;
        QRectF result;
    };
    [[nodiscard]] static Layout layout(QSizeF size);

    struct Outline {
        QColor color;
        double width = 0;
        friend bool operator==(const Outline&, const Outline&) = default;
    };
    // The field's outline: stronger once something is typed.
    [[nodiscard]] static Outline fieldOutline(const QString& query);
    // What the field shows, and in which colour: the query, or the grey placeholder.
    [[nodiscard]] static std::pair<QString, QColor> fieldText(const QString& query);

    [[nodiscard]] QSize sizeHint() const override { return {600, 360}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    DemoCard& m_card;
    ViewContext m_context;
};

}  // namespace taluvar
