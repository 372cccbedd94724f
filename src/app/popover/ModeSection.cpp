#include "app/popover/ModeSection.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/ModeSegments.h"
#include "app/kit/MotionValue.h"
#include "app/popover/DriveConsentCard.h"
#include "app/popover/LiveToggle.h"
#include "app/popover/PopoverTexts.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

// The mode's note, fading in again whenever the mode changes.
class ModeNote final : public KitLabel {
  public:
    explicit ModeNote(KitContext context)
        : KitLabel(QString(), Theme::Typography::callout, Theme::Palette::ink2, context),
          m_context(context),
          m_fade(new MotionValue(1, this)) {
        setWordWrap(true);
    }

    void fadeIn() {
        m_fade->jumpTo(0);
        m_fade->animateTo(1, Theme::Motion::snappy(*m_context.options));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(std::clamp(m_fade->value(), 0.0, 1.0));
        painter.setFont(font());
        painter.setPen(kit::qcolor(Theme::Palette::ink2(*m_context.appearance)));
        painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextWordWrap, text());
    }

  private:
    KitContext m_context;
    MotionValue* m_fade;
};

}  // namespace

ModeSection::ModeSection(AppState& state, const PopoverActions& actions, KitContext context, QWidget* parent)
    : QWidget(parent), m_state(state), m_context(context), m_noteMode(state.settings().mode()) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 12, 14, 12);
    stack->setSpacing(7);
    m_live = new LiveToggle(state, actions, context);
    stack->addWidget(m_live);
    m_segments = new ModeSegments(
        Binding<InputMode>{[this] { return m_state.settings().mode(); },
                           [this](InputMode mode) { m_state.settings().setMode(mode); }},
        state.settings().driveConsent(),
        [this] {
            m_confirmingDrive = true;
            refresh();
        },
        context);
    stack->addWidget(m_segments);
    m_note = new ModeNote(context);
    stack->addWidget(m_note);
    m_consent = new DriveConsentCard(context);
    QObject::connect(m_consent->enableButton(), &QAbstractButton::clicked, this, [this] { enableDrive(); });
    QObject::connect(m_consent->cancelButton(), &QAbstractButton::clicked, this, [this] {
        m_confirmingDrive = false;
        refresh();
    });
    stack->addWidget(m_consent);
    refresh();
}

void ModeSection::enableDrive() {
    m_state.settings().setDriveConsent(true);
    m_state.settings().setMode(InputMode::drive);
    m_confirmingDrive = false;
    refresh();
}

void ModeSection::refresh() {
    m_live->refresh();
    m_segments->setDriveAllowed(m_state.settings().driveConsent());
    const bool card = m_confirmingDrive && !m_state.settings().driveConsent();
    m_consent->setHidden(!card);
    m_note->setHidden(card);
    m_note->setText(
        kit::qstring(popover::modeNote(m_state.settings().provider(), m_state.settings().mode())));
    if (m_state.settings().mode() != m_noteMode) {
        m_noteMode = m_state.settings().mode();
        static_cast<ModeNote*>(m_note)->fadeIn();
    }
}

}  // namespace taluvar
