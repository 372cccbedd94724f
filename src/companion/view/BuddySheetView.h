#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "companion/model/BuddyState.h"
#include "companion/view/BuddyFigure.h"
#include "companion/view/ViewContext.h"

class QTimer;

namespace taluvar {

// A gallery of the buddy's looks: one card per state with the live figure and
// its label pill above a title and a one-line caption. Animates itself from
// the clock while shown; takes no model and no callbacks.
class BuddySheetView final : public QWidget {
  public:
    struct Row {
        BuddyState state;
        QString title;
        QString caption;
    };
    // Seconds since 1 January 2001, 00:00 UTC: the time every card is drawn at.
    using Clock = std::function<double()>;

    // The seven rows of the gallery (there is none for waiting).
    [[nodiscard]] static std::vector<Row> defaultRows();
    // The microphone level the listening card shows at `t`.
    [[nodiscard]] static double micLevel(double t);
    // The heading of a card: "Error" for the error card, its title for the others.
    [[nodiscard]] static QString heading(const Row& row);

    static constexpr double cardWidth = 150;
    static constexpr double stageHeight = 120;
    static constexpr double textHeight = 40;
    static constexpr double cardHeight = stageHeight + textHeight + 2 * 10;
    static constexpr double spacing = 12;
    static constexpr double padding = 16;
    // Where the card of row `index` lies.
    [[nodiscard]] static QRectF cardRect(size_t index);

    // The context's sources must outlive the view; the clock is the system's unless given.
    explicit BuddySheetView(const ViewContext& context, Clock clock = {}, QWidget* parent = nullptr);
    ~BuddySheetView() override;

    [[nodiscard]] const std::vector<Row>& rows() const { return m_rows; }
    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    ViewContext m_context;
    Clock m_clock;
    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<BuddyFigure>> m_figures;
    QTimer* m_timer = nullptr;
};

}  // namespace taluvar
