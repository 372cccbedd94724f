#include "app/history/HistoryListModel.h"

#include "app/kit/KitTheme.h"

namespace taluvar {

HistoryListModel::HistoryListModel(QObject* parent) : QAbstractListModel(parent) {}

void HistoryListModel::setGroups(const std::vector<HistoryList::Group>& groups,
                                 const TaskCalendar& calendar) {
    beginResetModel();
    m_items.clear();
    for (const auto& group : groups) {
        m_items.push_back({Kind::header, group.name, {}});
        for (const auto& task : group.tasks)
            m_items.push_back({Kind::task, {}, HistoryList::row(task, calendar)});
    }
    endResetModel();
}

void HistoryListModel::updateRow(const HistoryList::Row& row) {
    QModelIndex index = indexOf(row.id);
    if (!index.isValid()) return;
    m_items[static_cast<size_t>(index.row())].row = row;
    Q_EMIT dataChanged(index, index);
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Item& item = m_items[static_cast<size_t>(index.row())];
    if (item.kind == Kind::header) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return kit::qstring(item.header);
        if (role == KindRole) return static_cast<int>(Kind::header);
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return kit::qstring(item.row.title);
        case Qt::AccessibleTextRole:
            return kit::qstring(item.row.accessibleText);
        case KindRole:
            return static_cast<int>(Kind::task);
        case IdRole:
            return kit::qstring(item.row.id);
        case StartTimeRole:
            return kit::qstring(item.row.startTime);
        case DurationRole:
            return kit::qstring(item.row.duration);
        case GlyphRole:
            return static_cast<int>(item.row.glyph);
        case ActiveRole:
            return !item.row.deletable;
        default:
            return {};
    }
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (kind(index.row()) == Kind::header) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QModelIndex HistoryListModel::indexOf(const std::string& id) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].kind == Kind::task && m_items[i].row.id == id) return index(static_cast<int>(i));
    return {};
}

std::optional<std::string> HistoryListModel::id(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount() || kind(index.row()) != Kind::task) return std::nullopt;
    return m_items[static_cast<size_t>(index.row())].row.id;
}

std::vector<std::string> HistoryListModel::ids() const {
    std::vector<std::string> result;
    for (const auto& item : m_items)
        if (item.kind == Kind::task) result.push_back(item.row.id);
    return result;
}

std::vector<std::string> HistoryListModel::headers() const {
    std::vector<std::string> result;
    for (const auto& item : m_items)
        if (item.kind == Kind::header) result.push_back(item.header);
    return result;
}

const HistoryList::Row* HistoryListModel::row(int index) const {
    if (index < 0 || index >= rowCount() || kind(index) != Kind::task) return nullptr;
    return &m_items[static_cast<size_t>(index)].row;
}

}  // namespace taluvar
