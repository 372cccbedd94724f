#pragma once

#include <QWidget>
#include <memory>

#include "app/kit/KitContext.h"
#include "app/kit/StepGlyph.h"
#include "app/popover/PopoverClock.h"
#include "app/state/TaskRecord.h"

class QMenu;

namespace taluvar {

class AppState;

// One finished task: a done or failed glyph, its title cut in the middle
// when long, how long it took and how long ago it started. Its context menu
// deletes it at once.
class RecentRow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int rowHeight = 26;
    static constexpr int agoWidth = 34;

    RecentRow(AppState& state, TaskRecord task, const PopoverClock& clock, KitContext context,
              QWidget* parent = nullptr);

    [[nodiscard]] const TaskRecord& task() const { return m_task; }
    [[nodiscard]] StepGlyph::Status glyphStatus() const;
    // The title as drawn at the row's width.
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] QString duration() const;
    [[nodiscard]] QString ago() const;
    // The menu with the one item "Delete".
    [[nodiscard]] std::unique_ptr<QMenu> contextMenu();

    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    [[nodiscard]] QRectF titleBox() const;

    AppState& m_state;
    TaskRecord m_task;
    const PopoverClock& m_clock;
    KitContext m_context;
};

}  // namespace taluvar
