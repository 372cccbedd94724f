#include "backends/linux/AtspiElement.h"

#include <atspi/atspi.h>

#include <functional>
#include <set>

#include "backends/linux/AtspiRoles.h"
#include "backends/linux/AtspiWorker.h"

namespace taluvar::linux_backend {

namespace {

// Deepest a point lookup goes, and how many elements the search for an
// application's focused element looks at.
constexpr int maxPointDepth = 64;
constexpr int focusSearchBudget = 3000;
constexpr int windowAncestorLimit = 256;

struct Err {
    GError* e = nullptr;
    Err() = default;
    Err(const Err&) = delete;
    Err& operator=(const Err&) = delete;
    ~Err() {
        if (e) g_error_free(e);
    }
    GError** out() { return &e; }
    explicit operator bool() const { return e != nullptr; }
    [[nodiscard]] PlatformError error(const std::string& what) const {
        return PlatformError{what + ": " + (e && e->message ? e->message : "no answer")};
    }
};

template <class T>
struct Ref {
    T* p = nullptr;
    explicit Ref(T* object) : p(object) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (p) g_object_unref(p);
    }
    explicit operator bool() const { return p != nullptr; }
    T* release() {
        T* out = p;
        p = nullptr;
        return out;
    }
};

struct Text {
    gchar* s = nullptr;
    explicit Text(gchar* text) : s(text) {}
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { g_free(s); }
    [[nodiscard]] std::string str() const { return s ? std::string(s) : std::string(); }
};

bool isWindowRole(AtspiRole r) {
    return r == ATSPI_ROLE_FRAME || r == ATSPI_ROLE_WINDOW || r == ATSPI_ROLE_DIALOG ||
           r == ATSPI_ROLE_ALERT || r == ATSPI_ROLE_FILE_CHOOSER;
}

bool hasState(AtspiAccessible* obj, AtspiStateType state) {
    Ref<AtspiStateSet> set(atspi_accessible_get_state_set(obj));
    return set && atspi_state_set_contains(set.p, state);
}

PlatformResult<AtspiRole> roleOf(AtspiAccessible* obj) {
    Err err;
    AtspiRole r = atspi_accessible_get_role(obj, err.out());
    if (err) return err.error("the role cannot be read");
    return r;
}

std::string axRole(AtspiAccessible* obj, AtspiRole r) {
    AtspiRoleContext ctx;
    if (r == ATSPI_ROLE_TEXT || r == ATSPI_ROLE_ENTRY) ctx.multiLine = hasState(obj, ATSPI_STATE_MULTI_LINE);
    // A menu's place decides whether it is a menu-bar item; a bare widget
    // shown as a top level (Qt gives those "filler") is a window.
    if (r == ATSPI_ROLE_MENU || r == ATSPI_ROLE_FILLER || r == ATSPI_ROLE_PANEL || r == ATSPI_ROLE_UNKNOWN) {
        Err err;
        Ref<AtspiAccessible> parent(atspi_accessible_get_parent(obj, err.out()));
        if (parent) {
            Err perr;
            AtspiRole pr = atspi_accessible_get_role(parent.p, perr.out());
            if (!perr) {
                ctx.parentIsMenuBar = pr == ATSPI_ROLE_MENU_BAR;
                ctx.topLevel = pr == ATSPI_ROLE_APPLICATION;
            }
        }
    }
    return axRoleFor(r, ctx);
}

bool isTextLike(const std::string& role) {
    return role == "AXTextField" || role == "AXTextArea" || role == "AXSearchField" || role == "AXComboBox" ||
           role == "AXStaticText" || role == "AXHeading";
}

std::optional<std::string> textContent(AtspiAccessible* obj) {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(obj));
    if (!text) return std::nullopt;
    Err err;
    Text s(atspi_text_get_text(text.p, 0, -1, err.out()));
    if (err) return std::nullopt;
    return s.str();
}

