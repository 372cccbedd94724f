#include "app/history/HistoryView.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/history/HistoryListModel.h"
#include "app/history/HistoryRowDelegate.h"
#include "app/history/TaskDetailView.h"
#include "app/kit/KitTheme.h"
#include "app/kit/Symbol.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

// The borderless "Clear history" button across the foot of the sidebar.
class SidebarButton final : public QAbstractButton {
  public:
    SidebarButton(const QString& title, KitContext context, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_context(context) {
        setText(title);
        setFont(kit::qfont(Theme::Typography::caption));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
    }

    [[nodiscard]] QSize sizeHint() const override {
        QFontMetricsF metrics(font());
        double width = metrics.horizontalAdvance(text()) + symbolWidth() + 4;
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height() + 16))};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.6 : 1);
        QColor color = kit::qcolor(Theme::Palette::ink2(*m_context.appearance));
        QFontMetricsF metrics(font());
        double textWidth = metrics.horizontalAdvance(text());
        double x = width() / 2.0 - (textWidth + symbolWidth()) / 2;
        double mid = height() / 2.0;
        double size = font().pointSizeF() * 96.0 / 72.0;
        QSizeF symbol = kit::symbolSize(Symbol::trash, size);
        kit::drawSymbol(painter, Symbol::trash, QPointF(x + symbol.width() / 2, mid), size,
                        FontWeight::medium, color);
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(QRectF(x + symbolWidth(), 0, textWidth + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

  private:
    [[nodiscard]] double symbolWidth() const {
        return kit::symbolSize(Symbol::trash, font().pointSizeF() * 96.0 / 72.0).width() + 5;
    }

    KitContext m_context;
};

}  // namespace

HistoryView::HistoryView(HistoryTasks& state, TaskCalendar calendar, KitContext context, MainTimers timers,
                         QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_calendar(std::move(calendar)),
      m_context(context),
      m_list(state),
      m_timers(std::move(timers)) {
    setWindowTitle(kit::text("History"));
    setMinimumSize(minimumWidth, minimumHeight);

    auto* sidebar = new QWidget(this);
    sidebar->setFixedWidth(sidebarWidth);
    sidebar->setAutoFillBackground(true);
    sidebar->setBackgroundRole(QPalette::Window);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);

    m_search = new QLineEdit(sidebar);
    m_search->setPlaceholderText(kit::text("Search tasks"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(kit::text("Search tasks"));
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 10, 10, 6);
    searchRow->addWidget(m_search);
    side->addLayout(searchRow);

    m_model = new HistoryListModel(this);
    m_listView = new QListView(sidebar);
    m_listView->setModel(m_model);
    m_listView->setItemDelegate(new HistoryRowDelegate(m_context, m_listView));
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setFrameShape(QFrame::NoFrame);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_listView->viewport()->setAutoFillBackground(false);
    m_listView->setAutoFillBackground(false);
    m_listView->installEventFilter(this);
    m_listView->viewport()->installEventFilter(this);
    side->addWidget(m_listView, 1);

    m_clear = new SidebarButton(kit::text("Clear history"), m_context, sidebar);
    side->addWidget(m_clear);

    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, kit::qcolor(Theme::Palette::hairline(*m_context.appearance)));
    divider->setPalette(dividerPalette);

    m_detail = new TaskDetailView(
        m_state, [this](const std::string& id) { removeTask(id); }, m_calendar, m_context, this);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(sidebar);
    columns->addWidget(divider);
    columns->addWidget(m_detail, 1);

    QObject::connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_list.setQuery(text.toStdString());
        refresh();
    });
    QObject::connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { picked(); });
    QObject::connect(m_clear, &QAbstractButton::clicked, this, [this] { askToClear(); });

    resize(minimumWidth, minimumHeight);
    refresh();
}

HistoryView::~HistoryView() {
    m_tick.cancel();
}

