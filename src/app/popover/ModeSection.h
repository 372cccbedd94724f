#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"
#include "app/popover/PopoverActions.h"
#include "core/wire/InputMode.h"

namespace taluvar {

class AppState;
class DriveConsentCard;
class KitLabel;
class LiveToggle;
class ModeSegments;

// Continuous voice, the input-mode picker, and under it the chosen mode's
// note, or the Drive consent card while Drive is asked for without consent.
class ModeSection : public QWidget {
    Q_OBJECT

  public:
    ModeSection(AppState& state, const PopoverActions& actions, KitContext context,
                QWidget* parent = nullptr);

    // Shows the state again.
    void refresh();

    // The locked Drive segment was pressed and neither card button since.
    [[nodiscard]] bool confirmingDrive() const { return m_confirmingDrive; }

    [[nodiscard]] LiveToggle* liveToggle() const { return m_live; }
    [[nodiscard]] ModeSegments* segments() const { return m_segments; }
    [[nodiscard]] KitLabel* note() const { return m_note; }
    [[nodiscard]] DriveConsentCard* consentCard() const { return m_consent; }

  private:
    void enableDrive();

    AppState& m_state;
    KitContext m_context;
    LiveToggle* m_live;
    ModeSegments* m_segments;
    KitLabel* m_note;
    DriveConsentCard* m_consent;
    InputMode m_noteMode;
    bool m_confirmingDrive = false;
};

}  // namespace taluvar
