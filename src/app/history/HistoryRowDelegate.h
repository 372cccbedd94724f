#pragma once

#include <QStyledItemDelegate>

#include "app/kit/KitContext.h"

namespace taluvar {

// Draws the sidebar's rows: day headers, and task rows with their status
// glyph, title, start time and duration; a selected row on the accent.
class HistoryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int taskRowHeight = 34;
    static constexpr int headerRowHeight = 28;

    explicit HistoryRowDelegate(KitContext context, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    KitContext m_context;
};

}  // namespace taluvar
