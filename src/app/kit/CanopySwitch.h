#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include "app/kit/Binding.h"
#include "app/kit/KitContext.h"
#include "app/kit/MotionValue.h"

namespace taluvar {

class KitLabel;

// A toggle drawn as a switch after its label: an accent track with the knob
// at the trailing end when on, a faint track with the knob leading when off.
// A click flips the bound value; the knob slides to match.
class CanopySwitch : public QWidget {
    Q_OBJECT

  public:
    static constexpr double trackWidth = 32;
    static constexpr double trackHeight = 19;

    CanopySwitch(const QString& label, Binding<bool> isOn, KitContext context, QWidget* parent = nullptr);

    // Shows the bound value again; the owner calls it when the value changed
    // elsewhere.
    void refresh();

    [[nodiscard]] bool isOn() const { return m_isOn.get(); }
    // The switch face, a button without chrome.
    [[nodiscard]] QAbstractButton* face() const { return m_face; }
    [[nodiscard]] KitLabel* label() const { return m_label; }
    // The accessibility value: "on" or "off" in the interface language.
    [[nodiscard]] QString valueText() const;

    // Where the knob is: 0 leading (off) to 1 trailing (on), while it slides.
    [[nodiscard]] double knob() const { return m_knob->value(); }

  private:
    void flip();

    KitContext m_context;
    Binding<bool> m_isOn;
    KitLabel* m_label;
    QAbstractButton* m_face;
    MotionValue* m_knob;
    bool m_shown;

    friend class CanopySwitchFace;
};

}  // namespace taluvar
