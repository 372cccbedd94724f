#include "backends/linux/SecretServiceKeychain.h"

#include <libsecret/secret.h>

#include "core/system/Log.h"

namespace taluvar::linux_backend {

namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {"com.quorvel.noravel.ApiKey",
                                   SECRET_SCHEMA_NONE,
                                   {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
    return &s;
}

// The service's own words for a failure; they never carry the secret.
void logFailure(const char* what, const std::string& account, GError* error) {
    if (!error) return;
    Log::write(LogCategory::keychain, LogLevel::warning,
               std::string("keyring: cannot ") + what + " " + account + ": " + error->message);
    g_error_free(error);
}

class SecretServiceKeychain final : public KeychainStore {
  public:
    explicit SecretServiceKeychain(std::string application) : m_application(std::move(application)) {}

    std::optional<std::string> read(const std::string& account) override {
        GError* error = nullptr;
        gchar* secret =
            secret_password_lookup_sync(schema(), nullptr, &error, "application", m_application.c_str(),
                                        "account", account.c_str(), nullptr);
        logFailure("read", account, error);
        if (!secret) return std::nullopt;
        std::optional<std::string> out;
        if (g_utf8_validate(secret, -1, nullptr)) out = std::string(secret);
        secret_password_free(secret);
        return out;
    }

    bool has(const std::string& account) override {
        GError* error = nullptr;
        // A search without loading secrets reads attributes only, as for a locked keyring.
        GList* found =
            secret_password_search_sync(schema(), SECRET_SEARCH_NONE, nullptr, &error, "application",
                                        m_application.c_str(), "account", account.c_str(), nullptr);
        logFailure("look up", account, error);
        const bool any = found != nullptr;
        g_list_free_full(found, g_object_unref);
        return any;
    }

    bool save(const std::string& key, const std::string& account) override {
        GError* error = nullptr;
        const std::string label = "Noravel: " + account;
        // Storing under the same attributes replaces the item, so there is never a duplicate.
        gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 key.c_str(), nullptr, &error, "application",
                                                 m_application.c_str(), "account", account.c_str(), nullptr);
        logFailure("store", account, error);
        return ok;
    }

    bool remove(const std::string& account) override {
        GError* error = nullptr;
        gboolean ok = secret_password_clear_sync(schema(), nullptr, &error, "application",
                                                 m_application.c_str(), "account", account.c_str(), nullptr);
        logFailure("delete", account, error);
        return ok;
    }

  private:
    std::string m_application;
};

}  // namespace

std::shared_ptr<KeychainStore> makeSecretServiceKeychain(std::string application) {
    return std::make_shared<SecretServiceKeychain>(std::move(application));
}

}  // namespace taluvar::linux_backend
