#include "client/act/ExecOutcome.h"

namespace taluvar {

ExecOutcome ExecOutcome::done(ExecVia via, double postedAt) {
    ExecOutcome out;
    out.ok = true;
    out.via = via;
    out.postedAt = postedAt;
    return out;
}

ExecOutcome ExecOutcome::failed(ExecErrorCode code, ExecVia via) {
    ExecOutcome out;
    out.error = std::string(rawValue(code));
    out.errorCode = code;
    out.via = via;
    return out;
}

ExecOutcome ExecOutcome::failed(ExecErrorCode code, const std::string& detail, ExecVia via) {
    ExecOutcome out = failed(code, via);
    *out.error += ": " + detail;
    return out;
}

ExecOutcome ExecOutcome::postFailed(const PostError& error, ExecVia via) {
    ExecOutcome out;
    out.error = error.description();
    out.via = via;
    return out;
}

ExecOutcome ExecOutcome::withPostedAt(double at) && {
    postedAt = at;
    return std::move(*this);
}

ExecOutcome ExecOutcome::withObserved(std::map<std::string, std::string> values) && {
    observed = std::move(values);
    return std::move(*this);
}

ExecOutcome ExecOutcome::withPlanned(std::vector<OSEvent> events) && {
    planned = std::move(events);
    return std::move(*this);
}

ExecOutcome ExecOutcome::withCursor(std::optional<Point> point) && {
    cursor = point;
    return std::move(*this);
}

ExecOutcome ExecOutcome::withNote(std::optional<std::string> note) && {
    localNote = std::move(note);
    return std::move(*this);
}

JSONValue ExecOutcome::observedJSON() const {
    JSONValue out = JSONValue::object({{"via", JSONValue(rawValue(via))}});
    for (const auto& [key, value] : observed) out.set(key, JSONValue(value));
    return out;
}

}  // namespace taluvar
