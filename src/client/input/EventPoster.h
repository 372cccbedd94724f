#pragma once

#include <exception>
#include <string>

#include "client/input/PostTarget.h"
#include "core/commands/OSEvent.h"

namespace taluvar {

// A failed post; its text is what() and description().
class PostError : public std::exception {
  public:
    enum class Kind {
        createFailed,
        noPostAccess,
        // The window system turned down events it had been given.
        rejected,
    };

    // reason: the window system's own account, when it gave one.
    [[nodiscard]] static PostError createFailed(const std::string& what, const std::string& reason = {}) {
        std::string text = "could not create " + what + " event";
        if (!reason.empty()) text += ": " + reason;
        return PostError(Kind::createFailed, std::move(text));
    }
    [[nodiscard]] static PostError noPostAccess() {
        return PostError(Kind::noPostAccess, "no permission to post events (Accessibility)");
    }
    [[nodiscard]] static PostError rejected(std::string reason) {
        return PostError(Kind::rejected, "events were rejected: " + reason);
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const std::string& description() const { return m_text; }
    [[nodiscard]] const char* what() const noexcept override { return m_text.c_str(); }

  private:
    PostError(Kind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
    Kind m_kind;
    std::string m_text;
};

// Where planned input events go.
class EventPoster {
  public:
    virtual ~EventPoster() = default;
    // Throws PostError.
    virtual void post(const OSEvent& event, const PostTarget& target) = 0;
    // Waits until every event posted so far has been taken; throws PostError
    // when the system refused any of them.
    virtual void flush() {}
};

}  // namespace taluvar
