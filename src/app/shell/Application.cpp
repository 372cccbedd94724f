#include "app/shell/Application.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include "app/checks/Checker.h"
#include "app/checks/QtProviderTransport.h"
#include "app/history/HistoryView.h"
#include "app/kit/AppIcon.h"
#include "app/onboarding/OnboardingView.h"
#include "app/popover/PopoverSample.h"
#include "app/popover/PopoverView.h"
#include "app/settings/SettingsView.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppVoice.h"
#include "app/shell/ClientSessionBinding.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/InterfaceLanguage.h"
#include "app/shell/ModelBuddy.h"
#include "app/shell/SessionBuddy.h"
#include "app/shell/SharedInputMonitor.h"
#include "app/shell/Shots.h"
#include "app/shell/StartupMark.h"
#include "app/shell/StateHistoryTasks.h"
#include "app/state/AppState.h"
#include "app/state/BrainControl.h"
#include "app/state/CachedKeychain.h"
#include "app/state/PermissionCache.h"
#include "app/state/ReferenceDate.h"
#include "app/state/Relaunch.h"
#include "app/voice/TalkKeyWatcher.h"
#include "backends/x11/X11InputInjector.h"
#include "backends/x11/X11KeyboardLayoutSource.h"
#include "backends/x11/X11Platform.h"
#include "client/apps/Apps.h"
#include "client/brain/BrainProcess.h"
#include "client/platform/OwnWindows.h"
#include "client/platform/Platform.h"
#include "client/runtime/DeferredFileWriter.h"
#include "client/runtime/QtMainThreadDispatcher.h"
#include "client/runtime/SerialQueue.h"
#include "client/runtime/SteadyScheduler.h"
#include "client/session/ClientSession.h"
#include "client/session/CrashRelease.h"
#include "companion/model/Announcements.h"
#include "companion/model/BuddyModel.h"
#include "companion/model/SettableAccessibilityOptions.h"
#include "companion/model/SteadyMediaClock.h"
#include "companion/view/AccessibleAnnouncements.h"
#include "companion/view/BuddyFigure.h"
#include "companion/view/DesktopAccessibility.h"
#include "companion/view/FloatingSurface.h"
#include "companion/view/OverlayController.h"
#include "companion/view/PaletteAppearance.h"
#include "core/system/Log.h"
#include "core/system/UserFolders.h"
#include "core/text/AppLocalization.h"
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

}  // namespace

struct Application::Parts {
    std::shared_ptr<QtMainThreadDispatcher> mainThread = std::make_shared<QtMainThreadDispatcher>();
    std::shared_ptr<SteadyScheduler> scheduler = std::make_shared<SteadyScheduler>();
    // The settings and the history are written here, a moment after they change.
    std::shared_ptr<SerialQueue> fileQueue = std::make_shared<SerialQueue>("taluvar.files");
    std::shared_ptr<DeferredFileWriter> settingsWriter;
    std::shared_ptr<DeferredFileWriter> historyWriter;
    // The desktop's grants are probed here, so no probe holds up the interface.
    std::shared_ptr<SerialQueue> permissionQueue = std::make_shared<SerialQueue>("taluvar.permissions");
    std::shared_ptr<CrashRelease> crashRelease;
    Platform platform;
    std::shared_ptr<OwnWindows> ownWindows = std::make_shared<OwnWindows>();
    std::shared_ptr<Apps> apps;
    // The platform's input monitor, shared by the sessions' taps and the panel's outside clicks.
    std::shared_ptr<SharedInputMonitor> inputs;
    std::shared_ptr<SettingsStore> settings;
    PrivacySettings privacy;
    std::shared_ptr<KeychainStore> keychain;
    PaletteAppearance appearance;
    std::unique_ptr<AccessibilityOptions> options = std::make_unique<SettableAccessibilityOptions>();
    AccessibleAnnouncements announcements;
    SteadyMediaClock mediaClock;
    std::unique_ptr<BuddyModel> buddyModel;
    std::unique_ptr<OverlayController> overlay;
    std::shared_ptr<ModelBuddy> buddy;
    std::shared_ptr<SessionBuddy> sessionBuddy;
    std::shared_ptr<BrainProcess> brainProcess;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AppVoice> voice;
    std::unique_ptr<TalkKeyWatcher> talkKeys;
    std::unique_ptr<StateHistoryTasks> historyTasks;
    std::unique_ptr<ProviderDiagnostics::QtProviderTransport> providerTransport;
    std::shared_ptr<ProviderDiagnostics::Checker> checker;
    std::unique_ptr<AppDelegate> delegate;

