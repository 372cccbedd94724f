#include "companion/view/SpeechBubble.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "companion/model/Theme.h"
#include "companion/view/BubbleShape.h"
#include "companion/view/FloatingSurface.h"
#include "companion/view/QtTheme.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

constexpr double caretSpacing = 1;

QFont bubbleFont() {
    return qt::font(Theme::Typography::bubble);
}

// Wraps at word boundaries (anywhere inside a word too long for a line) and
// keeps at most `maxLines`, cutting the last one with an ellipsis.
QStringList wrap(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    if (text.isEmpty()) return lines;
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> ranges;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ranges.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    auto piece = [&](int start, int length) {
        QString s = laid.mid(start, length);
        while (!s.isEmpty() && (s.back().isSpace() || s.back() == QChar::LineSeparator)) s.chop(1);
        return s;
    };
    for (size_t i = 0; i < ranges.size() && static_cast<int>(i) < maxLines; ++i) {
        if (static_cast<int>(i) == maxLines - 1 && ranges.size() > i + 1) {
            QString rest = laid.mid(ranges[i].first);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.push_back(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
        } else {
            lines.push_back(piece(ranges[i].first, ranges[i].second));
        }
    }
    return lines;
}

}  // namespace

QString SpeechBubble::shownText(const BuddyModel::Bubble& bubble, double time) {
    return QString::fromStdString(unicode::prefixGraphemes(bubble.text, bubble.visible(time)));
}

bool SpeechBubble::caretVisible(double time) {
    return std::fmod(time, 1.0) < 0.5;
}

double SpeechBubble::riseOffset(double opacity) {
    return -4 * (1 - opacity);
}

SpeechBubble::Layout SpeechBubble::layout(const BuddyModel::Bubble& bubble, double time, bool tailOnLeft,
                                          double offeredWidth) {
    bool transcript = bubble.style == BuddyModel::Bubble::Style::transcript;
    QFont font = bubbleFont();
    QFontMetricsF metrics(font);
    double content = std::clamp(offeredWidth, 0.0, maxTextWidth);
    double textRoom = transcript ? std::max(content - caretSpacing - caretWidth, 0.0) : content;
    Layout l;
    l.lineHeight = metrics.lineSpacing();
    l.lines = wrap(shownText(bubble, time), font, textRoom, maxLines);
    double textWidth = 0;
    for (const QString& line : l.lines) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    textWidth = std::min(std::ceil(textWidth), textRoom);
    double textHeight = std::ceil(static_cast<double>(l.lines.size()) * l.lineHeight);
    double rowHeight = transcript ? std::max(textHeight, caretHeight) : textHeight;
    double leading = tailOnLeft ? tailSidePadding : otherSidePadding;
    double trailing = tailOnLeft ? otherSidePadding : tailSidePadding;
    l.text = QRectF(leading, verticalPadding + (rowHeight - textHeight) / 2, textWidth, textHeight);
    if (transcript) {
        double caretX = leading + textWidth + (textWidth > 0 ? caretSpacing : 0);
        l.caret = QRectF(caretX, verticalPadding + (rowHeight - caretHeight) / 2, caretWidth, caretHeight);
    }
    l.size = QSizeF(leading + content + trailing, rowHeight + 2 * verticalPadding);
    return l;
}

void SpeechBubble::paint(QPainter& painter, QPointF topLeft, const BuddyModel::Bubble& bubble, double time,
                         bool tailOnLeft, const ViewContext& context, SurfaceShadows* shadows) {
    const AppearanceSource& a = *context.appearance;
    double opacity = bubble.opacity(time);
    // Without a compositor a half-faded bubble would only darken: it stays
    // whole until its fade is over.
    if (!context.composited) opacity = opacity > 0 ? 1 : 0;
    if (opacity <= 0) return;
    Layout l = layout(bubble, time, tailOnLeft);
    painter.save();
    painter.translate(topLeft + QPointF(0, riseOffset(opacity)));
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRectF frame(QPointF(0, 0), l.size);
    FloatingSurface::paint(painter, BubbleShape{tailOnLeft}.outline(frame), Material::regular, context,
                           shadows);

    bool transcript = bubble.style == BuddyModel::Bubble::Style::transcript;
    QFont font = bubbleFont();
    QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(qt::color(transcript ? Theme::Palette::ink2(a) : Theme::Palette::ink(a)));
    double y = l.text.top() + metrics.ascent();
    for (const QString& line : l.lines) {
        painter.drawText(QPointF(l.text.left(), y), line);
        y += l.lineHeight;
    }
    if (transcript && caretVisible(time)) painter.fillRect(l.caret, qt::color(Theme::Palette::canopy(a)));
    painter.restore();
}

}  // namespace taluvar
