#include "app/popover/LiveToggle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/CanopySwitch.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/Symbol.h"
#include "app/popover/IconButton.h"
#include "app/popover/PopoverTexts.h"
#include "app/popover/WrappedText.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

constexpr double badgeFontSize = 9.5;

// "Live" on a capsule, filled while Live is on.
class LiveBadge final : public QWidget {
  public:
    LiveBadge(const LiveToggle* toggle, KitContext context) : m_toggle(toggle), m_context(context) {
        setFont(kit::systemFont(badgeFontSize, FontWeight::semibold));
        m_text = kit::text("Live");
        QFontMetricsF metrics(font());
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text) + 10)),
                     static_cast<int>(std::ceil(metrics.height() + 2)));
        setAccessibleName(m_text);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const AppearanceSource& a = *m_context.appearance;
        const bool lit = m_toggle->lit();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF box(rect());
        painter.fillPath(kit::roundedRect(box, box.height() / 2),
                         kit::qcolor(lit ? Theme::Palette::canopy(a) : Theme::Palette::surfaceSunken(a)));
        painter.setFont(font());
        painter.setPen(lit ? QColor(Qt::white) : kit::qcolor(Theme::Palette::ink2(a)));
        painter.drawText(box, Qt::AlignCenter, m_text);
    }

  private:
    const LiveToggle* m_toggle;
    KitContext m_context;
    QString m_text;
};

}  // namespace

LiveToggle::LiveToggle(AppState& state, const PopoverActions& actions, KitContext context, QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(actions), m_context(context) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 3);
    stack->setSpacing(4);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_button = new IconButton(
        QSize(26, 26),
        [this](QPainter& painter, const QRectF& box) {
            const AppearanceSource& a = *m_context.appearance;
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                kit::qcolor(lit() ? Theme::Palette::canopy(a) : Theme::Palette::surfaceSunken(a)));
            painter.drawEllipse(box);
            kit::drawSymbol(painter, Symbol::waveform, box.center(), 11, FontWeight::semibold,
                            kit::qcolor(symbolColor(), m_context));
        },
        kit::text("Continuous voice"), m_context);
    QObject::connect(m_button, &QAbstractButton::clicked, this, [this] { requestLive(!m_state.live()); });
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    auto* words = new QVBoxLayout;
    words->setSpacing(1);
    auto* title = new QHBoxLayout;
    title->setSpacing(5);
    title->addWidget(
        new KitLabel(kit::text("Continuous voice"), Theme::Typography::label, Theme::Palette::ink, context),
        0, Qt::AlignVCenter);
    m_badge = new LiveBadge(this, context);
    title->addWidget(m_badge, 0, Qt::AlignVCenter);
    title->addStretch(1);
    words->addLayout(title);
    m_caption = new KitLabel(QString(), Theme::Typography::caption, Theme::Palette::ink2, context);
    m_caption->setWordWrap(true);
    m_caption->setMaximumHeight(2 * m_caption->fontMetrics().lineSpacing());
    m_caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    words->addWidget(m_caption);
    row->addLayout(words, 1);

    m_switch = new CanopySwitch(
        QString(), Binding<bool>{[this] { return m_state.live(); }, [this](bool on) { requestLive(on); }},
        context);
    m_switch->label()->hide();
    m_switch->face()->setAccessibleName(kit::text("Continuous voice"));
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    stack->addLayout(row);

    m_errorLine = new QWidget;
    auto* error = new QHBoxLayout(m_errorLine);
    error->setContentsMargins(34, 0, 0, 0);
    error->setSpacing(6);
    m_error = new WrappedText(Theme::Typography::caption, Theme::Palette::cutaway, context);
    error->addWidget(m_error, 1, Qt::AlignVCenter);
    m_dismiss = new IconButton(
        QSize(16, 16),
        [this](QPainter& painter, const QRectF& box) {
            kit::drawSymbol(painter, Symbol::xmark, box.center(), 9, FontWeight::regular,
                            kit::qcolor(Theme::Palette::ink3(*m_context.appearance)));
        },
        kit::text("Dismiss"), m_context);
    QObject::connect(m_dismiss, &QAbstractButton::clicked, this,
                     [this] { m_state.setLiveError(std::nullopt); });
    error->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    stack->addWidget(m_errorLine);
    refresh();
}

bool LiveToggle::lit() const {
    return m_state.live();
}

ColorToken LiveToggle::symbolColor() const {
    if (m_state.live()) return [](const AppearanceSource&) { return Color::white(); };
    if (m_state.liveError()) return Theme::Palette::cutaway;
    return Theme::Palette::canopy;
}

void LiveToggle::requestLive(bool on) {
    if (m_actions.setLive) m_actions.setLive(on);
}

void LiveToggle::refresh() {
    m_caption->setText(kit::qstring(popover::liveCaption(m_state.live(), m_state.liveDetail())));
    m_switch->refresh();
    m_button->update();
    m_badge->update();
    const bool error = popover::showsLiveError(m_state.live(), m_state.liveError());
    m_errorLine->setHidden(!error);
    if (error) m_error->setText(kit::qstring(*m_state.liveError()));
}

}  // namespace taluvar
