#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/KitContext.h"
#include "app/shell/AppWindows.h"
#include "app/shell/LaunchArguments.h"

namespace taluvar {

class AppState;

// The screenshot mode: one screen of the interface with sample data in a
// floating window, its number and frame printed on the standard output,
// and the end of the process four seconds later. It never connects, shows
// no tray icon or overlay, and works in folders of its own.
namespace Shots {

inline constexpr int reportAfterMs = 800;
inline constexpr int exitAfterMs = 4000;
// The scripted model's answer the first-run trial shows: the brain's words.
inline constexpr const char* tryReply = "This is a dry run. I plan every click and key, and post nothing.";

// A private folder standing in for the user's configuration, data, state
// and cache folders for the life of the process, removed with this object.
class IsolatedFolders {
  public:
    // Points the XDG variables at it; before Qt starts, so nothing reads the real ones.
    IsolatedFolders();
    ~IsolatedFolders();
    IsolatedFolders(const IsolatedFolders&) = delete;
    IsolatedFolders& operator=(const IsolatedFolders&) = delete;
    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }

  private:
    std::filesystem::path m_root;
};

struct Views {
    WindowViews windows;
    // The first-run view at a page; replied: the greeting has been answered.
    std::function<QWidget*(int page, bool replied)> onboardingAt;
};

// Makes the window for a screen name; none when its view is missing.
[[nodiscard]] std::unique_ptr<QWidget> window(const std::string& name, AppState& state, const Views& views,
                                              KitContext context);

// The interface language "--language CODE" asks for: none without the
// option, else one of the languages' codes ("ja", "zh-Hans", "en"), exactly
// as AppLanguage writes it. A missing or unknown code is refused, with the
// codes there are.
struct LanguageOption {
    std::optional<std::string> code;
    std::optional<std::string> refusal;
};
[[nodiscard]] LanguageOption languageOption(const LaunchArguments& args);

// "window N x,y,w,h": the frame in root coordinates, whole points.
[[nodiscard]] std::string frameLine(int64_t windowNumber, const QRect& frame);

// Everything after the state is built: the window, the report and the exit.
// Runs the event loop; its result is the process's exit status.
int run(const std::string& name, const LaunchArguments& args, AppState& state, const Views& views,
        KitContext context);

}  // namespace Shots

}  // namespace taluvar