void HistoryView::refresh() {
    m_refreshing = true;
    int scrolled = m_listView->verticalScrollBar()->value();
    m_model->setGroups(m_list.groups(m_calendar), m_calendar);
    showSelectionInList();
    m_listView->verticalScrollBar()->setValue(scrolled);
    m_clear->setVisible(m_list.showsClearButton());
    m_detail->showTask(m_list.shownTask());
    m_refreshing = false;
    keepTicking();
}

void HistoryView::keepTicking() {
    if (m_tickDue || !isVisible()) return;
    const auto& tasks = m_state.tasks();
    if (std::none_of(tasks.begin(), tasks.end(), [](const TaskRecord& t) { return t.isActive(); })) return;
    m_tickDue = true;
    m_tick = m_timers.after(runningTick, [this] {
        m_tickDue = false;
        showRunningTimes();
        keepTicking();
    });
}

void HistoryView::showRunningTimes() {
    for (const TaskRecord& task : m_state.tasks()) {
        if (task.isActive()) m_model->updateRow(HistoryList::row(task, m_calendar));
    }
    m_detail->showRunningTime();
}

void HistoryView::showSelectionInList() {
    QItemSelectionModel* selection = m_listView->selectionModel();
    QModelIndex index = m_list.selection() ? m_model->indexOf(*m_list.selection()) : QModelIndex();
    if (index.isValid())
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
}

void HistoryView::picked() {
    if (m_refreshing) return;
    QModelIndexList rows = m_listView->selectionModel()->selectedIndexes();
    // A row hidden by the search keeps its selection: only a pick changes it.
    if (rows.isEmpty()) return;
    m_list.setSelection(m_model->id(rows.front()));
    m_detail->showTask(m_list.shownTask());
}

void HistoryView::removeTask(const std::string& id) {
    m_list.removeTask(id);
    refresh();
}

void HistoryView::deleteCommand() {
    m_list.deleteCommand();
    refresh();
}

void HistoryView::askToClear() {
    if (m_alert) return;
    m_list.setConfirmClear(true);
    auto* alert = new QMessageBox(this);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(kit::text("Clear task history?"));
    alert->setText(kit::text("Clear task history?"));
    alert->setInformativeText(kit::text("This removes all finished tasks from History on this computer."));
    alert->setTextFormat(Qt::PlainText);
    QPushButton* clear = alert->addButton(kit::text("Clear history"), QMessageBox::DestructiveRole);
    QPushButton* cancel = alert->addButton(kit::text("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    QObject::connect(alert, &QMessageBox::finished, this, [this, alert, clear] {
        m_list.setConfirmClear(false);
        m_alert = nullptr;
        if (alert->clickedButton() == clear) m_list.confirmedClear();
        alert->deleteLater();
        refresh();
    });
    m_alert = alert;
    alert->open();
}

std::unique_ptr<QMenu> HistoryView::contextMenu(const std::string& id) {
    for (const auto& task : m_state.tasks()) {
        if (task.id != id) continue;
        if (!HistoryList::deletable(task)) return nullptr;
        auto menu = std::make_unique<QMenu>();
        QAction* remove = menu->addAction(
            kit::symbolIcon(Symbol::trash, 14, kit::qcolor(Theme::Palette::cutaway(*m_context.appearance))),
            kit::text("Delete"));
        QObject::connect(remove, &QAction::triggered, this, [this, id] { removeTask(id); });
        return menu;
    }
    return nullptr;
}

void HistoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_list.startSelection();
    refresh();
    // The list takes the keys (arrows, Delete) until the user goes to the search.
    if (!m_search->hasFocus()) m_listView->setFocus(Qt::OtherFocusReason);
}

void HistoryView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.cancel();
    m_tickDue = false;
}

bool HistoryView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            deleteCommand();
            return true;
        }
    }
    if (watched == m_listView->viewport() && event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (auto id = m_model->id(m_listView->indexAt(menuEvent->pos()))) {
            if (auto menu = contextMenu(*id)) menu->exec(menuEvent->globalPos());
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace taluvar
