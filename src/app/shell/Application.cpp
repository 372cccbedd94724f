#include "app/shell/Application.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "app/history/HistoryView.h"
#include "app/history/SampleTasks.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/SharedInputMonitor.h"
#include "app/shell/Shots.h"
#include "app/shell/StateHistoryTasks.h"
#include "app/state/AppState.h"
#include "app/state/BrainControl.h"
#include "app/state/ReferenceDate.h"
#include "backends/x11/X11Platform.h"
#include "client/act/OwnWindows.h"
#include "client/apps/Apps.h"
#include "client/brain/BrainProcess.h"
#include "client/platform/Platform.h"
#include "client/runtime/QtMainThreadDispatcher.h"
#include "client/runtime/SteadyScheduler.h"
#include "companion/model/FixedAppearance.h"
#include "companion/model/SettableAccessibilityOptions.h"
#include "core/system/Log.h"
#include "core/system/UserFolders.h"
#include "core/text/TextCatalog.h"
#include "core/wire/SettingsStore.h"

namespace taluvar {

namespace {

// The screenshot mode's keychain: it never reaches the user's keyring.
class NoKeychain final : public KeychainStore {
  public:
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    bool has(const std::string&) override { return false; }
    bool save(const std::string&, const std::string&) override { return false; }
    bool remove(const std::string&) override { return false; }
};

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2e), base(0x1e, 0x1e, 0x20), text(0xf2, 0xf2, 0xf5);
    const QColor disabled(0x80, 0x80, 0x86);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x40, 0x9c, 0xff));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

Appearance paletteAppearance() {
    return QApplication::palette().color(QPalette::Window).lightness() < 128 ? Appearance::dark
                                                                             : Appearance::light;
}

Color paletteAccent() {
    QColor c = QApplication::palette().color(QPalette::Highlight);
    return Color::rgb255(c.red(), c.green(), c.blue());
}

}  // namespace

struct Application::Parts {
    std::shared_ptr<QtMainThreadDispatcher> mainThread = std::make_shared<QtMainThreadDispatcher>();
    std::shared_ptr<SteadyScheduler> scheduler = std::make_shared<SteadyScheduler>();
    Platform platform;
    std::shared_ptr<OwnWindows> ownWindows = std::make_shared<OwnWindows>();
    std::shared_ptr<Apps> apps;
    // The platform's input monitor, shared by the session's tap and the panel's outside clicks.
    std::shared_ptr<SharedInputMonitor> inputs;
    std::shared_ptr<SettingsStore> settings;
    FixedAppearance appearance;
    SettableAccessibilityOptions options;
    std::shared_ptr<BrainProcess> brainProcess;
    std::unique_ptr<AppState> state;
    std::unique_ptr<StateHistoryTasks> historyTasks;
    std::unique_ptr<AppDelegate> delegate;

    [[nodiscard]] KitContext kit() const { return KitContext{&appearance, &options}; }

    // The views every window is built from, over the state.
    WindowViews views() {
        WindowViews v;
        historyTasks = std::make_unique<StateHistoryTasks>(*state);
        v.history = [this] {
            auto* view = new HistoryView(*historyTasks, TaskCalendar::system(), kit());
            QObject::connect(state.get(), &AppState::changed, view, [view](AppState::Field field) {
                if (field == AppState::Field::tasks) view->refresh();
            });
            return view;
        };
        return v;
    }

    void makePlatform() {
        platform = Platform::make(PlatformEnvironment::fromProcess(), {{"x11", x11Backend(mainThread)}});
        if (platform.unavailable)
            Log::write(LogCategory::app, "the desktop cannot be used: " + platform.unavailable->message);
        if (platform.inputMonitor) {
            inputs = SharedInputMonitor::over(platform.inputMonitor);
            platform.inputMonitor = inputs->listener();
        }
    }

    AppState::Services stateServices(bool shot) {
        settings = std::make_shared<SettingsStore>(UserFolders::settingsFile());
        AppState::Services s;
        s.settings = settings;
        s.historyFile = UserFolders::historyFile();
        s.keychain = shot ? std::make_shared<NoKeychain>() : platform.keychain;
        s.permissions = platform.permissions;
        std::shared_ptr<Workspace> workspace = platform.workspace;
        s.privacy = PrivacySettings{platform.permissions,
                                    [workspace](const std::string& pane) -> PlatformStatus {
                                        if (!workspace)
                                            return PlatformError{"no desktop to open settings on"};
                                        return workspace->openSettingsPane(pane);
                                    },
                                    [](const std::string& text) {
                                        QMessageBox box(QMessageBox::Information, QStringLiteral("Noravel"),
                                                        QString::fromStdString(text), QMessageBox::Ok);
                                        box.setTextFormat(Qt::PlainText);
                                        box.exec();
                                    }};
        if (!shot) {
            brainProcess = std::make_shared<BrainProcess>(*mainThread);
            s.brain = std::make_shared<BrainProcessControl>(brainProcess);
        }
        s.scheduler = scheduler;
        s.mainThread = mainThread;
        return s;
    }
};

Application::Application(LaunchArguments args)
    : m_args(std::move(args)), m_parts(std::make_unique<Parts>()) {}

Application::~Application() {
    if (!m_parts) return;
    m_parts->delegate.reset();
    m_parts->state.reset();
}

int Application::run() {
    Parts& p = *m_parts;
    p.appearance = FixedAppearance(paletteAccent(), paletteAppearance());
    p.makePlatform();
    if (p.platform.workspace && p.platform.windows) {
        p.apps = std::make_shared<Apps>(*p.platform.workspace, *p.platform.windows,
                                        static_cast<int32_t>(::getpid()));
    }
    p.state = std::make_unique<AppState>(p.stateServices(false));
    if (!p.state->launchLanguage().empty()) setInterfaceLanguage(p.state->launchLanguage());

    std::shared_ptr<Apps> apps = p.apps;
    std::shared_ptr<Workspace> workspace = p.platform.workspace;
    AppDelegate::Services shell{*p.state, p.kit()};
    shell.views = p.views();
    shell.ownWindows = p.ownWindows;
    if (p.inputs) shell.clicks = p.inputs->listener();
    shell.trackExternalApps = [apps] {
        if (apps) apps->trackExternalApps();
    };
    shell.leaveFront = [apps, workspace] {
        if (!apps || !workspace) return;
        if (std::optional<int32_t> pid = apps->lastExternalPID()) (void)workspace->activate(*pid);
    };
    p.delegate = std::make_unique<AppDelegate>(std::move(shell));
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, p.delegate.get(),
                     [d = p.delegate.get()] { d->terminate(); });
    p.delegate->launch();
    int status = QApplication::exec();
    p.delegate->terminate();
    (void)status;
    return 0;
}

int Application::runShot(const std::string& name) {
    Parts& p = *m_parts;
    std::optional<std::string> theme = m_args.value("--theme");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(theme == "dark" ? darkPalette() : QApplication::style()->standardPalette());
    p.appearance = FixedAppearance(paletteAccent(), paletteAppearance());
    p.makePlatform();
    p.state = std::make_unique<AppState>(p.stateServices(true));
    Shots::sample(*p.state, sampleTasks, ReferenceDate::now());
    if (std::optional<std::string> icon = m_args.value("--icon")) {
        QIcon image(QString::fromStdString(*icon));
        if (QFileInfo(QString::fromStdString(*icon)).isReadable() && !image.isNull())
            QApplication::setWindowIcon(image);
    }
    Shots::Views views;
    views.windows = p.views();
    return Shots::run(name, m_args, *p.state, views, p.kit());
}

}  // namespace taluvar
