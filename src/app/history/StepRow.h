#pragma once

#include <QFont>
#include <QRectF>
#include <QWidget>

#include "app/kit/KitContext.h"
#include "app/state/TaskRecord.h"

namespace taluvar {

// One step of the detail column: its number, command line and words, the
// outcome mark, the timing bar (with the time waited for the user), and the
// total. Accessibility reads it as one element with one label.
class StepRow : public QWidget {
    Q_OBJECT

  public:
    static constexpr double verticalPadding = 9;
    static constexpr double spacing = 10;
    static constexpr double numberWidth = 16;
    static constexpr double textMinimumWidth = 130;
    static constexpr double totalWidth = 52;

    // Where each part sits at the row's current width.
    struct Layout {
        QRectF number, text, mark, timing, bar, waited, total;
    };

    // `number` counts from 1; `scale` is the task's largest step total.
    StepRow(int number, Step step, double scale, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] const Step& step() const { return m_step; }
    [[nodiscard]] Layout layout() const;
    // The timing column's tooltip.
    [[nodiscard]] QString timingTooltip() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    [[nodiscard]] double fixedWidth() const;
    [[nodiscard]] double contentHeight() const;
    [[nodiscard]] double timingHeight() const;

    KitContext m_context;
    int m_number;
    Step m_step;
    double m_scale;
    QFont m_numberFont, m_lineFont, m_textFont, m_waitedFont, m_totalFont;
};

}  // namespace taluvar
