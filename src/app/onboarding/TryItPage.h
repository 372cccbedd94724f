#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "app/kit/KitContext.h"
#include "app/kit/Symbol.h"
#include "app/state/ConnectionStatus.h"
#include "app/state/DemoState.h"

namespace taluvar {

class AppState;
class ClampedLabel;
class MiniSpinner;
class OnboardingFlow;
class PrimaryButton;
class SecondaryButton;
class SymbolMark;

// The try-it page: where the dry run stands, and the buttons to run it and
// to move on.
class TryItPage : public QWidget {
    Q_OBJECT

  public:
    // What the status row says about a dry run, apart from any widget.
    struct Status {
        enum class Icon { eye, spinner, done, failed };
        Icon icon = Icon::eye;
        QString text;
        int maxLines = 1;
        bool selectable = false;
        friend bool operator==(const Status&, const Status&) = default;
    };
    [[nodiscard]] static Status status(const DemoState& demo, const std::string& provider,
                                       const std::string& model, const std::optional<std::string>& brainNote,
                                       const ConnectionStatus& link);

    TryItPage(OnboardingFlow& flow, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] SymbolMark* icon() const { return m_icon; }
    [[nodiscard]] MiniSpinner* spinner() const { return m_spinner; }
    [[nodiscard]] ClampedLabel* text() const { return m_text; }
    [[nodiscard]] PrimaryButton* primary() const { return m_primary; }
    [[nodiscard]] SecondaryButton* secondary() const { return m_secondary; }

    void refresh();

  private:
    OnboardingFlow& m_flow;
    KitContext m_context;
    SymbolMark* m_icon;
    MiniSpinner* m_spinner;
    ClampedLabel* m_text;
    PrimaryButton* m_primary;
    SecondaryButton* m_secondary;
};

}  // namespace taluvar
