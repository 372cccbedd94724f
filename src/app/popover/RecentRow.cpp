#include "app/popover/RecentRow.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "app/kit/FormatDuration.h"
#include "app/kit/KitTheme.h"
#include "app/kit/StepGlyph.h"
#include "app/kit/Symbol.h"
#include "app/popover/PopoverTexts.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {
constexpr double spacing = 8;
}

RecentRow::RecentRow(AppState& state, TaskRecord task, const PopoverClock& clock, KitContext context,
                     QWidget* parent)
    : QWidget(parent), m_state(state), m_task(std::move(task)), m_clock(clock), m_context(context) {
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(kit::qstring(m_task.title) + QStringLiteral(", ") + duration() + QStringLiteral(", ") +
                      ago());
}

StepGlyph::Status RecentRow::glyphStatus() const {
    return m_task.state == "done" ? StepGlyph::Status::done : StepGlyph::Status::failed;
}

QString RecentRow::duration() const {
    return kit::qstring(formatDuration(m_task.ended.value_or(m_clock.now()) - m_task.started));
}

QString RecentRow::ago() const {
    return kit::qstring(popover::ago(m_task.started, m_clock));
}

QRectF RecentRow::titleBox() const {
    double left = StepGlyph::side + spacing;
    double durationWidth = QFontMetricsF(kit::qfont(Theme::Typography::number)).horizontalAdvance(duration());
    double right = width() - agoWidth - spacing - durationWidth - spacing;
    return {left, 0, std::max(0.0, right - left), static_cast<double>(height())};
}

QString RecentRow::shownTitle() const {
    QFontMetricsF metrics(kit::qfont(Theme::Typography::body));
    return metrics.elidedText(kit::qstring(m_task.title), Qt::ElideMiddle, titleBox().width());
}

QSize RecentRow::sizeHint() const {
    return {200, rowHeight};
}

void RecentRow::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    StepGlyph::paint(painter, QRectF(0, mid - StepGlyph::side / 2, StepGlyph::side, StepGlyph::side),
                     StepGlyph::look(glyphStatus(), 0, false, m_context));

    QRectF title = titleBox();
    painter.setFont(kit::qfont(Theme::Typography::body));
    painter.setPen(kit::qcolor(Theme::Palette::ink(a)));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, shownTitle());

    const QColor ink3 = kit::qcolor(Theme::Palette::ink3(a));
    QRectF agoBox(width() - agoWidth, 0, agoWidth, height());
    painter.setFont(kit::qfont(Theme::Typography::number));
    painter.setPen(ink3);
    painter.drawText(
        QRectF(title.right() + spacing, 0, agoBox.left() - spacing - title.right() - spacing, height()),
        Qt::AlignRight | Qt::AlignVCenter, duration());
    painter.setFont(kit::qfont(Theme::Typography::caption));
    painter.drawText(agoBox, Qt::AlignRight | Qt::AlignVCenter, ago());
}

std::unique_ptr<QMenu> RecentRow::contextMenu() {
    auto menu = std::make_unique<QMenu>();
    QAction* remove = menu->addAction(
        kit::symbolIcon(Symbol::trash, 14, kit::qcolor(Theme::Palette::cutaway(*m_context.appearance))),
        kit::text("Delete"));
    // The row goes with its task; the state and the id outlive it.
    AppState& state = m_state;
    std::string id = m_task.id;
    QObject::connect(remove, &QAction::triggered, menu.get(), [&state, id] { state.book().deleteTask(id); });
    return menu;
}

void RecentRow::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = contextMenu();
    menu->exec(event->globalPos());
}

}  // namespace taluvar
