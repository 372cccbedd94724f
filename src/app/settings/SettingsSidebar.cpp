#include "app/settings/SettingsSidebar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/kit/KitTheme.h"
#include "app/settings/SettingsSymbol.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

constexpr double top = 12;
constexpr double inset = 8;

Color tint(PaneTint t, const AppearanceSource& a) {
    switch (t) {
        case PaneTint::canopy:
            return Theme::Palette::canopy(a);
        case PaneTint::sky:
            return Theme::Palette::sky(a);
        case PaneTint::hold:
            return Theme::Palette::hold(a);
        case PaneTint::landed:
            return Theme::Palette::landed(a);
        case PaneTint::gray:
            break;
    }
    return Color::rgb255(142, 142, 147);
}

int indexOf(SettingsPane pane) {
    for (size_t i = 0; i < allSettingsPanes.size(); ++i)
        if (allSettingsPanes[i] == pane) return static_cast<int>(i);
    return 0;
}

}  // namespace

SettingsSidebar::SettingsSidebar(std::function<void(std::optional<SettingsPane>)> pick, KitContext context,
                                 QWidget* parent)
    : QWidget(parent), m_pick(std::move(pick)), m_context(context) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(kit::text("Settings"));
}

void SettingsSidebar::setSelected(SettingsPane pane) {
    if (pane == m_selected) return;
    m_selected = pane;
    update();
}

QRect SettingsSidebar::rowRect(SettingsPane pane) const {
    return QRectF(inset, top + indexOf(pane) * rowHeight, width() - 2 * inset, rowHeight - 2).toRect();
}

std::optional<SettingsPane> SettingsSidebar::paneAt(QPoint point) const {
    for (SettingsPane pane : allSettingsPanes)
        if (rowRect(pane).contains(point)) return pane;
    return std::nullopt;
}

void SettingsSidebar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_pick) m_pick(paneAt(event->position().toPoint()));
}

void SettingsSidebar::keyPressEvent(QKeyEvent* event) {
    int index = indexOf(m_selected);
    if (event->key() == Qt::Key_Down && index + 1 < static_cast<int>(allSettingsPanes.size())) {
        if (m_pick) m_pick(allSettingsPanes[static_cast<size_t>(index + 1)]);
    } else if (event->key() == Qt::Key_Up && index > 0) {
        if (m_pick) m_pick(allSettingsPanes[static_cast<size_t>(index - 1)]);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void SettingsSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppearanceSource& a = *m_context.appearance;
    QFont titleFont = kit::qfont(Theme::Typography::body);
    for (SettingsPane pane : allSettingsPanes) {
        QRectF row = rowRect(pane);
        const bool selected = pane == m_selected;
        if (selected)
            painter.fillPath(kit::roundedRect(row, 6), kit::qcolor(Theme::Palette::canopy(a).opacity(0.16)));
        PaneIcon paneIcon = icon(pane);
        QRectF tile(row.left() + 6, row.center().y() - 10, 20, 20);
        painter.fillPath(kit::roundedRect(tile, 5), kit::qcolor(tint(paneIcon.tint, a).opacity(0.85)));
        SettingsSymbol::draw(painter, paneIcon.symbol, tile.adjusted(4, 4, -4, -4), Qt::white);
        painter.setFont(titleFont);
        painter.setPen(kit::qcolor(Theme::Palette::ink(a)));
        painter.drawText(QRectF(tile.right() + 8, row.top(), row.right() - tile.right() - 8, row.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, kit::qstring(LDynamic(rawValue(pane))));
    }
}

}  // namespace taluvar
