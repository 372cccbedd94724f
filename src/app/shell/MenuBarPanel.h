#pragma once

#include <QWidget>
#include <functional>

namespace taluvar {

// The floating panel the popover opens in: a frameless top-level that stays
// above other windows and takes the keyboard, but grabs nothing, so the rest
// of the desktop keeps working while it is open. Made once and reused.
class MenuBarPanel : public QWidget {
    Q_OBJECT

  public:
    explicit MenuBarPanel(QWidget* parent = nullptr);

    // Esc; nothing else happens on Esc when it is set.
    std::function<void()> onEscape;
    // The panel stopped being the active window.
    std::function<void()> onResignKey;

    // Puts the content in, replacing (and deleting) the previous one.
    void setContent(QWidget* content);
    [[nodiscard]] QWidget* content() const { return m_content; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* m_content = nullptr;
};

}  // namespace taluvar
