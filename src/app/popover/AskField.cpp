#include "app/popover/AskField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "app/kit/Keycap.h"
#include "app/kit/KitTheme.h"
#include "app/kit/Symbol.h"
#include "app/popover/IconButton.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

AskField::AskField(AppState& state, const PopoverActions& actions, KitContext context, QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(actions), m_context(context) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(14, 0, 14, 0);
    m_row = new QWidget;
    m_row->setFixedHeight(rowHeight);
    outer->addWidget(m_row);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(6, 0, 8, 0);
    row->setSpacing(8);

    m_mic = new IconButton(
        QSize(28, 28),
        [this](QPainter& painter, const QRectF& box) {
            const AppearanceSource& a = *m_context.appearance;
            const bool listening = m_state.listening();
            const QColor canopy = kit::qcolor(Theme::Palette::canopy(a));
            QRectF circle = box.adjusted(0.6, 0.6, -0.6, -0.6);
            painter.setBrush(listening ? canopy : QColor(Qt::transparent));
            painter.setPen(listening ? QPen(Qt::NoPen) : QPen(canopy, 1.2));
            painter.drawEllipse(circle);
            kit::drawSymbol(painter, Symbol::mic, box.center(), 11, FontWeight::semibold,
                            listening ? QColor(Qt::white) : canopy);
        },
        kit::text("Talk"), m_context);
    QObject::connect(m_mic, &QAbstractButton::clicked, this, [this] { toggleListening(); });
    row->addWidget(m_mic, 0, Qt::AlignVCenter);

    m_field = new QLineEdit;
    m_field->setFrame(false);
    m_field->setFont(kit::qfont(Theme::Typography::body));
    m_field->setPlaceholderText(kit::text("Ask Noravel to do something"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->installEventFilter(this);
    QObject::connect(m_field, &QLineEdit::textEdited, this,
                     [this](const QString& text) { m_state.setDraft(text.toStdString()); });
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    row->addWidget(m_field, 1, Qt::AlignVCenter);

    m_send = new IconButton(
        QSize(20, 20),
        [this](QPainter& painter, const QRectF& box) {
            kit::drawSymbol(painter, Symbol::sendArrow, box.center(), 18, FontWeight::regular,
                            kit::qcolor(Theme::Palette::canopy(*m_context.appearance)));
        },
        kit::text("Send"), m_context);
    QObject::connect(m_send, &QAbstractButton::clicked, this, [this] { submit(); });
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    m_keycap = new Keycap(QString(), false, context);
    row->addWidget(m_keycap, 0, Qt::AlignVCenter);
    refresh();
}

void AskField::refresh() {
    const QString draft = kit::qstring(m_state.draft());
    // Writing the same text back would move the caret while the user types.
    if (m_field->text() != draft) m_field->setText(draft);
    colourField();

    m_mic->setAccessibleName(kit::text(m_state.listening() ? "Stop listening" : "Talk"));
    m_mic->update();

    m_control = popover::sendControl(m_state.draft(), m_state.settings().talkKey());
    m_send->setHidden(m_control != popover::SendControl::send);
    m_keycap->setHidden(m_control != popover::SendControl::keycap);
    if (m_control == popover::SendControl::keycap)
        m_keycap->setText(kit::qstring(m_state.settings().talkKeyLabel()));
    update();
}

void AskField::colourField() {
    const AppearanceSource& a = *m_context.appearance;
    QPalette p = m_field->palette();
    const QColor ink = kit::qcolor(Theme::Palette::ink(a));
    const QColor placeholder = kit::qcolor(Theme::Palette::ink3(a));
    if (p.color(QPalette::Text) == ink && p.color(QPalette::PlaceholderText) == placeholder &&
        p.color(QPalette::Base) == QColor(Qt::transparent))
        return;
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::PlaceholderText, placeholder);
    p.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(p);
}

void AskField::submit() {
    // The state trims, checks and clears; the field passes the text as typed.
    m_state.ask(m_state.draft(), true);
}

void AskField::toggleListening() {
    if (m_state.listening()) {
        if (m_actions.stopListening) m_actions.stopListening();
    } else if (m_actions.startListening) {
        m_actions.startListening();
    }
}

bool AskField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void AskField::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    // The appearance may have changed since the last refresh.
    colourField();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = m_focused ? 1.5 : 0.5;
    QRectF box = QRectF(m_row->geometry()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath shape = kit::roundedRect(box, 8);
    painter.fillPath(shape, kit::qcolor(Theme::Palette::surfaceSunken(a)));
    painter.setPen(m_focused ? QPen(kit::qcolor(Theme::Palette::canopy(a).opacity(0.6)), 1.5)
                             : QPen(kit::qcolor(Theme::Palette::hairline(a)), 0.5));
    painter.drawPath(shape);
}

}  // namespace taluvar
