#pragma once

#include <QAbstractListModel>
#include <optional>
#include <string>
#include <vector>

#include "app/history/HistoryList.h"
#include "app/history/TaskCalendar.h"

namespace taluvar {

// The sidebar's rows: a header per day group, then one row per task of it.
// Only task rows can be selected.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role { KindRole = Qt::UserRole + 1, IdRole, StartTimeRole, DurationRole, GlyphRole, ActiveRole };
    enum class Kind { header, task };

    explicit HistoryListModel(QObject* parent = nullptr);

    void setGroups(const std::vector<HistoryList::Group>& groups, const TaskCalendar& calendar);
    // Draws one listed task's row again from a fresh copy; an id not listed changes nothing.
    void updateRow(const HistoryList::Row& row);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    [[nodiscard]] Kind kind(int row) const { return m_items.at(static_cast<size_t>(row)).kind; }
    // The task row of an id; invalid when the id is not listed.
    [[nodiscard]] QModelIndex indexOf(const std::string& id) const;
    [[nodiscard]] std::optional<std::string> id(const QModelIndex& index) const;
    // The task rows' ids in list order, and the headers' names.
    [[nodiscard]] std::vector<std::string> ids() const;
    [[nodiscard]] std::vector<std::string> headers() const;
    [[nodiscard]] const HistoryList::Row* row(int index) const;

  private:
    struct Item {
        Kind kind;
        std::string header;
        HistoryList::Row row;
    };
    std::vector<Item> m_items;
};

}  // namespace taluvar
