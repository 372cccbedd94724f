#include "app/kit/SectionHeader.h"

#include <QHBoxLayout>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

SectionHeader::SectionHeader(std::string_view key, QWidget* trailing, KitContext context, QWidget* parent)
    : QWidget(parent),
      m_label(new KitLabel(kit::text(key), Theme::Typography::label, Theme::Palette::ink2, context, this)),
      m_trailing(trailing) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(Theme::Space::s8));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (m_trailing) row->addWidget(m_trailing, 0, Qt::AlignVCenter);
}

}  // namespace taluvar