std::optional<std::string> objectAttribute(AtspiAccessible* obj, const char* key) {
    Err err;
    GHashTable* attrs = atspi_accessible_get_attributes(obj, err.out());
    if (!attrs) return std::nullopt;
    std::optional<std::string> out;
    if (auto* v = static_cast<const char*>(g_hash_table_lookup(attrs, key))) out = std::string(v);
    g_hash_table_unref(attrs);
    return out;
}

// Children as new references, in their order.
PlatformResult<std::vector<AtspiAccessible*>> childObjects(AtspiAccessible* obj) {
    Err err;
    gint n = atspi_accessible_get_child_count(obj, err.out());
    if (err) return err.error("the children cannot be read");
    std::vector<AtspiAccessible*> out;
    out.reserve(static_cast<size_t>(std::max(n, 0)));
    for (gint i = 0; i < n; ++i) {
        Err cerr;
        AtspiAccessible* child = atspi_accessible_get_child_at_index(obj, i, cerr.out());
        if (child) out.push_back(child);
    }
    return out;
}

std::optional<Rect> extents(AtspiAccessible* obj) {
    Ref<AtspiComponent> comp(atspi_accessible_get_component_iface(obj));
    if (!comp) return std::nullopt;
    Err err;
    AtspiRect* r = atspi_component_get_extents(comp.p, ATSPI_COORD_TYPE_SCREEN, err.out());
    if (!r) return std::nullopt;
    Rect out(r->x, r->y, r->width, r->height);
    g_free(r);
    if (err) return std::nullopt;
    return out;
}

// The top-level windows of an application (every child of it is one), the
// active one first.
std::vector<AtspiAccessible*> windowsOf(AtspiAccessible* app, bool activeFirst) {
    auto kids = childObjects(app);
    std::vector<AtspiAccessible*> active, rest;
    if (!kids.ok()) return rest;
    for (AtspiAccessible* k : kids.value()) {
        (activeFirst && hasState(k, ATSPI_STATE_ACTIVE) ? active : rest).push_back(k);
    }
    active.insert(active.end(), rest.begin(), rest.end());
    return active;
}

void unrefAll(std::vector<AtspiAccessible*>& list) {
    for (auto* o : list) g_object_unref(o);
    list.clear();
}

// The focused element below root, searched through showing elements only.
AtspiAccessible* focusedBelow(AtspiAccessible* root) {
    std::vector<AtspiAccessible*> stack{static_cast<AtspiAccessible*>(g_object_ref(root))};
    int examined = 0;
    AtspiAccessible* found = nullptr;
    while (!stack.empty() && !found) {
        AtspiAccessible* cur = stack.back();
        stack.pop_back();
        if (++examined > focusSearchBudget) {
            g_object_unref(cur);
            break;
        }
        Ref<AtspiStateSet> states(atspi_accessible_get_state_set(cur));
        if (states && atspi_state_set_contains(states.p, ATSPI_STATE_FOCUSED)) {
            found = cur;
            break;
        }
        bool showing = states && atspi_state_set_contains(states.p, ATSPI_STATE_SHOWING);
        if (showing || cur == root) {
            auto kids = childObjects(cur);
            if (kids.ok()) {
                for (auto it = kids.value().rbegin(); it != kids.value().rend(); ++it) stack.push_back(*it);
            }
        }
        g_object_unref(cur);
    }
    unrefAll(stack);
    return found;
}

// Descends from obj to the deepest element at the point, as far as each
// toolkit's own lookup goes.
AtspiAccessible* deepestAt(AtspiAccessible* obj, Point p) {
    auto* cur = static_cast<AtspiAccessible*>(g_object_ref(obj));
    for (int depth = 0; depth < maxPointDepth; ++depth) {
        Ref<AtspiComponent> comp(atspi_accessible_get_component_iface(cur));
        if (!comp) break;
        Err err;
        AtspiAccessible* next = atspi_component_get_accessible_at_point(
            comp.p, static_cast<gint>(p.x), static_cast<gint>(p.y), ATSPI_COORD_TYPE_SCREEN, err.out());
        if (!next) break;
        if (next == cur) {
            g_object_unref(next);
            break;
        }
        g_object_unref(cur);
        cur = next;
    }
    return cur;
}

