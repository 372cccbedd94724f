#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/act/ExecErrorCode.h"
#include "client/act/ExecVia.h"
#include "client/input/EventPoster.h"
#include "core/commands/OSEvent.h"
#include "core/wire/Geometry.h"
#include "core/wire/JSONValue.h"

namespace taluvar {

// What one executed command did. Made by the builders below, then filled in
// with the with… calls: ExecOutcome::done(ExecVia::hidEvents, t).withPlanned(events).
struct ExecOutcome {
    bool ok = false;
    // The text the brain reads: the code's wire text, then ": " and the detail
    // when there is one; or a failed post's own text.
    std::optional<std::string> error;
    // Absent on success and for a failed post.
    std::optional<ExecErrorCode> errorCode;
    ExecVia via = ExecVia::none;
    std::optional<double> postedAt;
    std::map<std::string, std::string> observed;
    std::vector<OSEvent> planned;
    std::optional<Point> cursor;
    std::optional<std::string> localNote;

    // Carried out, at postedAt on the session clock.
    [[nodiscard]] static ExecOutcome done(ExecVia via, double postedAt);
    [[nodiscard]] static ExecOutcome failed(ExecErrorCode code, ExecVia via = ExecVia::none);
    [[nodiscard]] static ExecOutcome failed(ExecErrorCode code, const std::string& detail,
                                            ExecVia via = ExecVia::none);
    [[nodiscard]] static ExecOutcome postFailed(const PostError& error, ExecVia via = ExecVia::none);

    [[nodiscard]] ExecOutcome withPostedAt(double at) &&;
    [[nodiscard]] ExecOutcome withObserved(std::map<std::string, std::string> values) &&;
    [[nodiscard]] ExecOutcome withPlanned(std::vector<OSEvent> events) &&;
    [[nodiscard]] ExecOutcome withCursor(std::optional<Point> point) &&;
    [[nodiscard]] ExecOutcome withNote(std::optional<std::string> note) &&;

    // The observed values with the path under "via".
    [[nodiscard]] JSONValue observedJSON() const;
};

}  // namespace taluvar
