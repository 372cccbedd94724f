#include "app/settings/StatusDot.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/settings/SettingsModel.h"
#include "companion/model/Theme.h"

namespace taluvar {

StatusDot::StatusDot(KitContext context, QWidget* parent) : QWidget(parent), m_context(context) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(11, 0, 0, 0);  // the dot and the 5-point gap
    line->setSpacing(0);
    m_word = new KitLabel(QString(), Theme::Typography::caption, Theme::Palette::ink2, context, this);
    line->addWidget(m_word);
    setStatus(ConnectionStatus::off());
}

void StatusDot::setStatus(const ConnectionStatus& status) {
    m_status = status;
    m_word->setText(kit::qstring(SettingsModel::statusLook(status).text));
    update();
}

QString StatusDot::text() const {
    return m_word->text();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::qcolor(SettingsModel::statusLook(m_status).color, m_context));
    painter.drawEllipse(QPointF(3, height() / 2.0), 3, 3);
}

}  // namespace taluvar