    [[nodiscard]] KitContext kit() const { return KitContext{&appearance, options.get()}; }

    // The first-run illustrations draw the overlay's own figure and surface.
    [[nodiscard]] static CompanionArt companionArt() {
        CompanionArt art;
        art.figure = [](QPainter& painter, BuddyState state, double micLevel, const KitContext& k) {
            BuddyFigure figure;
            FigureTransition::Blend still{state, state, 1};
            figure.paint(painter, BuddyFigure::Input{state, micLevel, 0, 0, std::nullopt}, still,
                         ViewContext{k.appearance, k.options, true});
        };
        art.surface = [](QPainter& painter, const QPainterPath& shape, const KitContext& k) {
            FloatingSurface::paint(painter, shape, Material::regular,
                                   ViewContext{k.appearance, k.options, true}, nullptr);
        };
        return art;
    }

    [[nodiscard]] OnboardingView::Services onboardingServices() {
        return OnboardingView::Services{
            OnboardingFlow::Services{privacy, MainTimers(scheduler, mainThread), keychain},
            kit(),
            companionArt(),
            {}};
    }

    [[nodiscard]] SettingsServices settingsServices() {
        if (!checker) {
            providerTransport = std::make_unique<ProviderDiagnostics::QtProviderTransport>();
            checker = std::make_shared<ProviderDiagnostics::Checker>(*providerTransport);
        }
        SettingsServices s;
        s.keychain = keychain;
        s.checks = ProviderChecks::through(checker);
        s.scheduler = scheduler;
        s.mainThread = mainThread;
        s.privacy = privacy;
        s.speech = platform.speech;
        s.hotKeys = platform.hotKeys;
        s.keyboardLayouts = platform.keyboardLayouts;
        return s;
    }

    // The popover's view; the voice operations when this run has them.
    [[nodiscard]] QWidget* popover(std::function<void()> openSettings, std::function<void()> openHistory) {
        PopoverActions actions;
        actions.openSettings = std::move(openSettings);
        actions.openHistory = std::move(openHistory);
        if (voice) {
            actions.startListening = [this] { voice->controller().startListening(); };
            actions.stopListening = [this] { voice->controller().stopListening(); };
            actions.setLive = [this](bool on) { voice->controller().setLive(on); };
        }
        return new PopoverView(*state, std::move(actions), PopoverClock::system(), kit());
    }

    // The views every window is built from, over the state.
    WindowViews views() {
        WindowViews v;
        v.onboarding = [this](std::function<void()> finish) {
            auto* view = new OnboardingView(*state, onboardingServices());
            view->setFinish(std::move(finish));
            return view;
        };
        v.popover = [this] { return popover({}, {}); };
        v.settings = [this] { return new SettingsView(*state, settingsServices(), kit()); };
        historyTasks = std::make_unique<StateHistoryTasks>(*state);
        v.history = [this] {
            auto* view = new HistoryView(*historyTasks, TaskCalendar::system(), kit(),
                                         MainTimers(scheduler, mainThread));
            QObject::connect(state.get(), &AppState::changed, view, [view](AppState::Field field) {
                if (field == AppState::Field::tasks) view->refresh();
            });
            return view;
        };
        return v;
    }

    // The stored language, or the system's, and its font; for the whole run, before any window.
    void useInterfaceLanguage() const {
        std::vector<std::string> preferred;
        for (const QString& tag : QLocale::system().uiLanguages()) preferred.push_back(tag.toStdString());
        const std::string code = interfaceLanguage(state->settings().launchLanguage(), preferred);
        setInterfaceLanguage(code);
        QLocale::setDefault(interfaceLocale(code, QLocale::system()));
        QApplication::setFont(interfaceFont(QApplication::font(), code, [](const QString& family) {
            return QFontDatabase::hasFamily(family);
        }));
    }