PlatformResult<AXAttributeValue> noValue(std::string_view name) {
    return PlatformError{"no attribute " + std::string(name)};
}

}  // namespace

AccessibleElementPtr AtspiElement::adopt(std::shared_ptr<AtspiWorker> worker, AtspiAccessible* object) {
    return AccessibleElementPtr(new AtspiElement(std::move(worker), object));
}

AtspiElement::AtspiElement(std::shared_ptr<AtspiWorker> worker, AtspiAccessible* object)
    : m_worker(std::move(worker)), m_object(object) {
    auto* base = reinterpret_cast<AtspiObject*>(object);
    if (base->app && base->app->bus_name) m_bus = base->app->bus_name;
    if (base->path) m_path = base->path;
}

AtspiElement::~AtspiElement() {
    AtspiAccessible* object = m_object;
    m_worker->post([object] { g_object_unref(object); });
}

bool AtspiElement::sameAs(const AccessibleElement& other) const {
    auto* o = dynamic_cast<const AtspiElement*>(&other);
    return o && o->m_bus == m_bus && o->m_path == m_path;
}

PlatformResult<AXAttributeValue> AtspiElement::attribute(std::string_view name) {
    std::string key(name);
    AtspiAccessible* obj = m_object;
    std::shared_ptr<AtspiWorker> worker = m_worker;
    return worker->call<AXAttributeValue>([obj, key, worker]() -> PlatformResult<AXAttributeValue> {
        auto wrap = [&worker](AtspiAccessible* o) -> AXAttributeValue {
            return AccessibleElementPtr(AtspiElement::adopt(worker, o));
        };
        auto role = roleOf(obj);
        if (!role.ok()) return role.error();
        std::string ax = axRole(obj, role.value());
        if (key == "AXRole") return AXAttributeValue(ax);
        if (key == "AXSubrole") {
            if (role.value() == ATSPI_ROLE_DIALOG || role.value() == ATSPI_ROLE_ALERT)
                return AXAttributeValue(std::string("AXDialog"));
            return noValue(key);
        }
        if (key == "AXTitle") {
            Err err;
            Text s(atspi_accessible_get_name(obj, err.out()));
            if (err) return err.error("the name cannot be read");
            return AXAttributeValue(s.str());
        }
        if (key == "AXDescription") {
            Err err;
            Text s(atspi_accessible_get_description(obj, err.out()));
            if (err) return err.error("the description cannot be read");
            return AXAttributeValue(s.str());
        }
        if (key == "AXIdentifier") {
            Err err;
            Text s(atspi_accessible_get_accessible_id(obj, err.out()));
            if (err) return err.error("the identifier cannot be read");
            return AXAttributeValue(s.str());
        }
        if (key == "AXValue") {
            // A password is never fetched over the bus.
            if (ax == "AXSecureTextField") return noValue(key);
            if (isTextLike(ax)) {
                if (auto t = textContent(obj)) return AXAttributeValue(*t);
                // A label without a text interface shows its name.
                if (ax == "AXStaticText") {
                    Err err;
                    Text s(atspi_accessible_get_name(obj, err.out()));
                    if (!err) return AXAttributeValue(s.str());
                }
            }
            if (Ref<AtspiValue> v(atspi_accessible_get_value_iface(obj)); v) {
                Err err;
                double d = atspi_value_get_current_value(v.p, err.out());
                if (!err) return AXAttributeValue(d);
            }
            if (ax == "AXCheckBox" || ax == "AXRadioButton") {
                return AXAttributeValue(hasState(obj, ATSPI_STATE_CHECKED) ? 1.0 : 0.0);
            }
            return noValue(key);
        }
        if (key == "AXPlaceholderValue") {
            if (auto p = objectAttribute(obj, "placeholder-text")) return AXAttributeValue(*p);
            return noValue(key);
        }
        if (key == "AXPosition" || key == "AXSize") {
            auto r = extents(obj);
            if (!r) return noValue(key);
            if (key == "AXPosition") return AXAttributeValue(r->origin);
            return AXAttributeValue(r->size);
        }
        if (key == "AXChildren") {
            auto kids = childObjects(obj);
            if (!kids.ok()) return kids.error();
            std::vector<AccessibleElementPtr> out;
            for (auto* k : kids.value()) out.push_back(AtspiElement::adopt(worker, k));
            return AXAttributeValue(std::move(out));
        }
        if (key == "AXParent") {
            if (role.value() == ATSPI_ROLE_APPLICATION) return noValue(key);
            Err err;
            AtspiAccessible* p = atspi_accessible_get_parent(obj, err.out());
            if (!p) return noValue(key);
            return wrap(p);
        }
        if (key == "AXWindows") {
            if (role.value() != ATSPI_ROLE_APPLICATION) return noValue(key);
            std::vector<AccessibleElementPtr> out;
            for (auto* w : windowsOf(obj, false)) out.push_back(AtspiElement::adopt(worker, w));
            return AXAttributeValue(std::move(out));
        }
        if (key == "AXMainWindow" || key == "AXFocusedWindow") {
            if (role.value() != ATSPI_ROLE_APPLICATION) return noValue(key);
            auto wins = windowsOf(obj, true);
            AtspiAccessible* active = nullptr;
            if (!wins.empty() && hasState(wins.front(), ATSPI_STATE_ACTIVE)) {
                active = wins.front();
                wins.erase(wins.begin());
            }
            unrefAll(wins);
            if (!active) return noValue(key);
            return wrap(active);
        }
        if (key == "AXFocusedUIElement") {
            if (role.value() != ATSPI_ROLE_APPLICATION) return noValue(key);
            auto wins = windowsOf(obj, true);
            AtspiAccessible* found = nullptr;
            for (auto* w : wins) {
                if (!found) found = focusedBelow(w);
            }
            unrefAll(wins);
            if (!found) return noValue(key);
            return wrap(found);
        }
        if (key == "AXWindow") {
            auto* cur = static_cast<AtspiAccessible*>(g_object_ref(obj));
            for (int i = 0; i < windowAncestorLimit; ++i) {
                auto r = roleOf(cur);
                if (!r.ok() || r.value() == ATSPI_ROLE_APPLICATION) break;
                Err err;
                AtspiAccessible* p = atspi_accessible_get_parent(cur, err.out());
                if (p && isWindowRole(r.value())) {
                    g_object_unref(p);
                    return wrap(cur);
                }
                if (p) {
                    Err perr;
                    if (atspi_accessible_get_role(p, perr.out()) == ATSPI_ROLE_APPLICATION && !perr) {
                        g_object_unref(p);
                        return wrap(cur);
                    }
                }
                g_object_unref(cur);
                cur = p;
                if (!cur) break;
            }
            if (cur) g_object_unref(cur);
            return noValue(key);
        }
        if (key == "AXFocused") return AXAttributeValue(hasState(obj, ATSPI_STATE_FOCUSED));
        if (key == "AXEnabled") return AXAttributeValue(hasState(obj, ATSPI_STATE_ENABLED));
        if (key == "AXSelectedText") {
            Ref<AtspiText> text(atspi_accessible_get_text_iface(obj));
            if (!text || ax == "AXSecureTextField") return noValue(key);
            Err err;
            gint n = atspi_text_get_n_selections(text.p, err.out());
            if (err || n <= 0) return AXAttributeValue(std::string());
            Err serr;
            AtspiRange* range = atspi_text_get_selection(text.p, 0, serr.out());
            if (!range) return AXAttributeValue(std::string());
            Err terr;
            Text s(atspi_text_get_text(text.p, range->start_offset, range->end_offset, terr.out()));
            g_free(range);
            return AXAttributeValue(s.str());
        }
        return noValue(key);
    });
}

