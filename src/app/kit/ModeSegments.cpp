#include "app/kit/ModeSegments.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/kit/InputModeTexts.h"
#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

constexpr double inset = 2;
constexpr double spacing = 2;
constexpr double segmentHeight = 24;

// One segment: the title over the plate the row paints.
class Segment final : public QAbstractButton {
  public:
    Segment(ModeSegments* row, InputMode mode, KitContext context)
        : QAbstractButton(row), m_row(row), m_mode(mode), m_context(context) {
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumHeight(static_cast<int>(segmentHeight));
        setMaximumHeight(static_cast<int>(segmentHeight));
    }

    void present(const ModeSegments::SegmentLook& look) {
        setText(kit::qstring(look.title));
        setToolTip(kit::qstring(look.help));
        setAccessibleName(kit::qstring(look.title));
        setChecked(look.selected);
        QFont f = kit::systemFont(12, look.selected ? FontWeight::semibold : FontWeight::regular);
        setFont(f);
        update();
    }

    [[nodiscard]] QSize sizeHint() const override {
        QFont f = kit::systemFont(12, FontWeight::semibold);
        return {QFontMetrics(f).horizontalAdvance(text()) + 16, static_cast<int>(segmentHeight)};
    }
    // Never narrower than its title, so a long title takes room from the others.
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(kit::qcolor(m_row->titleColor(m_mode), m_context));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    // Clicks set the mode through the row; the checked mark follows the binding.
    void nextCheckState() override {}

  private:
    ModeSegments* m_row;
    InputMode m_mode;
    KitContext m_context;
};

}  // namespace

ModeSegments::SegmentLook ModeSegments::look(InputMode segment, InputMode bound, bool driveAllowed) {
    SegmentLook result;
    result.selected = segment == bound;
    result.locked = segment == InputMode::drive && !driveAllowed;
    result.title = title(segment);
    result.help = result.locked ? L("Click to enable Drive mode") : note(segment);
    return result;
}

ModeSegments::ModeSegments(Binding<InputMode> mode, bool driveAllowed, std::function<void()> onRequestDrive,
                           KitContext context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_mode(std::move(mode)),
      m_driveAllowed(driveAllowed),
      m_onRequestDrive(std::move(onRequestDrive)),
      m_shown(m_mode.get()),
      m_plate(new MotionValue(indexOf(m_shown), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(static_cast<int>(spacing));
    for (size_t i = 0; i < allInputModes.size(); ++i) {
        InputMode m = allInputModes[i];
        auto* button = new Segment(this, m, m_context);
        m_segments[i] = button;
        row->addWidget(button, 1);
        QObject::connect(button, &QAbstractButton::clicked, this, [this, m] { activate(m); });
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

int ModeSegments::indexOf(InputMode mode) {
    for (size_t i = 0; i < allInputModes.size(); ++i)
        if (allInputModes[i] == mode) return static_cast<int>(i);
    return 0;
}

void ModeSegments::setDriveAllowed(bool allowed) {
    m_driveAllowed = allowed;
    refresh();
}

void ModeSegments::refresh() {
    InputMode bound = m_mode.get();
    if (bound != m_shown) {
        m_shown = bound;
        m_plate->animateTo(indexOf(bound), Theme::Motion::snappy(*m_context.options));
    }
    for (size_t i = 0; i < allInputModes.size(); ++i)
        static_cast<Segment*>(m_segments[i])->present(look(allInputModes[i], bound, m_driveAllowed));
    update();
}

QAbstractButton* ModeSegments::segment(InputMode mode) const {
    return m_segments[static_cast<size_t>(indexOf(mode))];
}

ColorToken ModeSegments::titleColor(InputMode mode) const {
    if (look(mode, m_shown, m_driveAllowed).locked) return Theme::Palette::ink2;
    return Theme::Palette::ink;
}

void ModeSegments::activate(InputMode mode) {
    if (mode == InputMode::drive && !m_driveAllowed) {
        if (m_onRequestDrive) m_onRequestDrive();
        return;
    }
    m_mode.set(mode);
    refresh();
}

QSize ModeSegments::minimumSizeHint() const {
    int width = static_cast<int>(2 * spacing + 2 * inset);
    for (auto* s : m_segments) width += s->sizeHint().width();
    return {width, static_cast<int>(segmentHeight + 2 * inset)};
}

QSize ModeSegments::sizeHint() const {
    int widest = 0;
    for (auto* s : m_segments) widest = std::max(widest, s->sizeHint().width());
    int width = 3 * widest + static_cast<int>(2 * spacing + 2 * inset);
    return {width, static_cast<int>(segmentHeight + 2 * inset)};
}

void ModeSegments::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(kit::roundedRect(rect(), 9), kit::qcolor(Theme::Palette::surfaceSunken(a)));

    // The plate under the selected segment, between two segments while it slides.
    double position = m_plate->value();
    int low = std::clamp(static_cast<int>(std::floor(position)), 0, 2);
    int high = std::min(low + 1, 2);
    double t = position - low;
    QRectF from = m_segments[static_cast<size_t>(low)]->geometry();
    QRectF to = m_segments[static_cast<size_t>(high)]->geometry();
    QRectF plate(from.x() + (to.x() - from.x()) * t, from.y(), from.width() + (to.width() - from.width()) * t,
                 from.height());
    // A soft shadow one point down.
    painter.fillPath(kit::roundedRect(plate.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5), 7.5),
                     QColor(0, 0, 0, 10));
    painter.fillPath(kit::roundedRect(plate.translated(0, 1), 7), QColor(0, 0, 0, 12));
    painter.fillPath(kit::roundedRect(plate, 7), kit::qcolor(Theme::Palette::surface(a)));
}

}  // namespace taluvar
