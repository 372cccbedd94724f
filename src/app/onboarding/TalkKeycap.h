#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "app/kit/KitContext.h"

namespace taluvar {

// A key of the talk shortcut as the greeting page shows it: taller than the
// shared key cap, with a caption above the glyph for a modifier. It lights
// up while the microphone listens. Texts are shown as given.
class TalkKeycap : public QWidget {
    Q_OBJECT

  public:
    static constexpr int height = 34;
    static constexpr int narrowWidth = 50;
    static constexpr int wideWidth = 96;

    TalkKeycap(std::optional<QString> small, const QString& main, bool lit, bool wide, KitContext context,
               QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<QString>& small() const { return m_small; }
    [[nodiscard]] const QString& main() const { return m_main; }
    [[nodiscard]] bool wide() const { return m_wide; }
    [[nodiscard]] bool lit() const { return m_lit; }
    void setLit(bool lit);
    [[nodiscard]] QFont mainFont() const;

    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    std::optional<QString> m_small;
    QString m_main;
    bool m_lit;
    bool m_wide;
};

}  // namespace taluvar
