#include "app/settings/FormSection.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/FormHeader.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

class FormCard final : public QWidget {
  public:
    FormCard(KitContext context, QWidget* parent) : QWidget(parent), m_context(context) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppearanceSource& a = *m_context.appearance;
        QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape = kit::roundedRect(box, Theme::Radius::card);
        painter.fillPath(shape, kit::qcolor(Theme::Palette::surface(a)));
        painter.setPen(QPen(kit::qcolor(Theme::Palette::hairline(a)), 1));
        painter.drawPath(shape);
        // A hairline between visible rows, inset like the rows' text.
        bool first = true;
        for (QObject* child : children()) {
            auto* row = qobject_cast<QWidget*>(child);
            if (!row || row->isHidden()) continue;
            if (!first) {
                double y = row->geometry().top() + 0.5;
                painter.drawLine(QPointF(14, y), QPointF(width() - 14, y));
            }
            first = false;
        }
    }

  private:
    KitContext m_context;
};

FormSection::FormSection(std::string_view header, KitContext context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!header.empty()) {
        m_header = new FormHeader(header, context, this);
        auto* headerRow = new QHBoxLayout;
        headerRow->setContentsMargins(10, 0, 10, 0);
        headerRow->addWidget(m_header);
        column->addLayout(headerRow);
    }
    m_card = new FormCard(context, this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_card);
}

QWidget* FormSection::addRow(const QString& label, QWidget* value) {
    auto* row = new QWidget(m_card);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 8, 14, 8);
    line->setSpacing(12);
    auto* title = new KitLabel(label, Theme::Typography::body, Theme::Palette::ink, m_context, row);
    line->addWidget(title);
    line->addStretch(1);
    value->setParent(row);
    line->addWidget(value);
    m_rows->addWidget(row);
    return row;
}

QWidget* FormSection::addWide(QWidget* content) {
    auto* row = new QWidget(m_card);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 8, 14, 8);
    content->setParent(row);
    line->addWidget(content);
    m_rows->addWidget(row);
    return row;
}

void FormSection::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
}

}  // namespace taluvar
