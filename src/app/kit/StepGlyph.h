#pragma once

#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <optional>

#include "app/kit/KitContext.h"
#include "app/kit/Symbol.h"
#include "companion/model/Color.h"

namespace taluvar {

// The 16 × 16 status mark of a task step. It keeps no timer: the active
// dot's pulse is a function of the time it is drawn with, so a caller that
// redraws it with a new time moves the pulse.
class StepGlyph : public QWidget {
    Q_OBJECT

  public:
    static constexpr double side = 16;

    // Where the step stands.
    enum class Status { done, active, waiting, todo, failed };

    // What one glyph draws, decided apart from any painter.
    struct Look {
        std::optional<Color> disc;  // filling the whole frame
        std::optional<Color> ring;  // an outline stroked on its edge
        double ringWidth = 0;
        double ringInset = 0;
        std::optional<Symbol> mark;  // centred on the disc
        Color markColor;
        double markSize = 0;       // font size of the mark
        std::optional<Color> dot;  // the 6 × 6 active dot, its alpha the pulse
        friend bool operator==(const Look&, const Look&) = default;
    };

    // `prominent`: the glyph sits on a selected, highlighted row.
    [[nodiscard]] static Look look(Status status, double time, bool prominent, const KitContext& context);
    // Draws a look centred in `frame`.
    static void paint(QPainter& painter, const QRectF& frame, const Look& look);

    StepGlyph(Status status, double time, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] double time() const { return m_time; }
    [[nodiscard]] bool prominent() const { return m_prominent; }
    void setStatus(Status status);
    void setTime(double time);
    // Set by the container that knows whether its row is selected.
    void setProminent(bool prominent);

    [[nodiscard]] QSize sizeHint() const override { return {16, 16}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    Status m_status;
    double m_time;
    bool m_prominent = false;
};

}  // namespace taluvar