    void makePlatform() {
        platform = Platform::make(PlatformEnvironment::fromProcess(), {{"x11", x11Backend(mainThread)}});
        if (platform.unavailable) {
            Log::write(LogCategory::app, "the desktop cannot be used: " + platform.unavailable->message);
        }
        if (platform.inputMonitor) inputs = SharedInputMonitor::over(platform.inputMonitor);
        if (platform.preferences && platform.overlaySurfaces) {
            options =
                std::make_unique<DesktopAccessibility>(*platform.preferences, *platform.overlaySurfaces);
        }
        if (platform.workspace && platform.windows) {
            apps = std::make_shared<Apps>(*platform.workspace, *platform.windows,
                                          static_cast<int32_t>(::getpid()));
        }
    }

    void makeBuddy() {
        std::optional<Point> pointer;
        if (platform.displays) {
            if (auto at = platform.displays->pointerLocation()) pointer = at.value();
        }
        std::weak_ptr<MainThreadDispatcher> main = mainThread;
        auto postToMain = [main](std::function<void()> work) {
            if (auto m = main.lock()) m->post(std::move(work));
        };
        buddyModel = std::make_unique<BuddyModel>(
            BuddyModel::Services{mediaClock, *options, announcements, std::move(postToMain), pointer});
        if (platform.overlaySurfaces && platform.displays) {
            overlay = std::make_unique<OverlayController>(
                *buddyModel, OverlayController::Services{*platform.overlaySurfaces, *platform.displays,
                                                         mediaClock, appearance, *options, true, ownWindows,
                                                         inputs ? inputs->listener() : nullptr});
        }
        buddy = std::make_shared<ModelBuddy>(*buddyModel, [this](bool visible) {
            if (overlay) overlay->setVisibleToCapture(visible);
        });
        sessionBuddy = std::make_shared<SessionBuddy>(
            *buddyModel, appearance, [this] { return overlay && overlay->visibleToCapture(); });
    }

    std::unique_ptr<AppSession> makeSession(const SessionConfig& config) {
        SessionServices services;
        services.platform = platform;
        // Each session listens through a listener of its own, so one closing never stops the next.
        if (inputs) services.platform.inputMonitor = inputs->listener();
        services.mainThread = mainThread;
        services.scheduler = scheduler;
        services.crashRelease = crashRelease;
        services.apps = apps;
        services.ownWindows = ownWindows;
        return std::make_unique<ClientSessionBinding>(ClientSession::make(config, sessionBuddy, services));
    }

    AppState::Services stateServices(bool shot) {
        DeferredFileWriter::Background background = [queue = fileQueue](std::function<void()> work) {
            queue->async(std::move(work));
        };
        const std::filesystem::path settingsFile = UserFolders::settingsFile();
        settingsWriter = std::make_shared<DeferredFileWriter>(
            [settingsFile](const std::string& text) {
                try {
                    SettingsStore::writeFile(settingsFile, text);
                } catch (const SettingsError& e) {
                    Log::write(LogCategory::app, std::string("cannot save the settings: ") + e.what());
                }
            },
            scheduler, background);
        settings = std::make_shared<SettingsStore>(
            settingsFile, [writer = settingsWriter](std::string text) { writer->write(std::move(text)); });
        const std::filesystem::path historyFile = UserFolders::historyFile();
        historyWriter = std::make_shared<DeferredFileWriter>(
            [historyFile](const std::string& text) {
                (void)HistoryStore::writeFile(historyFile, text, Log::sink(LogCategory::app));
            },
            scheduler, background);
        AppState::Services s;
        s.settings = settings;
        s.historyFile = historyFile;
        s.persistHistory = [writer = historyWriter](HistoryStore::Encode encode) {
            writer->writeProduced(std::move(encode));
        };
        keychain = shot ? std::shared_ptr<KeychainStore>(std::make_shared<NoKeychain>())
                        : std::make_shared<CachedKeychain>(platform.keychain);
        s.keychain = keychain;
        // Screenshots show what the probes answer, not what was known before they did.
        std::shared_ptr<PermissionProbe> permissions = platform.permissions;
        if (permissions && !shot) {
            permissions = std::make_shared<PermissionCache>(
                permissions, mainThread,
                [queue = permissionQueue](std::function<void()> work) { queue->async(std::move(work)); });
        }
        s.permissions = permissions;
        std::shared_ptr<Workspace> workspace = platform.workspace;
        privacy = PrivacySettings{permissions,
                                  [workspace](const std::string& pane) -> PlatformStatus {
                                      if (!workspace) return PlatformError{"no desktop to open settings on"};
                                      return workspace->openSettingsPane(pane);
                                  },
                                  [](const std::string& text) {
                                      QMessageBox box(QMessageBox::Information, QStringLiteral("Noravel"),
                                                      QString::fromStdString(text), QMessageBox::Ok);
                                      box.setTextFormat(Qt::PlainText);
                                      box.exec();
                                  }};
        s.privacy = privacy;
        s.scheduler = scheduler;
        s.mainThread = mainThread;
        if (shot) return s;
        // The new process reads the settings at once, such as the page to reopen at.
        s.relaunch = [this] {
            flushFiles();
            return relaunchThisApplication();
        };
        brainProcess = std::make_shared<BrainProcess>(*mainThread);
        s.brain = std::make_shared<BrainProcessControl>(brainProcess);
        s.buddy = buddy;
        s.makeSession = [this](const SessionConfig& c) { return makeSession(c); };
        return s;
    }

