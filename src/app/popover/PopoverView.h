#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"
#include "app/popover/PopoverActions.h"
#include "app/popover/PopoverClock.h"

namespace taluvar {

class AppState;
class AskField;
class BrainProblemCard;
class ErrorBanner;
class Hairline;
class ModeSection;
class NowCard;
class PopoverFooter;
class PopoverHeader;
class RecentSection;

// The popover's content: one column 360 points wide of the header, the
// brain's problem, the last error, the request field, the input mode, the
// running task, the recent tasks and a footer. It shows the application
// state and redraws at each of its changes; every action is a state
// operation or one of the host's. A plain widget, so any window can hold it.
class PopoverView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int columnWidth = 360;

    PopoverView(AppState& state, PopoverActions actions, PopoverClock clock, KitContext context,
                QWidget* parent = nullptr);
    ~PopoverView() override;

    // Shows the state again; called at each change of the state.
    void refresh();
    // The column's width and the height its content takes at that width.
    [[nodiscard]] QSize fittingSize() const;
    [[nodiscard]] QSize sizeHint() const override { return fittingSize(); }

    [[nodiscard]] PopoverHeader* header() const { return m_header; }
    [[nodiscard]] BrainProblemCard* brainProblem() const { return m_brainProblem; }
    [[nodiscard]] ErrorBanner* errorBanner() const { return m_errorBanner; }
    [[nodiscard]] AskField* askField() const { return m_askField; }
    [[nodiscard]] ModeSection* modeSection() const { return m_modeSection; }
    [[nodiscard]] NowCard* nowCard() const { return m_nowCard; }
    [[nodiscard]] RecentSection* recent() const { return m_recent; }
    [[nodiscard]] PopoverFooter* footer() const { return m_footer; }

    // The request field has keyboard focus.
    [[nodiscard]] bool askFocused() const;
    // The Drive consent card was asked for and not yet answered.
    [[nodiscard]] bool confirmingDrive() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AppState& m_state;
    PopoverActions m_actions;
    PopoverClock m_clock;
    KitContext m_context;
    PopoverHeader* m_header;
    BrainProblemCard* m_brainProblem;
    ErrorBanner* m_errorBanner;
    AskField* m_askField;
    ModeSection* m_modeSection;
    Hairline* m_nowDivider;
    NowCard* m_nowCard;
    RecentSection* m_recent;
    PopoverFooter* m_footer;
};

}  // namespace taluvar
