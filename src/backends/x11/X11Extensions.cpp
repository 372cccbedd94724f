#include "backends/x11/X11Extensions.h"

#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>
// xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace taluvar {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> take(T* reply) {
    return Reply<T>(reply, &std::free);
}

bool present(xcb_connection_t* c, xcb_extension_t* id) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, id);
    return ext != nullptr && ext->present;
}

}  // namespace

X11Extensions X11Extensions::probe(xcb_connection_t* c) {
    xcb_extension_t* all[] = {&xcb_test_id,  &xcb_input_id, &xcb_xfixes_id, &xcb_shm_id,
                              &xcb_shape_id, &xcb_randr_id, &xcb_res_id,    &xcb_xkb_id};
    // Every QueryExtension in one round trip; libxcb keeps the answers.
    for (xcb_extension_t* id : all) xcb_prefetch_extension_data(c, id);

    X11Extensions out;
    const bool hasTest = present(c, &xcb_test_id);
    const bool hasInput = present(c, &xcb_input_id);
    const bool hasFixes = present(c, &xcb_xfixes_id);
    const bool hasShm = present(c, &xcb_shm_id);
    const bool hasXkb = present(c, &xcb_xkb_id);
    out.shape = present(c, &xcb_shape_id);
    out.randr = present(c, &xcb_randr_id);
    out.resource = present(c, &xcb_res_id);

    // Then every version request at once, and their replies.
    std::optional<xcb_test_get_version_cookie_t> test;
    std::optional<xcb_input_xi_query_version_cookie_t> input;
    std::optional<xcb_xfixes_query_version_cookie_t> fixes;
    std::optional<xcb_shm_query_version_cookie_t> shm;
    std::optional<xcb_xkb_use_extension_cookie_t> xkb;
    if (hasTest) test = xcb_test_get_version(c, 2, 2);
    if (hasInput) input = xcb_input_xi_query_version(c, 2, 2);
    if (hasFixes) fixes = xcb_xfixes_query_version(c, 5, 0);
    if (hasShm) shm = xcb_shm_query_version(c);
    if (hasXkb) xkb = xcb_xkb_use_extension(c, 1, 0);

    if (test) {
        if (auto r = take(xcb_test_get_version_reply(c, *test, nullptr)))
            out.xtest = Version{r->major_version, r->minor_version};
    }
    if (input) {
        if (auto r = take(xcb_input_xi_query_version_reply(c, *input, nullptr))) {
            out.xinput = Version{r->major_version, r->minor_version};
            out.xinputOpcode = xcb_get_extension_data(c, &xcb_input_id)->major_opcode;
        }
    }
    if (fixes) {
        if (auto r = take(xcb_xfixes_query_version_reply(c, *fixes, nullptr)))
            out.xfixes = Version{r->major_version, r->minor_version};
    }
    if (shm) {
        if (auto r = take(xcb_shm_query_version_reply(c, *shm, nullptr)))
            out.shm = Version{r->major_version, r->minor_version};
    }
    if (xkb) {
        if (auto r = take(xcb_xkb_use_extension_reply(c, *xkb, nullptr))) out.xkb = r->supported != 0;
    }
    return out;
}

std::string X11Extensions::describe() const {
    std::string out;
    auto add = [&out](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    auto versioned = [&add](const char* name, const std::optional<Version>& v) {
        add(v ? std::string(name) + " " + std::to_string(v->major) + "." + std::to_string(v->minor)
              : std::string("no ") + name);
    };
    auto flag = [&add](const char* name, bool has) {
        add(has ? std::string(name) : std::string("no ") + name);
    };
    versioned("XTest", xtest);
    versioned("XInput", xinput);
    versioned("XFixes", xfixes);
    versioned("MIT-SHM", shm);
    flag("Shape", shape);
    flag("RandR", randr);
    flag("X-Resource", resource);
    flag("XKB", xkb);
    return out;
}

}  // namespace taluvar
