#include "app/shell/Shots.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "app/settings/SettingsView.h"
#include "app/shell/PopoverFrame.h"
#include "app/state/AppState.h"
#include "core/system/Log.h"
#include "core/text/AppLanguage.h"

namespace taluvar::Shots {

namespace {

struct OnboardingScreen {
    const char* name;
    int page;
};
constexpr OnboardingScreen onboardingScreens[] = {
    {"onboarding", 1}, {"onboarding-model", 3}, {"onboarding-try", 4}, {"onboarding-sayhi", 5}};

std::unique_ptr<QWidget> popoverWindow(const Views& views, KitContext context) {
    if (!views.windows.popover) return nullptr;
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    auto* frame = new PopoverFrame(views.windows.popover(), context, 0.5);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    QWidget* w = window.get();
    auto fit = [w](double height) {
        w->setFixedSize(PopoverFrame::width, static_cast<int>(height));
        w->setMask(PopoverFrame::roundedMask(w->rect()));
    };
    // The popover settles its wrapped texts once laid out at its width: the window follows.
    frame->onHeightChange = fit;
    frame->popover()->adjustSize();
    fit(frame->measuredHeight());
    return window;
}

void writeFrameFile(const std::string& path, int64_t number) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QByteArray::number(static_cast<qlonglong>(number)));
    (void)file.commit();
}

}  // namespace

IsolatedFolders::IsolatedFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "noravel-shot.XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) m_root = made;
    if (m_root.empty()) {
        Log::write(LogCategory::app,
                   "the screenshot mode could not make its own folder; it keeps to the temporary folder");
        m_root = std::filesystem::temp_directory_path();
    }
    for (auto [variable, folder] :
         {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
          std::pair{"XDG_STATE_HOME", "state"}, std::pair{"XDG_CACHE_HOME", "cache"}}) {
        std::filesystem::path p = m_root / folder;
        std::error_code ignored;
        std::filesystem::create_directories(p, ignored);
        ::setenv(variable, p.c_str(), 1);
    }
}

IsolatedFolders::~IsolatedFolders() {
    if (m_root.empty() || m_root == std::filesystem::temp_directory_path()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::unique_ptr<QWidget> window(const std::string& name, AppState& state, const Views& views,
                                KitContext context) {
    if (name == "popover") return popoverWindow(views, context);
    for (const OnboardingScreen& screen : onboardingScreens) {
        if (name != screen.name) continue;
        // Made as the application makes it, which also uses up a stored resume page.
        std::unique_ptr<QWidget> w = AppWindows::make("onboarding", views.windows, context);
        if (!w || !views.onboardingAt) return nullptr;
        if (name == "onboarding-try") {
            state.settings().setProvider("Demo");
            state.settings().setModel("demo");
            state.showSampleDemo(DemoState::done(4, tryReply));
        }
        // The page's own content in place of the first page.
        for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
        QWidget* content = views.onboardingAt(screen.page, name == "onboarding-sayhi");
        w->layout()->addWidget(content);
        w->setFixedSize(w->sizeHint());
        return w;
    }
    if (name == "settings-models") {
        state.settings().setProvider("Qwen");
        state.settings().setModel("qwen3-vl-plus");
        state.setSettingsPane(SettingsPane::models);
        std::unique_ptr<QWidget> w = AppWindows::make("settings", views.windows, context);
        // With a connection test and a model list shown, as after a check.
        if (SettingsView* view = SettingsView::in(w.get())) view->showSample(SettingsPane::models);
        return w;
    }
    return AppWindows::make(name, views.windows, context);
}

LanguageOption languageOption(const LaunchArguments& args) {
    if (!args.has("--language")) return {};
    std::optional<std::string> code = args.value("--language");
    if (code && !code->empty() && AppLanguage::validCodes().contains(*code)) return {code, std::nullopt};
    std::string codes;
    for (const AppLanguage& language : AppLanguage::all()) {
        if (language.code.empty()) continue;
        codes += (codes.empty() ? "" : ", ") + language.code;
    }
    std::string refusal = code && !code->empty()
                              ? "the interface language \"" + *code + "\" is not one of Noravel's"
                              : "--language needs a language code";
    return {std::nullopt, refusal + "; the codes are " + codes};
}

std::string frameLine(int64_t windowNumber, const QRect& frame) {
    // Whole numbers only, so no locale's decimal separator can reach the line.
    return "window " + std::to_string(windowNumber) + " " + std::to_string(frame.x()) + "," +
           std::to_string(frame.y()) + "," + std::to_string(frame.width()) + "," +
           std::to_string(frame.height());
}

int run(const std::string& name, const LaunchArguments& args, AppState& state, const Views& views,
        KitContext context) {
    if (args.has("--live")) state.setLiveFlag(true);
    std::unique_ptr<QWidget> shown = window(name, state, views, context);
    if (!shown) {
        Log::write(LogCategory::app,
                   "the screen \"" + name + "\" cannot be shown: its view is not part of this build");
        return 1;
    }
    shown->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        shown->move(area.center() - QPoint(shown->width() / 2, shown->height() / 2));
    }
    shown->show();
    shown->raise();

    QWidget* w = shown.get();
    std::optional<std::string> frameFile = args.value("--frame-file");
    QTimer::singleShot(reportAfterMs, w, [w, frameFile] {
        auto number = static_cast<int64_t>(w->winId());
        if (frameFile) writeFrameFile(*frameFile, number);
        std::string line = frameLine(number, w->frameGeometry()) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    });
    QTimer::singleShot(exitAfterMs, w, [] { QCoreApplication::exit(0); });
    int status = QApplication::exec();
    (void)status;
    return 0;
}

}  // namespace taluvar::Shots