PlatformResult<std::vector<std::string>> AtspiElement::actionNames() {
    AtspiAccessible* obj = m_object;
    return m_worker->call<std::vector<std::string>>([obj]() -> PlatformResult<std::vector<std::string>> {
        auto role = roleOf(obj);
        if (!role.ok()) return role.error();
        std::string ax = axRole(obj, role.value());
        std::vector<std::string> out;
        Ref<AtspiAction> action(atspi_accessible_get_action_iface(obj));
        if (!action) return out;
        Err err;
        gint n = atspi_action_get_n_actions(action.p, err.out());
        if (err) return err.error("the actions cannot be read");
        std::set<std::string> seen;
        for (gint i = 0; i < n; ++i) {
            Err nerr;
            Text name(atspi_action_get_action_name(action.p, i, nerr.out()));
            if (nerr) continue;
            auto mapped = axActionFor(name.str(), ax);
            if (seen.insert(mapped).second) out.push_back(mapped);
        }
        return out;
    });
}

PlatformResult<bool> AtspiElement::isSettable(std::string_view name) {
    std::string key(name);
    AtspiAccessible* obj = m_object;
    return m_worker->call<bool>([obj, key]() -> PlatformResult<bool> {
        auto role = roleOf(obj);
        if (!role.ok()) return role.error();
        if (key == "AXFocused") {
            Ref<AtspiComponent> comp(atspi_accessible_get_component_iface(obj));
            return comp && hasState(obj, ATSPI_STATE_FOCUSABLE);
        }
        bool editable = false;
        if (Ref<AtspiEditableText> e(atspi_accessible_get_editable_text_iface(obj)); e) {
            editable = hasState(obj, ATSPI_STATE_EDITABLE);
        }
        if (key == "AXSelectedText") return editable;
        if (key == "AXValue") {
            if (editable) return true;
            Ref<AtspiValue> v(atspi_accessible_get_value_iface(obj));
            return static_cast<bool>(v);
        }
        return false;
    });
}

