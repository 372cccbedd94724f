// Every pane drawn offscreen in the light and the dark appearance. With
// TALUVAR_SETTINGS_SHOTS naming a folder, the pictures are saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>

#include "app/settings/PaneForm.h"
#include "app/settings/SettingsFixture.h"

using namespace taluvar;

namespace {

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2e), base(0x1e, 0x1e, 0x20), text(0xf2, 0xf2, 0xf5);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x86));
    return p;
}

class SettingsRenderTest : public test::SettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SettingsRenderTest, EveryPaneFitsTheWindowWidthWithoutSideScrolling) {
    const bool dark = GetParam();
    QPalette before = QApplication::palette();
    if (dark) {
        QApplication::setPalette(darkPalette());
        kit.appearance.setAppearance(Appearance::dark);
    }
    make();
    state->settings().setProvider("Qwen");
    state->settings().setModel("qwen3-vl-plus");
    keychain->save("sk-test", "DASHSCOPE_API_KEY");
    state->setHotkeyConflict("Ctrl+Space is taken by another application.");
    SettingsView& v = makeView();
    v.resize(SettingsView::minimumWidth, SettingsView::minimumHeight + 260);
    const char* folder = std::getenv("TALUVAR_SETTINGS_SHOTS");
    for (SettingsPane pane : allSettingsPanes) {
        v.showSample(pane);
        settle();
        PaneForm* form = v.shownForm();
        ASSERT_TRUE(form->widget());
        EXPECT_LE(form->widget()->minimumSizeHint().width(), form->viewport()->width())
            << rawValue(pane) << " needs more width than the window gives it";
        if (folder) {
            std::filesystem::create_directories(folder);
            std::string name = std::string(folder) + "/settings-" + std::string(rawValue(pane)) +
                               (dark ? "-dark" : "-light") + ".png";
            EXPECT_TRUE(v.grab().save(QString::fromStdString(name)));
        }
    }
    view.reset();
    QApplication::setPalette(before);
}

INSTANTIATE_TEST_SUITE_P(Appearances, SettingsRenderTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "dark" : "light"; });

}  // namespace
