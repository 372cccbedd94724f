// The user's requests, and what the brain's task reports do beyond the task book.
#include "app/state/AppState.h"
#include "core/text/TextCatalog.h"
#include "core/text/Whitespace.h"

namespace taluvar {

namespace {

constexpr auto handsFreeResumeDelay = std::chrono::milliseconds(250);

}  // namespace

void AppState::ask(const std::string& text, bool fromPopover) {
    const std::string request = trimmedWhitespace(text);
    if (request.empty()) return;
    setLastError(std::nullopt, std::nullopt);

    std::optional<std::pair<std::string, ErrorAction>> refused;
    if (std::optional<std::string> key = missingKey()) {
        refused = {*key, ErrorAction::openModels};
    } else if (!screenPermitted()) {
        refused = {L("Noravel needs Screen Recording permission to see your screen."),
                   ErrorAction::grantScreen};
    } else if (effectiveMode() != InputMode::dryRun && !accessibilityPermitted()) {
        refused = {L("Noravel needs Accessibility permission to click and type."),
                   ErrorAction::grantAccessibility};
    }
    if (refused) {
        setLastError(refused->first, refused->second);
        if (m_services.buddy) m_services.buddy->showError(refused->first);
        return;
    }

    if (fromPopover) {
        setDraft("");
        if (onTaskSubmitted) onTaskSubmitted();
    }
    AppSession* session = m_connection->session();
    if (session && m_status.is(ConnectionStatus::Kind::connected)) {
        session->sendText(request);
        return;
    }
    m_pendingText.push_back(request);
    if (m_status.is(ConnectionStatus::Kind::connecting)) return;
    m_connection->connect();
}

void AppState::taskUpdated(const TaskUpdated& update) {
    m_book.taskUpdated(update, effectiveMode());
    demoProgress(update);

    if (m_live && m_localLiveActive && TaskRecord::endsTask(update.state)) {
        std::weak_ptr<bool> alive = m_alive;
        (void)m_timers.after(handsFreeResumeDelay, [this, alive] {
            if (alive.expired() || !m_live || !m_localLiveActive || m_book.current()) return;
            setLiveDetail(L("Hands-free · listening"));
            if (m_services.buddy) m_services.buddy->set(BuddyState::listening, std::nullopt);
        });
    }
}

void AppState::showSample(ConnectionStatus status, BuddyState label, std::vector<TaskRecord> tasks) {
    setStatus(std::move(status));
    setLabel(label);
    m_book.showSample(std::move(tasks));
}

}  // namespace taluvar
