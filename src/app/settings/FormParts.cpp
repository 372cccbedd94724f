#include "app/settings/FormParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar::settings {

namespace {

// A wrapped text whose height follows the width it is given: the label's own
// minimum assumes a narrow column and would leave blank lines around it.
class WrappedLabel final : public KitLabel {
  public:
    using KitLabel::KitLabel;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }
};

// The border drawn over the style's own, which a dark palette can lose
// against the form's surface.
class BorderedField final : public QLineEdit {
  public:
    explicit BorderedField(KitContext context) : m_context(context) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppearanceSource& a = *m_context.appearance;
        QColor edge =
            kit::qcolor(hasFocus() ? Theme::Palette::canopy(a).opacity(0.7) : Theme::Palette::hairline(a));
        painter.setPen(QPen(edge, 1));
        painter.drawPath(kit::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4));
    }

  private:
    KitContext m_context;
};

}  // namespace

KitLabel* label(const QString& text, const Font& font, ColorToken color, KitContext context, bool wrap) {
    if (!wrap) return new KitLabel(text, font, std::move(color), context);
    auto* l = new WrappedLabel(text, font, std::move(color), context);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    l->setSizePolicy(policy);
    return l;
}

KitLabel* caption(const QString& text, KitContext context) {
    return label(text, Theme::Typography::callout, Theme::Palette::ink2, context, true);
}

QLineEdit* field(const QString& placeholder, int width, bool mono, KitContext context) {
    auto* f = new BorderedField(context);
    f->setPlaceholderText(placeholder);
    f->setAccessibleName(placeholder);
    f->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (width > 0) f->setFixedWidth(width);
    if (mono) f->setFont(kit::qfont(Theme::Typography::mono));
    return f;
}

void showText(QLineEdit* f, const std::string& text) {
    QString shown = QString::fromStdString(text);
    if (f->text() != shown) f->setText(shown);
}

QComboBox* picker(const QString& accessibleName) {
    auto* p = new QComboBox;
    p->setAccessibleName(accessibleName);
    p->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return p;
}

void showItems(QComboBox* p, const std::vector<Item>& items, const QString& value) {
    QSignalBlocker quiet(p);
    bool same = p->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < p->count(); ++i)
        same = p->itemData(i).toString() == items[static_cast<size_t>(i)].value &&
               p->itemText(i) == items[static_cast<size_t>(i)].title;
    if (!same) {
        p->clear();
        for (const Item& item : items) p->addItem(item.title, item.value);
    }
    p->setCurrentIndex(p->findData(value));
}

QString pickedValue(const QComboBox* p) {
    return p->currentData().toString();
}

QWidget* hbox(const std::vector<QWidget*>& widgets, int spacing, bool stretchAtEnd) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    for (QWidget* w : widgets) {
        if (w == nullptr)
            line->addStretch(1);
        else
            line->addWidget(w, 0, Qt::AlignVCenter);
    }
    if (stretchAtEnd) line->addStretch(1);
    return box;
}

QWidget* formColumn(const std::vector<QWidget*>& sections, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(20, 12, 20, 20);
    stack->setSpacing(18);
    for (QWidget* s : sections) stack->addWidget(s);
    stack->addStretch(1);
    return column;
}

}  // namespace taluvar::settings
