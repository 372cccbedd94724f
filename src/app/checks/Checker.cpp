#include "app/checks/Checker.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "app/checks/ModelLists.h"
#include "app/checks/ProviderErrors.h"
#include "app/checks/ProviderRequests.h"
#include "app/checks/ProviderURLs.h"
#include "core/text/TextCatalog.h"
#include "core/wire/JSONValue.h"

namespace taluvar::ProviderDiagnostics {

namespace {

using Provider = BrainLaunch::Provider;
using ModelListOutcome = std::variant<std::vector<std::string>, ListError>;

constexpr size_t listedModelsToTry = 4;
constexpr size_t probesPerEndpoint = 5;
constexpr std::string_view hiddenKey = "••••";

ListError ownError(int code, std::string description) {
    return ListError{std::string(ListError::ownDomain), code, std::move(description)};
}

std::string invalidBaseURLText() {
    return L("Invalid API base URL.");
}

std::string noModelsText() {
    return L("No models returned by this endpoint.");
}

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// A captive portal or a proxy also answers 2xx; only a JSON object is a provider.
bool isWorking(const HttpAnswer& answer) {
    if (!isSuccess(answer.status)) return false;
    try {
        return JSONValue::parse(answer.body).asObject() != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

int64_t elapsedMs(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

// What one check shares between its requests.
struct Context {
    ProviderTransport* transport = nullptr;
    CheckTimeouts timeouts;
    Checker::Clock clock;
    std::weak_ptr<int> alive;
    std::optional<std::string> key;
    // Where a key went over plain http to another machine.
    std::optional<std::string> cleartextHost;

    [[nodiscard]] bool cancelled() const { return alive.expired(); }

    // Providers and relays may echo the key in their errors: every text from
    // outside goes through here before it is shown.
    [[nodiscard]] std::string redacted(std::string text) const {
        if (!key || key->empty()) return text;
        for (size_t at = text.find(*key); at != std::string::npos;
             at = text.find(*key, at + hiddenKey.size()))
            text.replace(at, key->size(), hiddenKey);
        return text;
    }

    [[nodiscard]] std::string rawMessage(const HttpAnswer& answer) const {
        return redacted(extractErrorMessage(answer.body));
    }
};

using ContextPtr = std::shared_ptr<Context>;

void post(const ContextPtr& context, HttpRequest request, std::function<void(HttpOutcome)> done) {
    if (!makesURL(request.url)) {
        done(ownError(ListError::invalidURLCode, invalidBaseURLText()));
        return;
    }
    if (request.carriesKey && !context->cleartextHost)
        context->cleartextHost = cleartextRemoteHost(request.url);
    context->transport->send(std::move(request), [context, done = std::move(done)](HttpOutcome outcome) {
        if (context->cancelled()) return;
        if (auto* error = std::get_if<ListError>(&outcome))
            error->description = context->redacted(std::move(error->description));
        done(std::move(outcome));
    });
}

void sendProbe(const ContextPtr& context, const std::string& vendor, const std::string& model,
               const std::string& baseURL, std::chrono::milliseconds timeout,
               std::function<void(HttpOutcome)> done) {
    post(context, probeRequest(vendor, model, baseURL, context->key, timeout),
         [=, done = std::move(done)](HttpOutcome outcome) mutable {
             const auto* answer = std::get_if<HttpAnswer>(&outcome);
             if (answer && answer->status == 400 && probeCarriesThinking(vendor)) {
                 // Some accounts refuse the switch itself; the second answer stands, whatever it is.
                 post(context, probeRequest(vendor, model, baseURL, context->key, timeout, false),
                      std::move(done));
                 return;
             }
             done(std::move(outcome));
         });
}

void fetchModelsFromEndpoint(const ContextPtr& context, const Provider& provider, const std::string& baseURL,
                             std::chrono::milliseconds timeout, std::function<void(ModelListOutcome)> done) {
    std::optional<HttpRequest> request = modelListRequest(provider, baseURL, context->key, timeout);
    if (!request) {
        done(ownError(ListError::invalidURLCode, invalidBaseURLText()));
        return;
    }
    post(context, std::move(*request),
         [context, name = provider.name, vendor = provider.vendor,
          done = std::move(done)](HttpOutcome outcome) {
             if (auto* error = std::get_if<ListError>(&outcome)) {
                 done(std::move(*error));
                 return;
             }
             const auto& answer = std::get<HttpAnswer>(outcome);
             if (isSuccess(answer.status)) {
                 done(parseModelIDs(answer.body, vendor));
                 return;
             }
             const std::string raw = context->rawMessage(answer);
             if (answer.status == 404) {
                 done(ownError(404, L("This provider does not list models via API. Type or paste your model "
                                      "ID directly.")));
                 return;
             }
             done(ownError(answer.status, friendlyError(answer.status, raw, name, vendor, "")));
         });
}

// The last step of every test: the warning when a key went unencrypted.
TestResult finished(const Context& context, TestResult result) {
    if (context.cleartextHost) {
        std::string warning =
            L("Your API key went unencrypted over plain http to %@. Use https unless that "
              "server is on a network you trust.",
              *context.cleartextHost);
        result.detail = result.detail ? *result.detail + "\n" + warning : warning;
    }
    return result;
}

// Other endpoints and models, tried in order until one answers.
struct AutoFix : std::enable_shared_from_this<AutoFix> {
    ContextPtr context;
    Provider provider;
    std::string testedModel;
    std::string testedBase;
    int testedStatus = 0;
    std::function<void(std::optional<TestResult>)> done;

    std::vector<std::string> endpoints;
    size_t nextEndpoint = 0;
    std::string endpoint;
    bool atTestedEndpoint = false;
    std::vector<std::string> listed;
    std::vector<std::string> modelsToTry;
    size_t nextModel = 0;

    void tryNextEndpoint() {
        if (nextEndpoint >= endpoints.size()) {
            done(std::nullopt);
            return;
        }
        endpoint = endpoints[nextEndpoint++];
        atTestedEndpoint = endpoint == testedBase;
        fetchModelsFromEndpoint(
            context, provider, endpoint, context->timeouts.fixList,
            [self = shared_from_this()](ModelListOutcome outcome) { self->tryModels(std::move(outcome)); });
    }

    void tryModels(ModelListOutcome outcome) {
        const auto* ids = std::get_if<std::vector<std::string>>(&outcome);
        listed = ids ? prioritizeVisionModels(*ids) : std::vector<std::string>{};
        modelsToTry.clear();
        auto add = [this](const std::string& id) {
            if (std::find(modelsToTry.begin(), modelsToTry.end(), id) == modelsToTry.end())
                modelsToTry.push_back(id);
        };
        if (!atTestedEndpoint) add(testedModel);
        for (size_t i = 0; i < std::min(listedModelsToTry, listed.size()); ++i) add(listed[i]);
        for (const std::string& id : provider.suggestedModels) add(id);
        // The tested model has just failed here.
        if (atTestedEndpoint) std::erase(modelsToTry, testedModel);
        if (atTestedEndpoint && listed.empty() && testedStatus == 401) {
            tryNextEndpoint();
            return;
        }
        if (modelsToTry.size() > probesPerEndpoint) modelsToTry.resize(probesPerEndpoint);
        nextModel = 0;
        probeNextModel();
    }

    void probeNextModel() {
        if (nextModel >= modelsToTry.size()) {
            tryNextEndpoint();
            return;
        }
        std::string model = modelsToTry[nextModel++];
        const auto start = context->clock();
        sendProbe(context, provider.vendor, model, endpoint, context->timeouts.fixProbe,
                  [self = shared_from_this(), model, start](HttpOutcome outcome) {
                      self->probed(model, start, std::move(outcome));
                  });
    }

    void probed(const std::string& model, std::chrono::steady_clock::time_point start, HttpOutcome outcome) {
        const auto* answer = std::get_if<HttpAnswer>(&outcome);
        if (answer == nullptr) {
            tryNextEndpoint();
            return;
        }
        if (isWorking(*answer)) {
            done(fixed(model, elapsedMs(context->clock() - start)));
            return;
        }
        // The key or the account is refused here: other models will not help.
        if (answer->status == 401 || answer->status == 402) {
            tryNextEndpoint();
            return;
        }
        probeNextModel();
    }

    TestResult fixed(const std::string& model, int64_t ms) const {
        TestResult result;
        result.ok = true;
        if (endpoint != testedBase) result.fixedBaseURL = endpoint;
        if (model != testedModel) result.fixedModel = model;
        result.message = result.fixedBaseURL ? L("Auto-fixed · Connected to %@ on %@ (%lld ms)", model,
                                                 hostOrText(endpoint), ms)
                                             : L("Auto-fixed · Switched model to %@ (%lld ms)", model, ms);
        result.fetchedModels = listed;
        return result;
    }
};

TestResult failure(const Context& context, int status, const std::string& raw, const Provider& provider,
                   const std::string& model, const std::string& testedBase) {
    // Some bases carry a key in their query.
    const std::string base = context.redacted(testedBase);
    const std::string host = context.redacted(hostOrText(testedBase));
    TestResult result;
    if (status <= 0) {
        result.message = L("Could not reach %@: %@", base, raw);
        result.detail = host + ": " + raw;
        return result;
    }
    if (isSuccess(status))
        result.message =
            L("%@ answered, but not as a model API (it may be a sign-in page or a proxy). Check the "
              "base URL, or sign in to your network first.",
              host);
    else
        result.message = friendlyError(status, raw, provider.name, provider.vendor, model);
    result.detail = "HTTP " + std::to_string(status) + " (" + host + "): " + raw;
    return result;
}

// Tries every candidate endpoint's model list and keeps the first error.
struct FetchAll : std::enable_shared_from_this<FetchAll> {
    ContextPtr context;
    Provider provider;
    std::string base;
    std::vector<std::string> endpoints;
    size_t nextEndpoint = 0;
    std::optional<ListError> firstError;
    std::function<void(FetchOutcome)> done;

    void next() {
        if (nextEndpoint >= endpoints.size()) {
            done(firstError.value_or(ownError(ListError::notHTTPCode, noModelsText())));
            return;
        }
        const std::string endpoint = endpoints[nextEndpoint++];
        fetchModelsFromEndpoint(context, provider, endpoint, context->timeouts.fetchList,
                                [self = shared_from_this(), endpoint](ModelListOutcome outcome) {
                                    self->listed(endpoint, std::move(outcome));
                                });
    }

    void listed(const std::string& endpoint, ModelListOutcome outcome) {
        if (auto* ids = std::get_if<std::vector<std::string>>(&outcome)) {
            if (!ids->empty()) {
                FetchResult result{prioritizeVisionModels(*ids), std::nullopt};
                if (endpoint != base) result.baseURL = endpoint;
                done(std::move(result));
                return;
            }
            if (!firstError) firstError = ownError(ListError::notHTTPCode, noModelsText());
        } else if (!firstError) {
            firstError = std::get<ListError>(std::move(outcome));
        }
        next();
    }
};

}  // namespace

Checker::Checker(ProviderTransport& transport) : Checker(transport, Options{}) {}

Checker::Checker(ProviderTransport& transport, Options options)
    : m_transport(transport), m_options(std::move(options)) {
    if (!m_options.clock) m_options.clock = [] { return std::chrono::steady_clock::now(); };
    if (!m_options.lookup)
        m_options.lookup = [](std::string_view name) { return BrainLaunch::provider(name); };
}

Checker::~Checker() = default;

void Checker::testConnection(std::string_view providerName, std::string_view model, std::string_view baseURL,
                             const std::optional<std::string>& apiKey, std::function<void(TestResult)> done) {
    const Provider provider = m_options.lookup(providerName);
    if (provider.scripted()) {
        done(TestResult{true, L("Demo mode is ready (no API key needed).")});
        return;
    }
    auto context = std::make_shared<Context>(
        Context{&m_transport, m_options.timeouts, m_options.clock, m_alive, apiKey, std::nullopt});
    const std::string cleanModel = cleanedModel(model, provider);
    const std::string base = cleanedBaseURL(baseURL, provider);
    if (!makesURL(base) || !base.starts_with("http")) {
        done(TestResult{false, invalidBaseURLText(), context->redacted(base)});
        return;
    }
    const bool keyless = provider.vendor == "ollama" || provider.vendor == "openai-compatible";
    if (!keyless && (!apiKey || apiKey->empty())) {
        done(TestResult{false, L("%@ needs a key. Paste it in Settings > Models.", provider.name)});
        return;
    }

    const auto start = context->clock();
    sendProbe(
        context, provider.vendor, cleanModel, base, context->timeouts.testProbe,
        [context, provider, cleanModel, base, start, done = std::move(done)](HttpOutcome outcome) mutable {
            int status = 0;
            std::string raw;
            if (const auto* answer = std::get_if<HttpAnswer>(&outcome)) {
                if (isWorking(*answer)) {
                    const int64_t ms = elapsedMs(context->clock() - start);
                    done(finished(*context,
                                  TestResult{true, L("Connected · %@ is ready (%lld ms)", cleanModel, ms)}));
                    return;
                }
                status = answer->status;
                raw = context->rawMessage(*answer);
            } else {
                raw = std::get<ListError>(outcome).description;
            }
            auto fix = std::make_shared<AutoFix>();
            fix->context = context;
            fix->provider = provider;
            fix->testedModel = cleanModel;
            fix->testedBase = base;
            fix->testedStatus = status;
            fix->endpoints = candidateEndpoints(provider, base, context->key);
            fix->done = [context, provider, cleanModel, base, status, raw,
                         done = std::move(done)](std::optional<TestResult> fixedResult) {
                if (context->cancelled()) return;
                done(finished(*context, fixedResult
                                            ? std::move(*fixedResult)
                                            : failure(*context, status, raw, provider, cleanModel, base)));
            };
            fix->tryNextEndpoint();
        });
}

void Checker::fetchModels(std::string_view providerName, std::string_view baseURL,
                          const std::optional<std::string>& apiKey, std::function<void(FetchOutcome)> done) {
    const Provider provider = m_options.lookup(providerName);
    if (provider.scripted()) {
        done(FetchResult{{"demo"}, std::nullopt});
        return;
    }
    const std::string base = cleanedBaseURL(baseURL, provider);
    if (!base.starts_with("http") || !makesURL(base)) {
        done(ownError(ListError::invalidURLCode, invalidBaseURLText()));
        return;
    }
    auto fetch = std::make_shared<FetchAll>();
    fetch->context = std::make_shared<Context>(
        Context{&m_transport, m_options.timeouts, m_options.clock, m_alive, apiKey, std::nullopt});
    fetch->provider = provider;
    fetch->base = base;
    fetch->endpoints = candidateEndpoints(provider, base, apiKey);
    fetch->done = [context = fetch->context, done = std::move(done)](FetchOutcome outcome) {
        if (!context->cancelled()) done(std::move(outcome));
    };
    fetch->next();
}

}  // namespace taluvar::ProviderDiagnostics
