#include "companion/view/SpeechBubble.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "companion/model/Theme.h"
#include "companion/view/BubbleShape.h"
#include "companion/view/FloatingSurface.h"
#include "companion/view/QtTheme.h"
#include "companion/view/TextCache.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

constexpr double caretSpacing = 1;

QFont bubbleFont() {
    return qt::font(Theme::Typography::bubble);
}

// Where the whole text breaks into lines (at word boundaries, anywhere inside
// a word too long for a line) and where each character of a line ends. Laid
// out once per text, not once per frame.
struct Breaks {
    struct Line {
        int start = 0;
        int length = 0;
        QString whole;          // as drawn: trailing spaces gone, the last kept line cut with an ellipsis
        std::vector<double> x;  // x[k]: the advance of the line's first k units
    };
    QString laid;  // the text with its line feeds as line separators
    std::vector<Line> lines;
    double lineHeight = 0;
};

QString trimmedEnd(QString s) {
    while (!s.isEmpty() && (s.back().isSpace() || s.back() == QChar::LineSeparator)) s.chop(1);
    return s;
}

const Breaks& breaksOf(const QString& text, const QFont& font, double width, int maxLines) {
    thread_local std::optional<std::pair<std::pair<QString, double>, Breaks>> last;
    if (last && last->first.first == text && last->first.second == width) return last->second;
    Breaks b;
    b.laid = text;
    b.laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QFontMetricsF metrics(font);
    b.lineHeight = metrics.lineSpacing();
    QTextLayout layout(b.laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<QTextLine> lines;
    // One line past the kept ones tells whether the text runs over; the rest is never laid out.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.push_back(line);
        if (static_cast<int>(lines.size()) > maxLines) break;
    }
    layout.endLayout();
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) < maxLines; ++i) {
        Breaks::Line line;
        line.start = lines[i].textStart();
        line.length = lines[i].textLength();
        for (int k = 0; k <= line.length; ++k) line.x.push_back(lines[i].cursorToX(line.start + k));
        bool runsOver = static_cast<int>(i) == maxLines - 1 && lines.size() > i + 1;
        if (runsOver) {
            QString rest = b.laid.mid(line.start);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            line.whole = metrics.elidedText(rest, Qt::ElideRight, width);
        } else {
            line.whole = trimmedEnd(b.laid.mid(line.start, line.length));
        }
        b.lines.push_back(std::move(line));
    }
    last.emplace(std::make_pair(text, width), std::move(b));
    return last->second;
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
    // Wrapping is the costly part, and a bubble is asked for twice a frame
    // with the same characters shown: laid out once for them.
    struct Key {
        std::string text;
        BuddyModel::Bubble::Style style;
        size_t shown;
        bool tailOnLeft;
        double offered;
        bool operator==(const Key&) const = default;
    };
    thread_local std::optional<std::pair<Key, Layout>> last;
    Key key{bubble.text, bubble.style, bubble.visible(time), tailOnLeft, offeredWidth};
    if (last && last->first == key) return last->second;
    bool transcript = bubble.style == BuddyModel::Bubble::Style::transcript;
    QFont font = bubbleFont();
    double content = std::clamp(offeredWidth, 0.0, maxTextWidth);
    double textRoom = transcript ? std::max(content - caretSpacing - caretWidth, 0.0) : content;
    Layout l;
    QString text = QString::fromStdString(bubble.text);
    auto shown = static_cast<int>(shownText(bubble, time).size());
    const Breaks& b = breaksOf(text, font, textRoom, maxLines);
    l.lineHeight = b.lineHeight;
    double textWidth = 0;
    for (const Breaks::Line& line : b.lines) {
        if (shown <= line.start || text.isEmpty()) break;
        int k = std::min(line.length, shown - line.start);
        bool whole = shown >= line.start + line.length;
        QString part = whole ? line.whole : trimmedEnd(b.laid.mid(line.start, k));
        // The shown part's width; the whole of a cut last line is its ellipsis's.
        double w = whole ? std::min(line.x.back(), textRoom) : line.x[static_cast<size_t>(k)];
        if (whole && line.whole.size() != trimmedEnd(b.laid.mid(line.start, line.length)).size())
            w = QFontMetricsF(font).horizontalAdvance(line.whole);
        l.lines.push_back(part);
        l.drawn.push_back({line.whole, w});
        textWidth = std::max(textWidth, w);
    }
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
    last.emplace(std::move(key), l);
    return l;
}

void SpeechBubble::paint(QPainter& painter, QPointF topLeft, const BuddyModel::Bubble& bubble, double time,
                         bool tailOnLeft, const ViewContext& context, SurfaceCache* shadows) {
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
    double y = l.text.top();
    double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    QColor color = painter.pen().color();
    for (const Layout::Drawn& line : l.drawn) {
        // The whole line, drawn once, copied in up to where the typing has come.
        const QImage& image = TextCache::line(line.whole, font, color, scale);
        QRectF shown(0, 0, std::min(line.width + 1, image.width() / scale), image.height() / scale);
        painter.drawImage(QRectF(QPointF(l.text.left(), y), shown.size()), image,
                          QRectF(0, 0, shown.width() * scale, shown.height() * scale));
        y += l.lineHeight;
    }
    if (transcript && caretVisible(time)) painter.fillRect(l.caret, qt::color(Theme::Palette::canopy(a)));
    painter.restore();
}

}  // namespace taluvar
