#include "app/onboarding/LanguageButton.h"

#include <QPainter>

#include "app/kit/KitTheme.h"
#include "app/kit/Symbol.h"
#include "core/text/AppLanguage.h"

namespace taluvar {

LanguageButton::LanguageButton(std::function<std::string()> current,
                               std::function<void(const std::string&)> choose, KitContext context,
                               QWidget* parent)
    : QAbstractButton(parent),
      m_current(std::move(current)),
      m_choose(std::move(choose)),
      m_context(context),
      m_menu(new QMenu(this)) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setToolTip(kit::text("UI language"));
    setAccessibleName(kit::text("UI language"));
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        rebuild();
        m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

QMenu* LanguageButton::menu() {
    rebuild();
    return m_menu;
}

void LanguageButton::rebuild() {
    m_menu->clear();
    const std::string current = m_current();
    for (const AppLanguage& language : AppLanguage::all()) {
        // Each language is named in itself, so anyone can find their own.
        const QString name = language.code.empty() ? kit::text("Same as this computer")
                                                   : QString::fromStdString(language.nativeName);
        QAction* action = m_menu->addAction(name);
        action->setCheckable(true);
        action->setChecked(language.code == current);
        action->setData(QString::fromStdString(language.code));
        const std::string code = language.code;
        QObject::connect(action, &QAction::triggered, this, [this, code] { m_choose(code); });
    }
}

void LanguageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, isDown() ? 0.85f : 0.65f));
    painter.drawEllipse(box);
    kit::drawSymbol(painter, Symbol::globe, box.center(), 13, FontWeight::medium,
                    QColor::fromRgbF(0, 0, 0, 0.65f));
}

}  // namespace taluvar
