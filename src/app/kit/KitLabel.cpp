#include "app/kit/KitLabel.h"

#include <QPainter>
#include <algorithm>

#include "app/kit/KitTheme.h"

namespace taluvar {

KitLabel::KitLabel(const QString& text, const Font& font, ColorToken color, KitContext context,
                   QWidget* parent)
    : QLabel(parent), m_context(context), m_color(std::move(color)) {
    setTextFormat(Qt::PlainText);
    setFont(kit::qfont(font));
    setText(text);
}

void KitLabel::setColor(ColorToken color) {
    m_color = std::move(color);
    update();
}

QString KitLabel::shownText() const {
    if (wordWrap()) return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize KitLabel::minimumSizeHint() const {
    if (wordWrap()) return QLabel::minimumSizeHint();
    // A single line may shrink to its ellipsis.
    QSize hint = QLabel::minimumSizeHint();
    hint.setWidth(std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2));
    return hint;
}

void KitLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(kit::qcolor(m_color, m_context));
    int flags = static_cast<int>(alignment());
    if (wordWrap()) flags |= Qt::TextWordWrap;
    painter.drawText(contentsRect(), flags, shownText());
}

}  // namespace taluvar
