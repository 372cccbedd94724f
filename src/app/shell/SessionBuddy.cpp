#include "app/shell/SessionBuddy.h"

#include <set>

#include "companion/model/BuddyModel.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

// Both lists name the same eight states in the same order.
taluvar::BuddyState modelState(SessionOverlay::BuddyState s) {
    return static_cast<taluvar::BuddyState>(static_cast<int>(s));
}

SessionOverlay::BuddyState sessionState(taluvar::BuddyState s) {
    return static_cast<SessionOverlay::BuddyState>(static_cast<int>(s));
}

Color tokenColor(const std::string& token, const AppearanceSource& a) {
    using namespace Theme::Palette;
    if (token == "sky") return sky(a);
    if (token == "hold") return hold(a);
    if (token == "cutaway") return cutaway(a);
    if (token == "landed") return landed(a);
    return canopy(a);
}

BuddyModel::Ink modelInk(const SessionOverlay::Ink& mark, const AppearanceSource& a) {
    return BuddyModel::Ink{mark.id, mark.shape, mark.rect, tokenColor(mark.color, a), mark.until, mark.text};
}

}  // namespace

SessionBuddy::SessionBuddy(BuddyModel& model, const AppearanceSource& appearance,
                           std::function<bool()> visibleToCapture)
    : m_model(model), m_appearance(appearance), m_visibleToCapture(std::move(visibleToCapture)) {}

SessionOverlay::BuddyState SessionBuddy::state() const {
    return sessionState(m_model.state());
}

void SessionBuddy::set(BuddyState state, std::optional<std::string> text) {
    m_model.set(modelState(state), std::move(text));
}

void SessionBuddy::setLabel(const std::string& label, const std::optional<std::string>& detail) {
    m_model.setLabel(label, detail);
}

void SessionBuddy::say(const std::string& text) {
    m_model.say(text);
}

void SessionBuddy::transcript(const std::string& text) {
    m_model.transcript(text);
}

void SessionBuddy::showError(const std::string& text) {
    m_model.showError(text);
}

void SessionBuddy::requestConfirm(const std::string& id, const std::string& summary, double countdown) {
    m_model.requestConfirm(id, summary, countdown);
}

void SessionBuddy::draw(const Ink& mark) {
    m_model.draw(modelInk(mark, m_appearance));
    // Marks leave the model when they expire: their tokens go with them.
    std::set<std::string> live;
    for (const BuddyModel::Ink& m : m_model.ink()) live.insert(m.id);
    std::erase_if(m_tokens, [&live](const auto& entry) { return live.count(entry.first) == 0; });
    m_tokens[mark.id] = mark.color;
}

std::vector<SessionOverlay::Ink> SessionBuddy::ink() const {
    std::vector<Ink> marks;
    for (const BuddyModel::Ink& m : m_model.ink()) {
        auto token = m_tokens.find(m.id);
        marks.push_back(
            Ink{m.id, m.shape, m.rect, token == m_tokens.end() ? "canopy" : token->second, m.until, m.text});
    }
    return marks;
}

void SessionBuddy::setInk(std::vector<Ink> marks) {
    std::vector<BuddyModel::Ink> drawn;
    std::map<std::string, std::string> tokens;
    for (const Ink& mark : marks) {
        tokens[mark.id] = mark.color;
        drawn.push_back(modelInk(mark, m_appearance));
    }
    m_tokens = std::move(tokens);
    m_model.setInk(std::move(drawn));
}

void SessionBuddy::fly(Point to, std::function<void()> then) {
    m_model.fly(to, std::move(then));
}

void SessionBuddy::setOnStop(std::function<void()> onStop) {
    m_model.setOnStop(std::move(onStop));
}

void SessionBuddy::setOnConfirm(std::function<void(const std::string& id, bool approved)> onConfirm) {
    m_model.setOnConfirm(std::move(onConfirm));
}

size_t SessionBuddy::tokensKept() const {
    return m_tokens.size();
}

bool SessionBuddy::visibleToCapture() const {
    return m_visibleToCapture ? m_visibleToCapture() : false;
}

double SessionBuddy::now() const {
    return m_model.now();
}

}  // namespace taluvar
