#include "app/history/HistoryRowDelegate.h"

#include <QPainter>

#include "app/history/HistoryListModel.h"
#include "app/history/StepGlyphStatus.h"
#include "app/kit/KitTheme.h"
#include "app/kit/StepGlyph.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {
constexpr double sideInset = 8;   // of the selection from the list's edges
constexpr double innerInset = 8;  // of the content inside the row
constexpr double itemGap = 8;
}  // namespace

HistoryRowDelegate::HistoryRowDelegate(KitContext context, QObject* parent)
    : QStyledItemDelegate(parent), m_context(context) {}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    auto kind = static_cast<HistoryListModel::Kind>(index.data(HistoryListModel::KindRole).toInt());
    return {option.rect.width(), kind == HistoryListModel::Kind::header ? headerRowHeight : taskRowHeight};
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const AppearanceSource& a = *m_context.appearance;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF r = option.rect;
    auto kind = static_cast<HistoryListModel::Kind>(index.data(HistoryListModel::KindRole).toInt());
    if (kind == HistoryListModel::Kind::header) {
        QFont font = kit::qfont(Theme::Typography::caption);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(kit::qcolor(Theme::Palette::ink2(a)));
        QRectF box = r.adjusted(sideInset + innerInset, 8, -sideInset, -2);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }

    bool selected = option.state.testFlag(QStyle::State_Selected);
    QRectF plate = r.adjusted(sideInset, 1, -sideInset, -1);
    if (selected) painter->fillPath(kit::roundedRect(plate, 6), kit::qcolor(Theme::Palette::canopy(a)));
    QColor primary = selected ? QColor(Qt::white) : kit::qcolor(Theme::Palette::ink(a));
    QColor secondary = selected ? QColor(255, 255, 255, 200) : kit::qcolor(Theme::Palette::ink2(a));

    QRectF content = plate.adjusted(innerInset, 0, -innerInset, 0);
    auto status = static_cast<Step::Status>(index.data(HistoryListModel::GlyphRole).toInt());
    QRectF glyph(content.left(), content.center().y() - StepGlyph::side / 2, StepGlyph::side,
                 StepGlyph::side);
    StepGlyph::paint(*painter, glyph, StepGlyph::look(glyphStatus(status), 0, selected, m_context));

    QFont durationFont = kit::qfont(Theme::Typography::number);
    QString duration = index.data(HistoryListModel::DurationRole).toString();
    double durationWidth = QFontMetricsF(durationFont).horizontalAdvance(duration);
    painter->setFont(durationFont);
    painter->setPen(secondary);
    painter->drawText(
        QRectF(content.right() - durationWidth - 1, content.top(), durationWidth + 1, content.height()),
        Qt::AlignRight | Qt::AlignVCenter, duration);

    QFont titleFont = kit::qfont(Theme::Typography::body);
    QFont timeFont = kit::qfont(Theme::Typography::caption);
    double titleHeight = QFontMetricsF(titleFont).height();
    double timeHeight = QFontMetricsF(timeFont).height();
    double textLeft = glyph.right() + itemGap;
    double textWidth = std::max(0.0, content.right() - durationWidth - itemGap - textLeft);
    double top = content.center().y() - (titleHeight + 1 + timeHeight) / 2;
    painter->setFont(titleFont);
    painter->setPen(primary);
    QString title = QFontMetricsF(titleFont).elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, textWidth);
    painter->drawText(QRectF(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter->setFont(timeFont);
    painter->setPen(secondary);
    painter->drawText(QRectF(textLeft, top + titleHeight + 1, textWidth, timeHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(HistoryListModel::StartTimeRole).toString());
    painter->restore();
}

}  // namespace taluvar
