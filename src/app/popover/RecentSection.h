#pragma once

#include <QWidget>
#include <vector>

#include "app/kit/KitContext.h"
#include "app/popover/PopoverActions.h"
#include "app/popover/PopoverClock.h"
#include "app/state/TaskRecord.h"

class QAbstractButton;
class QVBoxLayout;

namespace taluvar {

class AppState;
class KitLabel;
class RecentRow;

// The three newest finished tasks under "Recent", with "See all" for the
// history window, or a line inviting a first request.
class RecentSection : public QWidget {
    Q_OBJECT

  public:
    RecentSection(AppState& state, const PopoverActions& actions, const PopoverClock& clock,
                  KitContext context, QWidget* parent = nullptr);

    // Shows the state's recent tasks again.
    void refresh();

    [[nodiscard]] QAbstractButton* seeAllButton() const { return m_seeAll; }
    [[nodiscard]] KitLabel* emptyLine() const { return m_empty; }
    [[nodiscard]] const std::vector<RecentRow*>& rows() const { return m_rows; }

  private:
    AppState& m_state;
    const PopoverClock& m_clock;
    KitContext m_context;
    QAbstractButton* m_seeAll;
    KitLabel* m_empty;
    QVBoxLayout* m_stack;
    std::vector<RecentRow*> m_rows;
    std::vector<TaskRecord> m_shown;
    bool m_shownOnce = false;
};

}  // namespace taluvar