    // What is still waiting to be written lands now; any thread.
    void flushFiles() const {
        if (settingsWriter) settingsWriter->flush();
        if (historyWriter) historyWriter->flush();
    }

    void makeVoice() {
        AppVoice::Services v;
        v.buddy = buddy;
        v.microphone = platform.audioIn;
        v.speech = platform.speech;
        v.scheduler = scheduler;
        v.mainThread = mainThread;
        v.session = [this]() -> VoiceSession* {
            return dynamic_cast<ClientSessionBinding*>(state->connection().session());
        };
        voice = std::make_unique<AppVoice>(*state, std::move(v));
    }

    // The talk key, rebuilt from its four settings now and at each change of one of them.
    void watchTalkKeys() {
        if (!platform.hotKeys) return;
        TalkKeyWatcher::Actions actions;
        actions.startListening = [this] { voice->controller().startListening(); };
        actions.stopListening = [this] { voice->controller().stopListening(); };
        actions.live = [this] { return state->live(); };
        actions.setLive = [this](bool on) { voice->controller().setLive(on); };
        actions.setConflict = [this](std::optional<std::string> conflict) {
            state->setHotkeyConflict(std::move(conflict));
        };
        talkKeys = std::make_unique<TalkKeyWatcher>(platform.hotKeys, MainTimers(scheduler, mainThread),
                                                    std::move(actions));
        auto apply = [this] {
            if (talkKeys)
                talkKeys->apply(
                    TalkKeySettings{state->settings().talkKey(), state->settings().customTalkKeyCode(),
                                    state->settings().customTalkModifiers(), state->settings().talkMode()});
        };
        apply();
        state->connection().setTalkKeyEffect(apply);
    }
};

std::shared_ptr<CrashRelease> Application::takeSignals() {
    // Its events at exit need not be told from the user's: a record of its own.
    auto injector = X11InputInjector::create(std::make_shared<PostedEvents>());
    auto layouts = X11KeyboardLayoutSource::create();
    if (!injector || !layouts) return nullptr;
    auto crash =
        std::make_shared<CrashRelease>(injector.value(), std::make_shared<KeyboardLayout>(layouts.value()));
    if (!crash->install()) {
        Log::write(LogCategory::app,
                   "the termination signals could not be taken; held input is let go only at a normal exit");
        return nullptr;
    }
    return crash;
}

Application::Application(LaunchArguments args, std::shared_ptr<CrashRelease> crashRelease)
    : m_args(std::move(args)), m_parts(std::make_unique<Parts>()) {
    m_parts->crashRelease = std::move(crashRelease);
    markStartup("application parts made");
}

void Application::useWindowIcon() {
    QApplication::setWindowIcon(AppIcon::icon());
}

Application::~Application() {
    if (!m_parts) return;
    if (m_parts->crashRelease) m_parts->crashRelease->setBeforeEnd({});
    m_parts->delegate.reset();
    m_parts->talkKeys.reset();
    m_parts->voice.reset();
    m_parts->state.reset();
}

