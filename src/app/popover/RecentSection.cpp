#include "app/popover/RecentSection.h"

#include <QVBoxLayout>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/LinkButton.h"
#include "app/kit/SectionHeader.h"
#include "app/popover/RecentRow.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

RecentSection::RecentSection(AppState& state, const PopoverActions& actions, const PopoverClock& clock,
                             KitContext context, QWidget* parent)
    : QWidget(parent), m_state(state), m_clock(clock), m_context(context) {
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(14, 14, 14, 14);
    m_stack->setSpacing(6);
    m_seeAll = new LinkButton(kit::text("See all"), Theme::Palette::ink2, context);
    QObject::connect(m_seeAll, &QAbstractButton::clicked, this, [&actions] {
        if (actions.openHistory) actions.openHistory();
    });
    m_stack->addWidget(new SectionHeader("Recent", m_seeAll, context));
    m_empty = new KitLabel(kit::text("Nothing yet. Ask for something above."), Theme::Typography::callout,
                           Theme::Palette::ink2, context);
    m_empty->setFixedHeight(26);
    m_stack->addWidget(m_empty);
    refresh();
}

void RecentSection::refresh() {
    std::vector<TaskRecord> recent = m_state.book().recent();
    // Most changes of the state (a keystroke in the request field) leave the list as it was.
    if (m_shownOnce && recent == m_shown) return;
    m_shownOnce = true;
    m_shown = recent;
    // A row may be the one whose menu deleted its task: it goes once its event is over.
    for (RecentRow* row : m_rows) {
        m_stack->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (TaskRecord& task : recent) {
        auto* row = new RecentRow(m_state, std::move(task), m_clock, m_context);
        m_stack->addWidget(row);
        m_rows.push_back(row);
    }
    m_empty->setHidden(!m_rows.empty());
}

}  // namespace taluvar
