#include "app/popover/PopoverFooter.h"

#include <QCoreApplication>
#include <QHBoxLayout>

#include "app/kit/KitTheme.h"
#include "app/kit/LinkButton.h"
#include "companion/model/Theme.h"

namespace taluvar {

PopoverFooter::PopoverFooter(const PopoverActions& actions, KitContext context, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(14);
    m_history = new LinkButton(kit::text("History"), Theme::Palette::ink2, context);
    m_settings = new LinkButton(kit::text("Settings"), Theme::Palette::ink2, context);
    m_quit = new LinkButton(kit::text("Quit"), Theme::Palette::ink2, context);
    QObject::connect(m_history, &QAbstractButton::clicked, this, [&actions] {
        if (actions.openHistory) actions.openHistory();
    });
    QObject::connect(m_settings, &QAbstractButton::clicked, this, [&actions] {
        if (actions.openSettings) actions.openSettings();
    });
    // Ending the event loop runs the application's normal termination.
    QObject::connect(m_quit, &QAbstractButton::clicked, this, [&actions] {
        if (actions.quit)
            actions.quit();
        else
            QCoreApplication::quit();
    });
    row->addWidget(m_history, 0, Qt::AlignVCenter);
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_quit, 0, Qt::AlignVCenter);
}

}  // namespace taluvar
