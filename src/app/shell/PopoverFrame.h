#pragma once

#include <QRegion>
#include <QWidget>
#include <functional>

#include "app/kit/KitContext.h"

class QScrollArea;

namespace taluvar {

// The popover's surround: a rounded surface with a hairline edge, and a
// scroll area without scroll bars around the popover, whose height it
// measures and reports whenever the popover's layout changes.
class PopoverFrame : public QWidget {
    Q_OBJECT

  public:
    static constexpr double radius = 14;
    static constexpr int width = 360;

    // hairline: the edge's line width.
    PopoverFrame(QWidget* popover, KitContext context, double hairline, QWidget* parent = nullptr);

    // Positive heights only, after the layout change that caused them.
    std::function<void(double height)> onHeightChange;

    [[nodiscard]] QWidget* popover() const { return m_popover; }
    [[nodiscard]] QScrollArea* scrollArea() const { return m_scroll; }
    // The popover's height at the frame's width, as it would lay itself out.
    [[nodiscard]] double measuredHeight() const;

    [[nodiscard]] QSize sizeHint() const override;

    // The rounded region of a frame of that size.
    [[nodiscard]] static QRegion roundedMask(const QRect& rect);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void report();

    QWidget* m_popover;
    KitContext m_context;
    double m_hairline;
    QScrollArea* m_scroll;
    bool m_reportPending = false;
};

}  // namespace taluvar
