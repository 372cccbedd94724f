#include "app/shell/MenuBarPanel.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/shell/PopoverFrame.h"

namespace taluvar {

MenuBarPanel::MenuBarPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Noravel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(360, 320);
}

void MenuBarPanel::setContent(QWidget* content) {
    if (m_content == content) return;
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (m_content) layout()->addWidget(m_content);
}

void MenuBarPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onEscape) onEscape();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && onResignKey) {
        onResignKey();
    }
}

void MenuBarPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a compositor the corners outside the rounded frame would show black.
    setMask(PopoverFrame::roundedMask(rect()));
}

}  // namespace taluvar
