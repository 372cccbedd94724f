#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace taluvar {

// The multilingual words through which names of applications, kinds of
// application and places are understood. Every lookup passes its query
// through key() first.
struct AppVocabulary {
    enum class Generic { browser, mail, settings };

    // A folder to open, or a settings pane to open.
    struct Place {
        enum class Kind { folder, settingsPane };
        Kind kind = Kind::folder;
        std::string url;     // "file://..." or the pane's deep link
        std::string target;  // the folder's path, or the pane's identifier

        [[nodiscard]] static Place folder(const std::string& path);
        [[nodiscard]] static Place settingsPane(const std::string& paneId);
        friend bool operator==(const Place& a, const Place& b) { return a.kind == b.kind && a.url == b.url; }
    };

    template <class V>
    using Table = std::unordered_map<std::string, V>;

    // The normalised lookup key of a name.
    [[nodiscard]] static std::string key(std::string_view name);

    [[nodiscard]] static std::optional<std::string> appName(std::string_view name);
    [[nodiscard]] static std::optional<Generic> genericKind(std::string_view name);
    [[nodiscard]] static std::optional<Place> place(std::string_view name);
    [[nodiscard]] static std::string pane(std::string_view paneId);

    // Built once, on first use, from any thread.
    [[nodiscard]] static const Table<std::string>& appNames();
    [[nodiscard]] static const Table<Generic>& generic();
    [[nodiscard]] static const Table<Place>& places();
};

}  // namespace taluvar
