#include "app/kit/CanopySwitch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <mutex>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

class CanopySwitchFace final : public QAbstractButton {
  public:
    explicit CanopySwitchFace(CanopySwitch* owner) : QAbstractButton(owner), m_owner(owner) {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(static_cast<int>(CanopySwitch::trackWidth), static_cast<int>(CanopySwitch::trackHeight));
    }

    [[nodiscard]] CanopySwitch* owner() const { return m_owner; }

  protected:
    void paintEvent(QPaintEvent*) override {
        const AppearanceSource& a = *m_owner->m_context.appearance;
        double t = std::clamp(m_owner->knob(), 0.0, 1.0);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF track(0, 0, CanopySwitch::trackWidth, CanopySwitch::trackHeight);
        Color off = Theme::Palette::ink(a).opacity(0.12);
        Color on = Theme::Palette::canopy(a);
        painter.fillPath(kit::roundedRect(track, CanopySwitch::trackHeight / 2),
                         kit::qcolor(off.blended(t, on)));
        double knobSide = CanopySwitch::trackHeight - 2;
        double x = 1 + t * (CanopySwitch::trackWidth - CanopySwitch::trackHeight);
        QRectF knob(x, 1, knobSide, knobSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 26));
        painter.drawEllipse(knob.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(knob);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(kit::qcolor(Theme::Palette::canopy(a).opacity(0.5)), 1.5));
            painter.drawPath(
                kit::roundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), CanopySwitch::trackHeight / 2));
        }
    }
    // The bound value decides the checked mark, never the click itself.
    void nextCheckState() override {}

  private:
    CanopySwitch* m_owner;
};

namespace {

// Screen readers hear the switch as a check box with the value "on" or "off".
class SwitchAccessible final : public QAccessibleWidget {
  public:
    explicit SwitchAccessible(CanopySwitchFace* face) : QAccessibleWidget(face, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override {
        auto* face = static_cast<CanopySwitchFace*>(widget());
        if (t == QAccessible::Value) return face->owner()->valueText();
        if (t == QAccessible::Name && face->accessibleName().isEmpty()) return face->owner()->label()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<CanopySwitchFace*>(widget())->owner()->isOn();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction())
            static_cast<CanopySwitchFace*>(widget())->click();
    }
};

QAccessibleInterface* switchAccessible(const QString&, QObject* object) {
    if (auto* face = dynamic_cast<CanopySwitchFace*>(object)) return new SwitchAccessible(face);
    return nullptr;
}

}  // namespace

CanopySwitch::CanopySwitch(const QString& label, Binding<bool> isOn, KitContext context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_isOn(std::move(isOn)),
      m_label(new KitLabel(label, Theme::Typography::body, Theme::Palette::ink, context, this)),
      m_shown(m_isOn.get()) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(switchAccessible); });
    m_face = new CanopySwitchFace(this);
    m_knob = new MotionValue(m_shown ? 1 : 0, m_face);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(Theme::Space::s8));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_face, 0, Qt::AlignVCenter);
    QObject::connect(m_face, &QAbstractButton::clicked, this, [this] { flip(); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

QString CanopySwitch::valueText() const {
    return kit::text(isOn() ? "on" : "off");
}

void CanopySwitch::refresh() {
    bool on = m_isOn.get();
    if (on != m_shown) {
        m_shown = on;
        m_knob->animateTo(on ? 1 : 0, Theme::Motion::snappy(*m_context.options));
    }
    m_face->setChecked(on);
    m_face->update();
}

void CanopySwitch::flip() {
    m_isOn.set(!m_isOn.get());
    refresh();
}

}  // namespace taluvar