int Application::run() {
    Parts& p = *m_parts;
    p.makePlatform();
    markStartup("platform made");
    p.makeBuddy();
    markStartup("buddy made");
    p.state = std::make_unique<AppState>(p.stateServices(false));
    markStartup("state read");
    p.useInterfaceLanguage();
    markStartup("interface language set");
    if (p.crashRelease) {
        // A signal ends the process without the event loop's quit: the brain goes all the same.
        std::weak_ptr<BrainProcess> brain = p.brainProcess;
        std::weak_ptr<DeferredFileWriter> settingsWriter = p.settingsWriter;
        std::weak_ptr<DeferredFileWriter> historyWriter = p.historyWriter;
        p.crashRelease->setBeforeEnd([brain, settingsWriter, historyWriter] {
            // First, so a change made just before the signal is not lost however long the brain takes.
            for (const auto& weak : {settingsWriter, historyWriter}) {
                if (auto writer = weak.lock()) writer->flush();
            }
            if (auto b = brain.lock()) b->stop();
        });
    }
    p.makeVoice();
    markStartup("voice made");

    std::shared_ptr<Apps> apps = p.apps;
    std::shared_ptr<Workspace> workspace = p.platform.workspace;
    AppDelegate::Services shell{*p.state, p.kit()};
    shell.views = p.views();
    shell.popover = [&p](std::function<void()> openSettings, std::function<void()> openHistory) {
        return p.popover(std::move(openSettings), std::move(openHistory));
    };
    shell.buddy = p.buddy;
    shell.showOverlay = [&p] {
        if (p.overlay) p.overlay->show();
    };
    // Drawn at every size and sent along with each window made: not before the first is on screen.
    shell.afterFirstShow = [] { useWindowIcon(); };
    shell.ownWindows = p.ownWindows;
    if (p.inputs) shell.clicks = p.inputs->listener();
    shell.trackExternalApps = [apps] {
        if (apps) apps->trackExternalApps();
    };
    shell.watchTalkKeys = [&p] { p.watchTalkKeys(); };
    shell.leaveFront = [apps, workspace] {
        if (!apps || !workspace) return;
        if (std::optional<int32_t> pid = apps->lastExternalPID()) (void)workspace->activate(*pid);
    };
    p.delegate = std::make_unique<AppDelegate>(std::move(shell));
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, p.delegate.get(),
                     [d = p.delegate.get()] { d->terminate(); });
    p.delegate->launch();
    markStartup("shell launched");
    QTimer::singleShot(0, [] { markStartup("event loop turning"); });
    (void)QApplication::exec();
    p.delegate->terminate();
    p.flushFiles();
    return 0;
}

int Application::runShot(const std::string& name) {
    Parts& p = *m_parts;
    std::optional<std::string> theme = m_args.value("--theme");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(theme == "dark" ? darkPalette() : QApplication::style()->standardPalette());
    Shots::LanguageOption language = Shots::languageOption(m_args);
    if (language.refusal) {
        Log::write(LogCategory::app, *language.refusal);
        return 2;
    }
    p.makePlatform();
    AppState::Services services = p.stateServices(true);
    // Stored as the settings would hold it, so the run takes its language the way a launch does.
    if (language.code) AppLocalization::apply(*services.settings, *language.code);
    p.state = std::make_unique<AppState>(std::move(services));
    p.useInterfaceLanguage();
    popover::showSample(*p.state, ReferenceDate::now());
    useWindowIcon();
    if (std::optional<std::string> icon = m_args.value("--icon")) {
        QIcon image(QString::fromStdString(*icon));
        if (QFileInfo(QString::fromStdString(*icon)).isReadable() && !image.isNull())
            QApplication::setWindowIcon(image);
    }
    Shots::Views views;
    views.windows = p.views();
    views.onboardingAt = [&p](int page, bool replied) -> QWidget* {
        return new OnboardingView(*p.state, p.onboardingServices(),
                                  onboardingPageFromRaw(page).value_or(OnboardingPage::microphone), replied);
    };
    return Shots::run(name, m_args, *p.state, views, p.kit());
}

}  // namespace taluvar