PlatformStatus AtspiElement::perform(std::string_view action) {
    std::string wanted(action);
    AtspiAccessible* obj = m_object;
    auto r = m_worker->call<bool>([obj, wanted]() -> PlatformResult<bool> {
        auto role = roleOf(obj);
        if (!role.ok()) return role.error();
        std::string ax = axRole(obj, role.value());
        Ref<AtspiAction> act(atspi_accessible_get_action_iface(obj));
        if (!act) return PlatformError{"the element offers no actions"};
        Err err;
        gint n = atspi_action_get_n_actions(act.p, err.out());
        for (gint i = 0; i < n; ++i) {
            Err nerr;
            Text name(atspi_action_get_action_name(act.p, i, nerr.out()));
            if (nerr || axActionFor(name.str(), ax) != wanted) continue;
            Err derr;
            if (!atspi_action_do_action(act.p, i, derr.out()) || derr) return derr.error("the action failed");
            return true;
        }
        return PlatformError{"the element offers no action " + wanted};
    });
    if (!r.ok()) return r.error();
    return {};
}

PlatformStatus AtspiElement::set(std::string_view name, const AXAttributeValue& value) {
    std::string key(name);
    AtspiAccessible* obj = m_object;
    auto r = m_worker->call<bool>([obj, key, value]() -> PlatformResult<bool> {
        if (key == "AXFocused") {
            auto* b = std::get_if<bool>(&value);
            if (!b || !*b) return PlatformError{"focus can only be given, not taken away"};
            Ref<AtspiComponent> comp(atspi_accessible_get_component_iface(obj));
            if (!comp) return PlatformError{"the element cannot take focus"};
            Err err;
            if (!atspi_component_grab_focus(comp.p, err.out()) || err) return err.error("focus was refused");
            return true;
        }
        if (key == "AXSelectedText" || key == "AXValue") {
            if (auto* d = std::get_if<double>(&value); d && key == "AXValue") {
                Ref<AtspiValue> v(atspi_accessible_get_value_iface(obj));
                if (!v) return PlatformError{"the element has no value to set"};
                Err err;
                if (!atspi_value_set_current_value(v.p, *d, err.out()) || err)
                    return err.error("the value was refused");
                return true;
            }
            auto* s = std::get_if<std::string>(&value);
            if (!s) return PlatformError{"the text to set must be a string"};
            Ref<AtspiEditableText> edit(atspi_accessible_get_editable_text_iface(obj));
            if (!edit) return PlatformError{"the element's text cannot be edited"};
            if (key == "AXValue") {
                Err err;
                if (!atspi_editable_text_set_text_contents(edit.p, s->c_str(), err.out()) || err)
                    return err.error("the text was refused");
                return true;
            }
            // Replace the selection, or insert at the caret when nothing is selected.
            gint at = 0;
            if (Ref<AtspiText> text(atspi_accessible_get_text_iface(obj)); text) {
                Err cerr;
                at = atspi_text_get_caret_offset(text.p, cerr.out());
                if (cerr || at < 0) at = atspi_text_get_character_count(text.p, nullptr);
                Err nerr;
                if (atspi_text_get_n_selections(text.p, nerr.out()) > 0) {
                    Err serr;
                    if (AtspiRange* range = atspi_text_get_selection(text.p, 0, serr.out())) {
                        if (range->end_offset > range->start_offset) {
                            Err derr;
                            atspi_editable_text_delete_text(edit.p, range->start_offset, range->end_offset,
                                                            derr.out());
                            at = range->start_offset;
                        }
                        g_free(range);
                    }
                }
            }
            Err err;
            if (!atspi_editable_text_insert_text(edit.p, at, s->c_str(), static_cast<gint>(s->size()),
                                                 err.out()) ||
                err)
                return err.error("the text was refused");
            return true;
        }
        return PlatformError{"attribute " + key + " cannot be set"};
    });
    if (!r.ok()) return r.error();
    return {};
}

