#include "backends/linux/AtspiWorker.h"

#include <atspi/atspi.h>
#include <glib.h>

namespace taluvar::linux_backend {

namespace {

gboolean runJob(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void freeJob(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

gboolean quitLoop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

std::shared_ptr<AtspiWorker> AtspiWorker::make() {
    return make(Options{});
}

std::shared_ptr<AtspiWorker> AtspiWorker::make(Options options) {
    return std::shared_ptr<AtspiWorker>(new AtspiWorker(options));
}

AtspiWorker::AtspiWorker(Options options) : m_options(options) {}

AtspiWorker::~AtspiWorker() {
    void* loop = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(m_mutex);
        loop = m_loop;
        context = m_context;
    }
    if (loop == nullptr) return;
    // From inside the loop, so that a loop not yet running cannot miss it.
    g_main_context_invoke_full(static_cast<GMainContext*>(context), G_PRIORITY_LOW, quitLoop, loop, nullptr);
    // The last holder may let go inside a job; the thread then ends by itself.
    if (isWorkerThread()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

void AtspiWorker::start() {
    std::unique_lock lock(m_mutex);
    if (m_ready) return;
    m_thread = std::thread([this] { run(); });
    m_started.wait(lock, [this] { return m_ready; });
}

void AtspiWorker::run() {
    m_threadId = std::this_thread::get_id();
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    std::optional<PlatformError> reason;
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") && !g_getenv("AT_SPI_BUS_ADDRESS") && !g_getenv("DISPLAY")) {
        reason = PlatformError{"the accessibility bus cannot be found: no session bus and no display"};
    } else {
        int rc = atspi_init();
        if (rc != 0 && rc != 1) {
            reason = PlatformError{"the accessibility bus is not available (atspi_init gave " +
                                   std::to_string(rc) + ")"};
        } else {
            // Keep the bus connection off the default context, which a Qt main
            // loop on another thread may be iterating.
            atspi_set_main_context(context);
            atspi_set_timeout(static_cast<gint>(m_options.busTimeout.count()),
                              static_cast<gint>(m_options.busTimeout.count()));
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_unavailable = reason;
        m_context = context;
        m_loop = loop;
        m_ready = true;
    }
    m_started.notify_all();
    g_main_loop_run(loop);
    // The worker may be gone from here on. Jobs still queued (releasing
    // elements) run now; the context stays, since libatspi keeps pointing at it.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_loop_unref(loop);
}

std::optional<PlatformError> AtspiWorker::unavailable() {
    start();
    std::lock_guard lock(m_mutex);
    return m_unavailable;
}

void AtspiWorker::post(std::function<void()> work) {
    start();
    void* context = nullptr;
    {
        std::lock_guard lock(m_mutex);
        context = m_context;
    }
    g_main_context_invoke_full(static_cast<GMainContext*>(context), G_PRIORITY_DEFAULT, runJob,
                               new std::function<void()>(std::move(work)), freeJob);
}

PlatformError AtspiWorker::timeoutError() const {
    return PlatformError{"the application did not answer the accessibility request within " +
                         std::to_string(m_options.callTimeout.count()) + " ms"};
}

}  // namespace taluvar::linux_backend
