#include "app/shell/ModelBuddy.h"

#include "companion/model/BuddyModel.h"

namespace taluvar {

ModelBuddy::ModelBuddy(BuddyModel& model, std::function<void(bool)> visibleToCapture)
    : m_model(model), m_visibleToCapture(std::move(visibleToCapture)) {}

void ModelBuddy::setVisible(bool visible) {
    m_model.setVisible(visible);
}

void ModelBuddy::setFollowPointer(bool follow) {
    m_model.setFollowPointer(follow);
}

void ModelBuddy::set(BuddyState state, std::optional<std::string> text) {
    m_model.set(state, std::move(text));
}

void ModelBuddy::showError(const std::string& text) {
    m_model.showError(text);
}

void ModelBuddy::say(const std::string& text) {
    m_model.say(text);
}

void ModelBuddy::setOnStop(std::function<void()> onStop) {
    m_model.setOnStop(std::move(onStop));
}

void ModelBuddy::setVisibleToCapture(bool visible) {
    if (m_visibleToCapture) m_visibleToCapture(visible);
}

BuddyState ModelBuddy::state() const {
    return m_model.state();
}

void ModelBuddy::transcript(const std::string& text) {
    m_model.transcript(text);
}

void ModelBuddy::setMicLevel(double level) {
    m_model.setMicLevel(level);
}

}  // namespace taluvar
