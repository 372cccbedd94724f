#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/session/SessionOverlay.h"

namespace taluvar::support {

// An overlay that records what the session asked of the buddy and keeps the
// few fields the session reads back. Flights land when the test says so.
class RecordingOverlay final : public SessionOverlay {
  public:
    using State = SessionOverlay::BuddyState;

    struct Confirmation {
        std::string id;
        std::string summary;
        double countdown = 0;
    };

    [[nodiscard]] State state() const override { return current; }
    void set(State state, std::optional<std::string> text) override {
        current = state;
        labelText = text ? *text : word(state);
        calls.push_back("set " + name(state) + " '" + labelText + "'");
    }
    void setLabel(const std::string& label, const std::optional<std::string>& detail) override {
        calls.push_back("setLabel " + label + (detail ? " " + *detail : std::string()));
        State s = label == "Listening"         ? State::listening
                  : label == "Thinking"        ? State::thinking
                  : label == "Working"         ? State::working
                  : label == "Paused"          ? State::paused
                  : label == "Waiting for you" ? State::waiting
                                               : State::idle;
        current = s;
        labelText = s == State::idle ? std::string() : label;
    }
    void say(const std::string& text) override { calls.push_back("say " + text); }
    void transcript(const std::string& text) override { calls.push_back("transcript " + text); }
    void showError(const std::string& text) override {
        current = State::error;
        labelText = text;
        calls.push_back("showError " + text);
    }
    void requestConfirm(const std::string& id, const std::string& summary, double countdown) override {
        confirmations.push_back({id, summary, countdown});
        current = State::waiting;
    }
    void draw(const Ink& mark) override {
        marks.push_back(mark);
        ++inkWrites;
        mostMarks = std::max(mostMarks, marks.size());
    }
    [[nodiscard]] std::vector<Ink> ink() const override { return marks; }
    void setInk(std::vector<Ink> list) override {
        marks = std::move(list);
        ++inkWrites;
        mostMarks = std::max(mostMarks, marks.size());
    }
    void fly(Point to, std::function<void()> then) override {
        flights.push_back(to);
        if (then) landings.push_back(std::move(then));
    }
    void setOnStop(std::function<void()> stop) override { onStop = std::move(stop); }
    void setOnConfirm(std::function<void(const std::string&, bool)> answer) override {
        onConfirm = std::move(answer);
    }
    [[nodiscard]] bool visibleToCapture() const override { return visible; }
    [[nodiscard]] double now() const override { return mediaNow; }

    // Runs every landing completion waiting so far.
    void land() {
        auto due = std::move(landings);
        landings.clear();
        for (auto& then : due) then();
    }

    static std::string name(State s) {
        switch (s) {
            case State::idle:
                return "idle";
            case State::listening:
                return "listening";
            case State::thinking:
                return "thinking";
            case State::working:
                return "working";
            case State::waiting:
                return "waiting";
            case State::paused:
                return "paused";
            case State::error:
                return "error";
            case State::done:
                return "done";
        }
        return "?";
    }
    static std::string word(State s) {
        switch (s) {
            case State::idle:
                return "";
            case State::waiting:
                return "Waiting for you";
            default: {
                std::string w = name(s);
                w[0] = static_cast<char>(w[0] - 'a' + 'A');
                return w;
            }
        }
    }

    State current = State::idle;
    std::string labelText;
    std::vector<std::string> calls;
    std::vector<Confirmation> confirmations;
    std::vector<Ink> marks;
    size_t inkWrites = 0;
    size_t mostMarks = 0;
    std::vector<Point> flights;
    std::vector<std::function<void()>> landings;
    std::function<void()> onStop;
    std::function<void(const std::string&, bool)> onConfirm;
    bool visible = false;
    double mediaNow = 100;
};

}  // namespace taluvar::support
