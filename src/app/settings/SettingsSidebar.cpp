#include "app/settings/SettingsSidebar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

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

// One row of the list: it has no widget of its own, so it answers for the
// part of the sidebar it covers.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    RowAccessible(SettingsSidebar* sidebar, SettingsPane pane) : m_sidebar(sidebar), m_pane(pane) {}

    bool isValid() const override { return !m_sidebar.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_sidebar ? m_sidebar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_sidebar); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return kit::qstring(LDynamic(rawValue(m_pane)));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_sidebar) return {};
        QRect row = m_sidebar->rowRect(m_pane);
        return {m_sidebar->mapToGlobal(row.topLeft()), row.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!m_sidebar) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = m_sidebar->selected() == m_pane;
        s.focused = s.selected && m_sidebar->hasFocus();
        s.invisible = !m_sidebar->isVisible();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && m_sidebar) m_sidebar->pick(m_pane);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<SettingsSidebar> m_sidebar;
    SettingsPane m_pane;
};

class SidebarAccessible final : public QAccessibleWidget {
  public:
    explicit SidebarAccessible(SettingsSidebar* sidebar) : QAccessibleWidget(sidebar, QAccessible::List) {
        for (SettingsPane pane : allSettingsPanes) {
            m_rows.push_back(QAccessible::registerAccessibleInterface(new RowAccessible(sidebar, pane)));
        }
    }
    ~SidebarAccessible() override {
        for (QAccessible::Id id : m_rows) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(m_rows.size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        return QAccessible::accessibleInterface(m_rows[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (QAccessible::accessibleInterface(m_rows[i]) == child) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        auto* sidebar = static_cast<SettingsSidebar*>(widget());
        std::optional<SettingsPane> pane = sidebar->paneAt(sidebar->mapFromGlobal(QPoint(x, y)));
        return pane ? child(indexOf(*pane)) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        auto* sidebar = static_cast<SettingsSidebar*>(widget());
        return sidebar->hasFocus() ? child(indexOf(sidebar->selected())) : nullptr;
    }

  private:
    std::vector<QAccessible::Id> m_rows;
};

QAccessibleInterface* sidebarAccessible(const QString&, QObject* object) {
    if (auto* sidebar = qobject_cast<SettingsSidebar*>(object)) return new SidebarAccessible(sidebar);
    return nullptr;
}

// Tells assistive tools that a row was selected or deselected.
void announceRow(SettingsSidebar* sidebar, SettingsPane pane, bool focus) {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar);
    QAccessibleInterface* row = list ? list->child(indexOf(pane)) : nullptr;
    if (!row) return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent selection(row, changed);
    QAccessible::updateAccessibility(&selection);
    if (focus) {
        QAccessibleEvent moved(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&moved);
    }
}

}  // namespace

SettingsSidebar::SettingsSidebar(std::function<void(std::optional<SettingsPane>)> pick, KitContext context,
                                 QWidget* parent)
    : QWidget(parent), m_pick(std::move(pick)), m_context(context) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(sidebarAccessible); });
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(kit::text("Settings"));
}

void SettingsSidebar::setSelected(SettingsPane pane) {
    if (pane == m_selected) return;
    SettingsPane was = m_selected;
    m_selected = pane;
    update();
    announceRow(this, was, false);
    announceRow(this, pane, hasFocus());
}

void SettingsSidebar::pick(SettingsPane pane) {
    if (m_pick) m_pick(pane);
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
        if (std::optional<Symbol> symbol = SettingsSymbol::named(paneIcon.symbol)) {
            const QRectF mark = tile.adjusted(4, 4, -4, -4);
            kit::drawSymbol(painter, *symbol, mark.center(), std::min(mark.width(), mark.height()),
                            FontWeight::regular, Qt::white);
        }
        painter.setFont(titleFont);
        painter.setPen(kit::qcolor(Theme::Palette::ink(a)));
        painter.drawText(QRectF(tile.right() + 8, row.top(), row.right() - tile.right() - 8, row.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, kit::qstring(LDynamic(rawValue(pane))));
    }
}

}  // namespace taluvar
