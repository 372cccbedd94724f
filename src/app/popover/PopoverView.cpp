#include "app/popover/PopoverView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/KitTheme.h"
#include "app/popover/AskField.h"
#include "app/popover/BrainProblemCard.h"
#include "app/popover/ErrorBanner.h"
#include "app/popover/Hairline.h"
#include "app/popover/ModeSection.h"
#include "app/popover/NowCard.h"
#include "app/popover/PopoverFooter.h"
#include "app/popover/PopoverHeader.h"
#include "app/popover/RecentSection.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

PopoverView::PopoverView(AppState& state, PopoverActions actions, PopoverClock clock, KitContext context,
                         QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_actions(std::move(actions)),
      m_clock(std::move(clock)),
      m_context(context) {
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetNoConstraint);

    m_header = new PopoverHeader(m_state, m_actions, context);
    m_brainProblem = new BrainProblemCard(m_state, context);
    m_errorBanner = new ErrorBanner(m_state, context);
    column->addWidget(m_header);
    column->addWidget(m_brainProblem);
    column->addWidget(m_errorBanner);
    m_askField = new AskField(m_state, m_actions, context);
    m_modeSection = new ModeSection(m_state, m_actions, context);
    column->addWidget(m_askField);
    column->addWidget(m_modeSection);
    m_nowDivider = new Hairline(context);
    m_nowCard = new NowCard(m_state, m_clock, context);
    column->addWidget(m_nowDivider);
    column->addWidget(m_nowCard);
    m_recent = new RecentSection(m_state, m_actions, m_clock, context);
    column->addWidget(new Hairline(context));
    column->addWidget(m_recent);
    m_footer = new PopoverFooter(m_actions, context);
    column->addWidget(new Hairline(context));
    column->addWidget(m_footer);
    column->addStretch(1);

    QObject::connect(&m_state, &AppState::changed, this, [this] { refresh(); });
    refresh();
}

PopoverView::~PopoverView() = default;

void PopoverView::refresh() {
    m_header->refresh();
    m_brainProblem->refresh();
    m_errorBanner->refresh();
    m_askField->refresh();
    m_modeSection->refresh();
    m_nowCard->refresh();
    m_nowDivider->setHidden(m_nowCard->isHidden());
    m_recent->refresh();
    updateGeometry();
    update();
}

bool PopoverView::askFocused() const {
    return m_askField->focused();
}

bool PopoverView::confirmingDrive() const {
    return m_modeSection->confirmingDrive();
}

QSize PopoverView::fittingSize() const {
    // Sections that changed size have asked for a new layout; measure after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QLayout* column = layout();
    int height = column->hasHeightForWidth() ? column->totalHeightForWidth(columnWidth)
                                             : column->totalSizeHint().height();
    return {columnWidth, height};
}

void PopoverView::paintEvent(QPaintEvent*) {
    // Over the panel's own translucent surface the column is clear; without
    // transparency it lies on the opaque surface.
    if (!Theme::Accessibility::reduceTransparency(*m_context.options)) return;
    QPainter painter(this);
    painter.fillRect(rect(), kit::qcolor(Theme::Palette::surface(*m_context.appearance)));
}

}  // namespace taluvar
