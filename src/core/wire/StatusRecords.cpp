#include "core/wire/StatusRecords.h"

#include <cmath>

#include "core/text/Unicode.h"

namespace taluvar {

namespace {

// A finite number or numeric string under `key`; NaN or infinity from a string
// such as "nan" would make a rectangle nothing can draw or map.
std::optional<double> finiteParam(const JSONValue& params, std::string_view key) {
    const JSONValue* value = params[key];
    if (!value) return std::nullopt;
    std::optional<double> number = value->asDouble();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

}  // namespace

Rect InkDraw::pixelRect() const {
    const double x = finiteParam(params, "x").value_or(0);
    const double y = finiteParam(params, "y").value_or(0);
    double width = 40;
    if (auto w = finiteParam(params, "w"))
        width = *w;
    else if (params["r"]) {
        std::optional<double> r = finiteParam(params, "r");
        width = r ? 2 * *r : 20;
    }
    const double height = finiteParam(params, "h").value_or(width);
    return Rect(x, y, width, height);
}

std::optional<std::string> InkDraw::caption() const {
    const JSONValue* text = params["text"];
    return text ? text->asString() : std::nullopt;
}

JSONValue TaskUpdated::toJSON() const {
    JSONValue out = JSONValue::object({{"task_id", task_id}, {"state", state}, {"title", title}});
    if (notes) out.set("notes", codec::write(*notes));
    return out;
}

TaskUpdated TaskUpdated::fromJSON(const JSONValue& json) {
    if (!json.asObject()) codec::fail(nullptr, "an object", json);
    TaskUpdated task;

    const JSONValue* id = json["task_id"];
    if (!id) throw JSONError("missing key \"task_id\"");
    if (const std::string* text = id->stringPtr()) {
        task.task_id = *text;
    } else {
        codec::Path here{nullptr, "task_id"};
        int64_t number = 0;
        codec::readInteger(*id, number, &here);
        task.task_id = std::to_string(number);
    }

    const JSONValue* state = json["state"];
    if (!state) throw JSONError("missing key \"state\"");
    codec::Path statePath{nullptr, "state"};
    codec::read(*state, task.state, &statePath);

    if (const JSONValue* title = json["title"]) task.title = title->asString().value_or("");

    if (const JSONValue* notes = json["notes"]) {
        if (const std::string* one = notes->stringPtr()) {
            task.notes = std::vector<std::string>{*one};
        } else if (const JSONValue::Array* list = notes->asArray()) {
            std::vector<std::string> texts;
            for (const auto& element : *list) {
                const std::string* text = element.stringPtr();
                if (!text) return task;  // one non-string leaves the notes absent
                texts.push_back(*text);
            }
            task.notes = std::move(texts);
        }
    }
    return task;
}

std::string ErrorEvent::shownMessage() const {
    return unicode::prefixGraphemes(message, shownMessageLength);
}

}  // namespace taluvar
