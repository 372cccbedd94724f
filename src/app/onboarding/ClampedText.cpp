#include "app/onboarding/ClampedText.h"

#include <QFontMetricsF>
#include <QResizeEvent>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "app/kit/KitTheme.h"

namespace taluvar {

namespace {

// Starts of the lines `text` wraps into.
std::vector<int> lineStarts(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

QString withLineSeparators(QString text) {
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

}  // namespace

int lineCount(const QString& text, const QFont& font, double width) {
    if (text.isEmpty()) return 1;
    return static_cast<int>(lineStarts(withLineSeparators(text), font, width).size());
}

QString clampedText(const QString& text, const QFont& font, double width, int maxLines) {
    const QString laid = withLineSeparators(text);
    std::vector<int> starts = lineStarts(laid, font, width);
    if (maxLines < 1 || static_cast<int>(starts.size()) <= maxLines) return text;
    const int lastStart = starts[static_cast<size_t>(maxLines - 1)];
    QString rest = laid.mid(lastStart);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    // The ellipsis must show that more follows, also when the rest fits once joined.
    QString elided = QFontMetricsF(font).elidedText(rest + QStringLiteral(" …"), Qt::ElideRight, width);
    QString head = text.left(lastStart);
    return head + elided;
}

ClampedLabel::ClampedLabel(const QString& text, const Font& font, ColorToken color, int maxLines,
                           KitContext context, QWidget* parent)
    : QLabel(parent), m_full(text), m_color(std::move(color)), m_maxLines(maxLines), m_context(context) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(kit::qfont(font));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QLabel::setText(text);
    setAccessibleName(text);
}

void ClampedLabel::setFullText(const QString& text) {
    if (text == m_full) return;
    m_full = text;
    setAccessibleName(text);
    reclamp();
    updateGeometry();
}

void ClampedLabel::setColor(ColorToken color) {
    m_color = std::move(color);
    update();
}

QColor ClampedLabel::color() const {
    return kit::qcolor(m_color, m_context);
}

void ClampedLabel::setMaxLines(int lines) {
    m_maxLines = lines;
    reclamp();
    updateGeometry();
}

int ClampedLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const double inner = width - m.left() - m.right();
    const int lines = std::min(lineCount(m_full, font(), inner), std::max(1, m_maxLines));
    return static_cast<int>(std::ceil(lines * QFontMetricsF(font()).lineSpacing())) + m.top() + m.bottom();
}

QSize ClampedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& line : m_full.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int w = static_cast<int>(std::ceil(widest)) + m.left() + m.right();
    return {w, heightForWidth(w)};
}

QSize ClampedLabel::minimumSizeHint() const {
    return {0, heightForWidth(std::max(1, width()))};
}

void ClampedLabel::reclamp() {
    const QString shown = clampedText(m_full, font(), contentsRect().width(), m_maxLines);
    if (shown != text()) QLabel::setText(shown);
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    reclamp();
}

void ClampedLabel::paintEvent(QPaintEvent* event) {
    // The colour is read at each paint, so a change of appearance shows.
    const QColor wanted = color();
    if (palette().color(QPalette::WindowText) != wanted || palette().color(QPalette::Text) != wanted) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, wanted);
        p.setColor(QPalette::Text, wanted);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

}  // namespace taluvar
