#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "app/kit/StepGlyph.h"
#include "app/state/TaskRecord.h"
#include "companion/model/Font.h"

namespace taluvar {

class MotionValue;

// One step of the running task: its glyph on a disc that hides the card's
// rule, its words, and at the end its time or the countdown it waits on.
class StepRowView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int rowHeight = 24;

    // What the row draws, decided apart from any painter.
    struct Look {
        QString text;
        Font font;
        ColorToken color;
        std::optional<QString> time;
        ColorToken timeColor;
    };
    [[nodiscard]] static Look look(const Step& step, int64_t countdown);

    StepRowView(const Step& step, int64_t countdown, double time, KitContext context,
                QWidget* parent = nullptr);

    void setStep(const Step& step, int64_t countdown);
    // The clock time the active glyph pulses with, in seconds.
    void setTime(double time);
    // Slides in from the top while fading in.
    void enter();

    [[nodiscard]] const Step& step() const { return m_step; }
    [[nodiscard]] const Look& shown() const { return m_look; }
    [[nodiscard]] StepGlyph::Look glyph() const;
    // Its status and measured time, as a screen reader reads them.
    [[nodiscard]] const QString& accessibleValue() const { return m_accessibleValue; }
    // How far the row has come in, 0 to 1.
    [[nodiscard]] double entered() const;

    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    Step m_step;
    std::optional<int64_t> m_countdown;  // the countdown the look was made with
    Look m_look;
    QString m_accessibleValue;
    double m_time;
    MotionValue* m_enter;
};

}  // namespace taluvar
