#include "app/popover/BrainProblemCard.h"

#include <QHBoxLayout>

#include "app/kit/KitTheme.h"
#include "app/kit/LinkButton.h"
#include "app/popover/IconMark.h"
#include "app/popover/PopoverTexts.h"
#include "app/popover/Spinner.h"
#include "app/popover/WrappedText.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

BrainProblemCard::BrainProblemCard(AppState& state, KitContext context, QWidget* parent)
    : QWidget(parent), m_state(state) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 10);
    row->setSpacing(8);
    m_note = new WrappedText(Theme::Typography::callout, Theme::Palette::ink2, context);
    // The icons sit on the note's first line.
    const int line = QFontMetrics(m_note->font()).height();
    m_warning = new IconMark(Symbol::warningTriangle, 11, FontWeight::regular, Theme::Palette::cutaway,
                             QSize(13, line), context);
    m_spinner = new Spinner(Theme::Palette::ink2, context);
    m_spinner->setFixedSize(Spinner::side, line);
    m_retry = new LinkButton(kit::text("Retry"), Theme::Palette::ink2, context);
    QObject::connect(m_retry, &QAbstractButton::clicked, this, [this] { m_state.connection().connect(); });
    row->addWidget(m_warning, 0, Qt::AlignTop);
    row->addWidget(m_spinner, 0, Qt::AlignTop);
    row->addWidget(m_note, 1, Qt::AlignTop);
    row->addWidget(m_retry, 0, Qt::AlignTop);
    refresh();
}

void BrainProblemCard::refresh() {
    const std::optional<std::string>& note = m_state.brainNote();
    const bool shown = popover::showsBrainProblem(note, m_state.status());
    setHidden(!shown);
    if (!shown) return;
    const bool unreachable = m_state.status().is(ConnectionStatus::Kind::unreachable);
    m_warning->setHidden(!unreachable);
    m_spinner->setHidden(unreachable);
    m_retry->setHidden(!unreachable);
    m_note->setText(kit::qstring(*note));
    setAccessibleName(m_note->text());
}

}  // namespace taluvar
