#include "app/popover/PopoverSample.h"

#include <optional>
#include <string>

#include "app/state/AppState.h"

namespace taluvar::popover {

namespace {

using Ms = std::optional<double>;

Step step(std::string id, std::string line, std::string text, Step::Status status, Ms see, Ms send, Ms think,
          Ms act, Ms app, Ms check, Ms waited = std::nullopt) {
    Step s;
    s.id = std::move(id);
    s.line = std::move(line);
    s.text = std::move(text);
    s.status = status;
    s.ok = true;
    s.see = see;
    s.send = send;
    s.think = think;
    s.act = act;
    s.app = app;
    s.check = check;
    s.waitedMs = waited;
    return s;
}

TaskRecord task(std::string id, std::string title, std::string state, std::string mode, double started,
                std::optional<double> ended) {
    TaskRecord t;
    t.id = std::move(id);
    t.title = std::move(title);
    t.state = std::move(state);
    t.mode = std::move(mode);
    t.started = started;
    t.ended = ended;
    return t;
}

}  // namespace

std::vector<TaskRecord> sampleTasks(double now) {
    using S = Step::Status;
    const Ms none;
    const std::string search = "Search for Mira";

    TaskRecord running = task("9", search, "active", "background", now - 6, std::nullopt);
    running.steps = {
        step("c1", "say \"" + search + "\"", "Heard \u201c" + search + "\u201d", S::done, 120, 60, 520, 40,
             80, 80),
        step("c2", "click 712 116", "Clicked the search field", S::done, 90, 40, 610, 60, 210, 130),
        step("c3", "type \"Mira\"", "Typed \u201cMira\u201d", S::done, 80, 40, 430, 90, 120, 80),
        step("c4", "click 852 116", "Press Search", S::waiting, none, none, none, none, none, none),
        step("c5", "done \"Check the results\"", "Check the results", S::todo, none, none, none, none, none,
             none),
    };

    TaskRecord searched = task("8", search, "done", "background", now - 600, now - 591.6);
    searched.notes = {
        "Typed Mira into the directory search, pressed Search after the 3 s confirmation, and found one "
        "result: Mira Castell."};
    searched.steps = {
        step("a1", "click 712 116", "Clicked the search field", S::done, 90, 40, 610, 120, 180, 100),
        step("a2", "type \"Mira\"", "Typed into the field", S::done, 80, 40, 430, 90, 120, 80),
        step("a3", "click 852 116", "Pressed Search", S::done, 90, 40, 410, 3260, 120, 100, 3000),
        step("a4", "inspect \"results for Mira\"", "Confirmed one result", S::done, 60, 30, 300, 0, 0, 70),
    };

    return {
        running,
        searched,
        task("7", "Rename the Q4 deck in Files", "done", "background", now - 7200, now - 7186),
        task("6", "Find the Halvorsen invoice in Mail", "done", "dry-run", now - 14400, now - 14378),
        task("5", "Book Thursday 3 pm with Jonah", "stopped", "background", now - 90000, now - 89991),
    };
}

void showSample(AppState& state, double now) {
    // The mode first: a change of mode closes an open session, which would stop the running task.
    state.setMode(InputMode::background);
    state.showSample(ConnectionStatus::connected(), BuddyState::waiting, sampleTasks(now));
}

}  // namespace taluvar::popover
