#include "app/popover/ErrorBanner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/KitTheme.h"
#include "app/kit/LinkButton.h"
#include "app/kit/Symbol.h"
#include "app/popover/IconButton.h"
#include "app/popover/IconMark.h"
#include "app/popover/WrappedText.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

ErrorBanner::ErrorBanner(AppState& state, KitContext context, QWidget* parent)
    : QWidget(parent), m_state(state), m_context(context) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 0, 14, 10);
    m_card = new QWidget;
    outer->addWidget(m_card);

    auto* stack = new QVBoxLayout(m_card);
    stack->setContentsMargins(9, 9, 9, 9);
    stack->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(7);
    m_message = new WrappedText(Theme::Typography::callout, Theme::Palette::ink, context);
    const int line = QFontMetrics(m_message->font()).height();
    // One point down, onto the first line of the message.
    auto* icon = new IconMark(Symbol::errorCircle, 11, FontWeight::regular, Theme::Palette::cutaway,
                              QSize(12, line), context);
    auto* iconBox = new QVBoxLayout;
    iconBox->setContentsMargins(0, 1, 0, 0);
    iconBox->addWidget(icon);
    row->addLayout(iconBox);
    row->setAlignment(iconBox, Qt::AlignTop);
    row->addWidget(m_message, 1, Qt::AlignTop);
    m_dismiss = new IconButton(
        QSize(16, 16),
        [context](QPainter& painter, const QRectF& box) {
            kit::drawSymbol(painter, Symbol::xmark, box.center(), 9, FontWeight::semibold,
                            kit::qcolor(Theme::Palette::ink3(*context.appearance)));
        },
        kit::text("Dismiss"), m_context);
    QObject::connect(m_dismiss, &QAbstractButton::clicked, this,
                     [this] { m_state.setLastError(std::nullopt, std::nullopt); });
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    stack->addLayout(row);

    m_remedy = new LinkButton(QString(), Theme::Palette::canopy, context);
    QObject::connect(m_remedy, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<ErrorAction>& action = m_state.lastErrorAction())
            m_state.runErrorAction(*action);
    });
    auto* remedyRow = new QHBoxLayout;
    remedyRow->setContentsMargins(18, 0, 0, 0);
    remedyRow->addWidget(m_remedy);
    remedyRow->addStretch(1);
    stack->addLayout(remedyRow);
    refresh();
}

void ErrorBanner::refresh() {
    const std::optional<std::string>& error = m_state.lastError();
    setHidden(!error);
    if (!error) return;
    m_message->setText(kit::qstring(*error));
    const std::optional<ErrorAction>& action = m_state.lastErrorAction();
    m_remedy->setHidden(!action);
    if (action) {
        m_remedy->setText(kit::qstring(title(*action)));
        m_remedy->updateGeometry();
    }
}

void ErrorBanner::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF card = QRectF(m_card->geometry()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape = kit::roundedRect(card, 8);
    painter.fillPath(shape, kit::qcolor(Theme::Palette::cutaway(a).opacity(0.1)));
    painter.setPen(QPen(kit::qcolor(Theme::Palette::cutaway(a).opacity(0.28)), 0.5));
    painter.drawPath(shape);
}

}  // namespace taluvar
