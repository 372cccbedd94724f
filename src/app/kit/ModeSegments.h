#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "app/kit/Binding.h"
#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "app/kit/MotionValue.h"
#include "core/wire/InputMode.h"

namespace taluvar {

// The three-way input-mode picker: dry run, background, drive. A click sets
// the bound mode, even to the mode already chosen, unless the segment is
// Drive while Drive is not allowed: then only onRequestDrive runs.
class ModeSegments : public QWidget {
    Q_OBJECT

  public:
    // How one segment is shown, decided apart from any painter.
    struct SegmentLook {
        bool selected = false;
        bool locked = false;
        std::string title;
        std::string help;  // the tooltip
    };
    [[nodiscard]] static SegmentLook look(InputMode segment, InputMode bound, bool driveAllowed);

    ModeSegments(Binding<InputMode> mode, bool driveAllowed, std::function<void()> onRequestDrive,
                 KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] bool driveAllowed() const { return m_driveAllowed; }
    void setDriveAllowed(bool allowed);
    void setOnRequestDrive(std::function<void()> action) { m_onRequestDrive = std::move(action); }
    // Shows the bound mode again; the owner calls it when the mode changed
    // elsewhere, and the selection slides to it.
    void refresh();

    // The segment of a mode: a button without chrome.
    [[nodiscard]] QAbstractButton* segment(InputMode mode) const;
    [[nodiscard]] ColorToken titleColor(InputMode mode) const;

    // Equal segments as wide as the widest title.
    [[nodiscard]] QSize sizeHint() const override;
    // Each segment as wide as its own title.
    [[nodiscard]] QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void activate(InputMode mode);
    [[nodiscard]] static int indexOf(InputMode mode);

    KitContext m_context;
    Binding<InputMode> m_mode;
    bool m_driveAllowed;
    std::function<void()> m_onRequestDrive;
    std::array<QAbstractButton*, 3> m_segments{};
    InputMode m_shown;
    MotionValue* m_plate;  // the selected segment's index, while it slides
};

}  // namespace taluvar
