#include "app/popover/WrappedText.h"

#include "app/kit/KitTheme.h"

namespace taluvar {

WrappedText::WrappedText(const Font& font, ColorToken color, KitContext context, QWidget* parent)
    : QLabel(parent), m_context(context), m_color(std::move(color)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFont(kit::qfont(font));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void WrappedText::setColor(ColorToken color) {
    m_color = std::move(color);
    update();
}

void WrappedText::paintEvent(QPaintEvent* event) {
    // The token is read at each paint, so a change of appearance shows at once.
    QColor color = kit::qcolor(m_color, m_context);
    if (palette().color(QPalette::WindowText) != color) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

}  // namespace taluvar
