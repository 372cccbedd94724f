#include "app/popover/PopoverHeader.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "app/kit/DropMark.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/Symbol.h"
#include "app/popover/IconButton.h"
#include "app/popover/PopoverTexts.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"
#include "core/brain/BrainLaunch.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

// The provider's name on a sunken capsule.
class ModelChip final : public QAbstractButton {
  public:
    ModelChip(PopoverHeader* header, KitContext context)
        : QAbstractButton(header), m_header(header), m_context(context) {
        setFont(kit::qfont(Theme::Typography::caption));
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override {
        QFontMetricsF metrics(font());
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 12)),
                static_cast<int>(std::ceil(metrics.height() + 4))};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.6 : 1);
        QRectF box(rect());
        painter.fillPath(kit::roundedRect(box, box.height() / 2),
                         kit::qcolor(Theme::Palette::surfaceSunken(*m_context.appearance)));
        if (hasFocus() && focusPolicy() != Qt::NoFocus && m_keyboardFocus) {
            painter.setPen(
                QPen(kit::qcolor(Theme::Palette::canopy(*m_context.appearance).opacity(0.5)), 1.5));
            painter.drawPath(kit::roundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), box.height() / 2));
        }
        painter.setFont(font());
        painter.setPen(kit::qcolor(m_header->chipColor(), m_context));
        painter.drawText(box, Qt::AlignCenter, text());
    }
    void focusInEvent(QFocusEvent* event) override {
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

  private:
    PopoverHeader* m_header;
    KitContext m_context;
    bool m_keyboardFocus = false;
};

// The status dot, in the colour its header says.
class StatusDot final : public QWidget {
  public:
    StatusDot(const PopoverHeader* header, KitContext context) : m_header(header), m_context(context) {
        setFixedSize(6, 6);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::qcolor(m_header->statusDot(), m_context));
        painter.drawEllipse(QRectF(rect()));
    }

  private:
    const PopoverHeader* m_header;
    KitContext m_context;
};

}  // namespace

PopoverHeader::PopoverHeader(AppState& state, const PopoverActions& actions, KitContext context,
                             QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(actions), m_context(context), m_dot(Theme::Palette::ink3) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 10);
    row->setSpacing(8);
    row->addWidget(new DropMark(16, context), 0, Qt::AlignVCenter);
    row->addWidget(
        new KitLabel(kit::text("Noravel"), Theme::Typography::headline, Theme::Palette::ink, context), 0,
        Qt::AlignVCenter);

    m_chip = new ModelChip(this, context);
    QObject::connect(m_chip, &QAbstractButton::clicked, this, [this] {
        m_state.setSettingsPane(SettingsPane::models);
        if (m_actions.openSettings) m_actions.openSettings();
    });
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_status = new QWidget;
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(5);
    status->addWidget(new StatusDot(this, context), 0, Qt::AlignVCenter);
    m_statusLabel = new KitLabel(QString(), Theme::Typography::caption, Theme::Palette::ink2, context);
    status->addWidget(m_statusLabel, 0, Qt::AlignVCenter);
    row->addWidget(m_status, 0, Qt::AlignVCenter);

    m_settings = new IconButton(
        QSize(24, 24),
        [context](QPainter& painter, const QRectF& box) {
            kit::drawSymbol(painter, Symbol::gear, box.center(), 13, FontWeight::regular,
                            kit::qcolor(Theme::Palette::ink2(*context.appearance)));
        },
        kit::text("Settings"), m_context);
    QObject::connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_actions.openSettings) m_actions.openSettings();
    });
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    refresh();
}

ColorToken PopoverHeader::chipColor() const {
    return m_state.missingKey() ? ColorToken(Theme::Palette::hold) : ColorToken(Theme::Palette::ink2);
}

void PopoverHeader::refresh() {
    m_chip->setText(kit::qstring(LDynamic(m_state.settings().provider())));
    m_chip->setToolTip(
        kit::qstring(BrainLaunch::spec(m_state.settings().provider(), m_state.settings().model())));
    m_chip->setAccessibleName(m_chip->text());
    m_chip->updateGeometry();
    m_chip->update();

    popover::StatusWord word = popover::statusWord(m_state.status(), m_state.label());
    m_statusLabel->setText(kit::qstring(word.text));
    m_dot = std::move(word.dot);
    m_status->setAccessibleName(m_statusLabel->text());
    m_status->update();
}

}  // namespace taluvar
