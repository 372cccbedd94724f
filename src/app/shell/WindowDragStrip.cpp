#include "app/shell/WindowDragStrip.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

namespace taluvar {

WindowDragStrip::WindowDragStrip(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_NoSystemBackground);
    window->installEventFilter(this);
    follow();
    raise();
}

bool WindowDragStrip::zooms(const QWidget* window) {
    return window->minimumSize() != window->maximumSize();
}

void WindowDragStrip::follow() {
    setGeometry(0, 0, parentWidget()->width(), height);
    raise();
}

bool WindowDragStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        follow();
    }
    return QWidget::eventFilter(watched, event);
}

void WindowDragStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressAt = event->position().toPoint();
}

void WindowDragStrip::mouseMoveEvent(QMouseEvent* event) {
    // The move starts only once the pointer really moves, so that a click
    // stays a click and a double click can be seen.
    if (m_pressed &&
        (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        drag();
    }
}

void WindowDragStrip::mouseReleaseEvent(QMouseEvent*) {
    m_pressed = false;
}

void WindowDragStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressed = false;
    QWidget* w = window();
    if (!zooms(w)) return drag();
    if (w->isMaximized()) {
        w->showNormal();
    } else {
        w->showMaximized();
    }
}

void WindowDragStrip::drag() {
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

}  // namespace taluvar
