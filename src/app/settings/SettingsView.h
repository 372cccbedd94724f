#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "app/kit/KitContext.h"
#include "app/settings/SettingsServices.h"
#include "app/state/SettingsPane.h"

class QStackedWidget;

namespace taluvar {

class AppState;
class KitLabel;
class PaneForm;
class SettingsModel;
class SettingsSidebar;

// The settings window's content: the seven panes in a sidebar and, beside it,
// the form of the pane the application state names, under the pane's title.
// Made once per window and kept with it: its own state (a key being typed, the
// last test) survives pane switches and closing the window.
class SettingsView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int sidebarWidth = 170;
    static constexpr int minimumWidth = 700;
    static constexpr int minimumHeight = 540;

    SettingsView(AppState& state, SettingsServices services, KitContext context, QWidget* parent = nullptr);
    ~SettingsView() override;

    [[nodiscard]] SettingsModel& model() const { return *m_model; }
    [[nodiscard]] PaneForm* form(SettingsPane pane) const;
    [[nodiscard]] PaneForm* shownForm() const;
    [[nodiscard]] SettingsSidebar* sidebar() const { return m_sidebar; }
    [[nodiscard]] KitLabel* title() const { return m_title; }

    // For the screenshot mode: shows the pane with sample results of a
    // connection test and a model fetch on the Models pane, also once the
    // window is shown (which clears real results).
    void showSample(SettingsPane pane);
    // The view inside a window made around it, or none.
    [[nodiscard]] static SettingsView* in(QWidget* window);

    [[nodiscard]] QSize sizeHint() const override { return {minimumWidth, minimumHeight}; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void refresh();
    void putSampleResults();

    KitContext m_context;
    std::unique_ptr<SettingsModel> m_model;
    SettingsSidebar* m_sidebar;
    KitLabel* m_title;
    QStackedWidget* m_stack;
    std::array<PaneForm*, 7> m_forms{};
    bool m_refreshQueued = false;
    bool m_sample = false;
};

}  // namespace taluvar
