#include "companion/view/TabularDigits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace taluvar {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Calls `visit` for each run of the text: a single digit, or the letters between digits.
template <typename Visit>
void forEachRun(const QString& text, Visit visit) {
    qsizetype start = 0;
    while (start < text.size()) {
        if (isDigit(text[start])) {
            visit(text.mid(start, 1), true);
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && !isDigit(text[end])) ++end;
        visit(text.mid(start, end - start), false);
        start = end;
    }
}

}  // namespace

double TabularDigits::digitAdvance(const QFont& font) {
    QFontMetricsF metrics(font);
    double widest = 0;
    // Measured as drawn, shaped as a string of its own.
    for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QString(QLatin1Char(d))));
    return widest;
}

double TabularDigits::width(const QString& text, const QFont& font) {
    QFontMetricsF metrics(font);
    double cell = digitAdvance(font);
    double w = 0;
    forEachRun(text,
               [&](const QString& run, bool digit) { w += digit ? cell : metrics.horizontalAdvance(run); });
    return w;
}

void TabularDigits::draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text,
                         const QFont& font) {
    QFontMetricsF metrics(font);
    double cell = digitAdvance(font);
    double x = rect.left();
    if (alignment & Qt::AlignHCenter) x += (rect.width() - width(text, font)) / 2;
    double baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    painter.save();
    painter.setFont(font);
    forEachRun(text, [&](const QString& run, bool digit) {
        double advance = digit ? cell : metrics.horizontalAdvance(run);
        double inset = digit ? (cell - metrics.horizontalAdvance(run)) / 2 : 0;
        painter.drawText(QPointF(x + inset, baseline), run);
        x += advance;
    });
    painter.restore();
}

}  // namespace taluvar
