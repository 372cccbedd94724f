// The keyring as the windows ask it, without a keyring round trip per repaint.
#include "app/state/CachedKeychain.h"

#include <gtest/gtest.h>

#include <map>

namespace taluvar {
namespace {

// A keyring that counts how often it is asked and can refuse saves.
class CountingKeychain final : public KeychainStore {
  public:
    std::optional<std::string> read(const std::string& account) override {
        ++asked;
        auto it = items.find(account);
        return it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool has(const std::string& account) override {
        ++asked;
        return items.count(account) != 0;
    }
    bool save(const std::string& key, const std::string& account) override {
        if (refuseSaves) return false;
        items[account] = key;
        return true;
    }
    bool remove(const std::string& account) override { return items.erase(account) != 0; }

    std::map<std::string, std::string> items;
    int asked = 0;
    bool refuseSaves = false;
};

TEST(CachedKeychain, AsksTheKeyringOncePerAccountAndFollowsWhatItChanges) {
    auto store = std::make_shared<CountingKeychain>();
    store->items["A_KEY"] = "a";
    CachedKeychain keychain(store);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(keychain.has("A_KEY"));
        EXPECT_FALSE(keychain.has("B_KEY"));
    }
    EXPECT_EQ(store->asked, 2);

    EXPECT_TRUE(keychain.save("b", "B_KEY"));
    EXPECT_TRUE(keychain.has("B_KEY"));
    EXPECT_TRUE(keychain.remove("A_KEY"));
    EXPECT_FALSE(keychain.has("A_KEY"));
    EXPECT_EQ(store->asked, 2);

    // A key removed by another program shows at the next read.
    store->items.erase("B_KEY");
    EXPECT_FALSE(keychain.read("B_KEY"));
    EXPECT_FALSE(keychain.has("B_KEY"));

    // After a refused save the keyring is asked again.
    store->refuseSaves = true;
    EXPECT_FALSE(keychain.save("c", "C_KEY"));
    const int before = store->asked;
    EXPECT_FALSE(keychain.has("C_KEY"));
    EXPECT_EQ(store->asked, before + 1);
}

}  // namespace
}  // namespace taluvar
