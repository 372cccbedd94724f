#pragma once

#include <QWidget>

namespace taluvar {

// A 28-point strip over the top of a window's content through which the
// window is dragged, and zoomed with a double click when it is resizable.
// It follows its window's width and stays above the content.
class WindowDragStrip : public QWidget {
    Q_OBJECT

  public:
    static constexpr int height = 28;

    explicit WindowDragStrip(QWidget* window);

    // What a double click does to a window: zoom a resizable one, drag any other.
    [[nodiscard]] static bool zooms(const QWidget* window);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void drag();
    void follow();

    QPoint m_pressAt;
    bool m_pressed = false;
};

}  // namespace taluvar
