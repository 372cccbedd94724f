#include "backends/linux/SecretServiceKeychain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace taluvar {
namespace {

// Runs against the session's gnome-keyring (scripts/with-session unlocks a login keyring).
class SecretServiceKeychainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_FAIL() << "no session bus: run under scripts/with-session";
        m_store = linux_backend::makeSecretServiceKeychain("com.quorvel.noravel.test");
        m_other = linux_backend::makeSecretServiceKeychain("com.quorvel.noravel.other");
        for (auto* store : {m_store.get(), m_other.get()}) (void)store->remove(m_account);
    }
    void TearDown() override {
        for (auto* store : {m_store.get(), m_other.get()}) (void)store->remove(m_account);
    }

    const std::string m_account = "NORAVEL_TEST_API_KEY";
    std::shared_ptr<KeychainStore> m_store;
    std::shared_ptr<KeychainStore> m_other;
};

// Symptom guarded against: a saved key that is not found again, or a second
// save leaving two items so that a read gives the old key.
TEST_F(SecretServiceKeychainTest, SaveReadReplaceAndDelete) {
    EXPECT_FALSE(m_store->read(m_account).has_value());
    EXPECT_FALSE(m_store->has(m_account));
    EXPECT_FALSE(m_store->remove(m_account));

    ASSERT_TRUE(m_store->save("sk-first", m_account));
    EXPECT_TRUE(m_store->has(m_account));
    EXPECT_EQ(m_store->read(m_account), "sk-first");

    // Stored as given: no trimming, any UTF-8.
    ASSERT_TRUE(m_store->save(" sk-second “ü” ", m_account));
    EXPECT_EQ(m_store->read(m_account), " sk-second “ü” ");

    EXPECT_TRUE(m_store->remove(m_account));
    EXPECT_FALSE(m_store->has(m_account));
    EXPECT_FALSE(m_store->read(m_account).has_value());
    EXPECT_FALSE(m_store->remove(m_account));
}

TEST_F(SecretServiceKeychainTest, AnotherApplicationsItemsAreNeitherReadNorChanged) {
    ASSERT_TRUE(m_other->save("theirs", m_account));
    EXPECT_FALSE(m_store->has(m_account));
    EXPECT_FALSE(m_store->read(m_account).has_value());
    EXPECT_FALSE(m_store->remove(m_account));

    ASSERT_TRUE(m_store->save("ours", m_account));
    EXPECT_EQ(m_other->read(m_account), "theirs");
    EXPECT_TRUE(m_store->remove(m_account));
    EXPECT_EQ(m_other->read(m_account), "theirs");
}

}  // namespace
}  // namespace taluvar
