#include "companion/view/BuddySheetView.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

#include "companion/model/Theme.h"
#include "companion/view/LabelPill.h"
#include "companion/view/QtTheme.h"

namespace taluvar {

namespace {

constexpr double referenceDateUnixSeconds = 978307200;
constexpr double figureScale = 1.6;
constexpr double figureFrame = 48;
constexpr double stageSpacing = 14;

double systemNow() {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDateUnixSeconds;
}

}  // namespace

std::vector<BuddySheetView::Row> BuddySheetView::defaultRows() {
    // Shown as written: the gallery's texts are not looked up.
    return {
        {BuddyState::idle, QStringLiteral("Idle"), QStringLiteral("Follows your cursor")},
        {BuddyState::listening, QStringLiteral("Listening"), QStringLiteral("Rings follow your voice")},
        {BuddyState::thinking, QStringLiteral("Thinking"), QStringLiteral("A light shimmer")},
        {BuddyState::working, QStringLiteral("Working"), QStringLiteral("Flies, leaves a trail")},
        {BuddyState::paused, QStringLiteral("Paused"), QStringLiteral("Amber and still")},
        {BuddyState::error, QStringLiteral("Can't find Search"), QStringLiteral("One shake, plain words")},
        {BuddyState::done, QStringLiteral("Done"), QStringLiteral("Landed, verified")},
    };
}

double BuddySheetView::micLevel(double t) {
    return 0.45 + 0.35 * std::sin(5 * t);
}

QString BuddySheetView::heading(const Row& row) {
    return row.state == BuddyState::error ? QStringLiteral("Error") : row.title;
}

QRectF BuddySheetView::cardRect(size_t index) {
    return {padding + static_cast<double>(index) * (cardWidth + spacing), padding, cardWidth, cardHeight};
}

BuddySheetView::BuddySheetView(const ViewContext& context, Clock clock, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_clock(clock ? std::move(clock) : Clock(systemNow)),
      m_rows(defaultRows()) {
    for (size_t i = 0; i < m_rows.size(); ++i) m_figures.push_back(std::make_unique<BuddyFigure>());
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(16);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { update(); });
}

BuddySheetView::~BuddySheetView() = default;

QSize BuddySheetView::sizeHint() const {
    auto n = static_cast<double>(m_rows.size());
    double width = 2 * padding + n * cardWidth + (n > 0 ? (n - 1) * spacing : 0);
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(2 * padding + cardHeight)));
}

void BuddySheetView::showEvent(QShowEvent*) {
    m_timer->start();
}

void BuddySheetView::hideEvent(QHideEvent*) {
    m_timer->stop();
}

void BuddySheetView::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    double t = m_clock();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), qt::color(Theme::Palette::surfaceSunken(a)));
    QColor surface = qt::color(Theme::Palette::surface(a));
    QColor sunken = qt::color(Theme::Palette::surfaceSunken(a));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        QRectF card = cardRect(i);
        QPainterPath shape;
        shape.addRoundedRect(card, Theme::Radius::card, Theme::Radius::card);
        p.save();
        p.setClipPath(shape);
        p.fillRect(card, surface);
        QRectF stage(card.x(), card.y(), cardWidth, stageHeight);
        p.fillRect(stage, sunken);

        // The figure and its pill (or a spacer as high) centred together on the stage.
        double column = figureFrame + stageSpacing + LabelPill::height;
        double top = stage.y() + (stageHeight - column) / 2;
        QPointF centre(stage.center().x(), top + figureFrame / 2);
        p.save();
        p.translate(centre);
        p.scale(figureScale, figureScale);
        p.translate(-14, -14);
        BuddyFigure::Input input{row.state, micLevel(t), t, 0, std::nullopt};
        m_figures[i]->paint(p, input, {row.state, row.state, 1}, m_context);
        p.restore();
        if (row.state != BuddyState::idle) {
            QSizeF pill = LabelPill::layout(row.title).size;
            QPointF topLeft(stage.center().x() - pill.width() / 2, top + figureFrame + stageSpacing);
            LabelPill::paint(p, topLeft, row.state, row.title, t, m_context, nullptr);
        }

        QRectF text(card.x() + 10, stage.bottom() + 10, cardWidth - 20, textHeight);
        QFont headline = qt::font(Theme::Typography::headline);
        QFont callout = qt::font(Theme::Typography::callout);
        double headlineHeight = QFontMetricsF(headline).height();
        p.setFont(headline);
        p.setPen(qt::color(Theme::Palette::ink(a)));
        p.drawText(QRectF(text.x(), text.y(), text.width(), headlineHeight), Qt::AlignLeft | Qt::AlignTop,
                   heading(row));
        p.setFont(callout);
        p.setPen(qt::color(Theme::Palette::ink2(a)));
        QString caption = QFontMetricsF(callout).elidedText(row.caption, Qt::ElideRight, text.width());
        p.drawText(
            QRectF(text.x(), text.y() + headlineHeight + 3, text.width(), textHeight - headlineHeight - 3),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
        p.restore();
        p.setPen(QPen(qt::color(Theme::Palette::hairline(a)), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
}

}  // namespace taluvar
