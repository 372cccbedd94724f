#pragma once

#include <QWidget>
#include <vector>

#include "app/kit/KitContext.h"

namespace taluvar {

class LinkButton;
class OnboardingFlow;
class PrimaryButton;
class TalkKeycap;

// The greeting page: the talk shortcut's keys, lit while the microphone
// listens, and the two buttons that finish onboarding.
class SayHiPage : public QWidget {
    Q_OBJECT

  public:
    SayHiPage(OnboardingFlow& flow, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<TalkKeycap*>& keycaps() const { return m_caps; }
    // The texts of the keys row in order, the "+" between keys included.
    [[nodiscard]] std::vector<QString> keyRowTexts() const;
    [[nodiscard]] QWidget* keyRow() const { return m_keyRow; }
    [[nodiscard]] PrimaryButton* start() const { return m_start; }
    [[nodiscard]] LinkButton* skip() const { return m_skip; }

  private:
    void rebuildKeys();
    void relight();

    OnboardingFlow& m_flow;
    KitContext m_context;
    QWidget* m_keyRow;
    std::vector<TalkKeycap*> m_caps;
    PrimaryButton* m_start;
    LinkButton* m_skip;
};

}  // namespace taluvar
