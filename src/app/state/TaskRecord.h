#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/wire/Codec.h"

namespace taluvar {

// One executed command of a task, as the history keeps it.
struct Step {
    enum class Status { done, active, waiting, todo, failed };

    std::string id;    // the brain's command id
    std::string line;  // the command line as the brain sent it
    std::string text;  // the line in plain words, see words()
    Status status = Status::done;
    bool ok = false;
    std::string via;  // the path the command took, such as "dry-run"
    // The brain's timings, in milliseconds.
    std::optional<double> see;       // observation
    std::optional<double> send;      // network
    std::optional<double> think;     // inference
    std::optional<double> act;       // dispatch
    std::optional<double> app;       // the target application
    std::optional<double> check;     // feedback check
    std::optional<double> waitedMs;  // waiting for the user's confirmation; not part of the total

    // The present timings added up; 0 when there are none.
    [[nodiscard]] double totalMs() const;

    // The plain-language words of a command line; the line itself when it is
    // prose, refused, or of a kind without words of its own.
    [[nodiscard]] static std::string words(std::string_view line);

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("id", &Step::id),
                          codec::field("line", &Step::line),
                          codec::field("text", &Step::text),
                          codec::field("status", &Step::status),
                          codec::field("ok", &Step::ok),
                          codec::field("via", &Step::via),
                          codec::field("see", &Step::see),
                          codec::field("send", &Step::send),
                          codec::field("think", &Step::think),
                          codec::field("act", &Step::act),
                          codec::field("app", &Step::app),
                          codec::field("check", &Step::check),
                          codec::field("waitedMs", &Step::waitedMs)};
    }
    friend bool operator==(const Step&, const Step&) = default;
};

constexpr std::array<std::pair<Step::Status, std::string_view>, 5> enumStrings(Step::Status) {
    return {{{Step::Status::done, "done"},
             {Step::Status::active, "active"},
             {Step::Status::waiting, "waiting"},
             {Step::Status::todo, "todo"},
             {Step::Status::failed, "failed"}}};
}

// One task the brain announced, with its steps. Dates are seconds since
// 2001-01-01 UTC (ReferenceDate).
struct TaskRecord {
    std::string id;
    std::string title;
    std::string state;  // the brain's text: "active", "done", "stopped", ...
    double started = 0;
    std::optional<double> ended;
    std::string mode;  // raw value of the input mode when the record was made
    std::vector<std::string> notes;
    std::vector<Step> steps;

    [[nodiscard]] bool isActive() const { return state == "active"; }
    // "done" and "stopped" end a task.
    [[nodiscard]] static bool endsTask(std::string_view state) {
        return state == "done" || state == "stopped";
    }

    static constexpr auto jsonFields() {
        return std::tuple{
            codec::field("id", &TaskRecord::id),       codec::field("title", &TaskRecord::title),
            codec::field("state", &TaskRecord::state), codec::field("started", &TaskRecord::started),
            codec::field("ended", &TaskRecord::ended), codec::field("mode", &TaskRecord::mode),
            codec::field("notes", &TaskRecord::notes), codec::field("steps", &TaskRecord::steps)};
    }
    friend bool operator==(const TaskRecord&, const TaskRecord&) = default;
};

}  // namespace taluvar
