#include "app/shell/AppWindows.h"

#include <QVBoxLayout>

#include "app/kit/KitTheme.h"
#include "app/shell/PopoverFrame.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

namespace taluvar::AppWindows {

namespace {

std::unique_ptr<QWidget> windowAround(QWidget* content, const QString& title) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return window;
}

}  // namespace

std::unique_ptr<QWidget> make(const std::string& id, const WindowViews& views, KitContext context,
                              std::function<void()> onboardingDone) {
    const QString noravel = QStringLiteral("Noravel");
    std::unique_ptr<QWidget> window;
    if (id == "onboarding") {
        if (!views.onboarding) return nullptr;
        window = windowAround(views.onboarding(std::move(onboardingDone)), noravel);
        window->setFixedSize(window->sizeHint());
    } else if (id == "settings" || id == "history") {
        bool settings = id == "settings";
        const auto& build = settings ? views.settings : views.history;
        if (!build) return nullptr;
        QWidget* content = build();
        window = windowAround(content, kit::qstring(L(settings ? "Settings" : "History")));
        window->setMinimumSize(window->minimumSizeHint().expandedTo(content->minimumSize()));
        window->resize(settings ? settingsWidth : historyWidth, settings ? settingsHeight : historyHeight);
    } else {
        if (!views.popover) return nullptr;
        QWidget* popover = views.popover();
        popover->setFixedWidth(PopoverFrame::width);
        window = windowAround(popover, noravel);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, kit::qcolor(Theme::Palette::surface(*context.appearance)));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        window->setFixedSize(window->sizeHint());
        return window;
    }
    return window;
}

}  // namespace taluvar::AppWindows