PlatformResult<AccessibleElementPtr> AtspiElement::elementAt(Point point) {
    AtspiAccessible* obj = m_object;
    std::shared_ptr<AtspiWorker> worker = m_worker;
    return worker->call<AccessibleElementPtr>([obj, point, worker]() -> PlatformResult<AccessibleElementPtr> {
        auto role = roleOf(obj);
        if (!role.ok()) return role.error();
        std::vector<AtspiAccessible*> roots;
        if (role.value() == ATSPI_ROLE_APPLICATION) {
            roots = windowsOf(obj, true);
        } else if (role.value() == ATSPI_ROLE_DESKTOP_FRAME) {
            auto apps = childObjects(obj);
            if (apps.ok()) {
                for (auto* a : apps.value()) {
                    auto w = windowsOf(a, true);
                    roots.insert(roots.end(), w.begin(), w.end());
                    g_object_unref(a);
                }
            }
        } else {
            roots.push_back(static_cast<AtspiAccessible*>(g_object_ref(obj)));
        }
        AtspiAccessible* found = nullptr;
        for (auto* r : roots) {
            if (found) continue;
            auto f = extents(r);
            if (!f || !f->contains(point)) continue;
            if (r != obj && !hasState(r, ATSPI_STATE_SHOWING)) continue;
            found = deepestAt(r, point);
        }
        unrefAll(roots);
        if (!found) return PlatformError{"no element at that point"};
        return AtspiElement::adopt(worker, found);
    });
}

int32_t AtspiElement::pid() {
    AtspiAccessible* obj = m_object;
    auto r = m_worker->call<int32_t>([obj]() -> PlatformResult<int32_t> {
        Err err;
        guint pid = atspi_accessible_get_process_id(obj, err.out());
        if (err) return err.error("the process cannot be read");
        return static_cast<int32_t>(pid);
    });
    return r.valueOr(0);
}

}  // namespace taluvar::linux_backend
