#include "core/wire/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>

#include "core/system/PrivateFiles.h"
#include "core/text/AppLocalization.h"
#include "support/ChildRun.h"
#include "support/TemporaryFolder.h"

using namespace taluvar;
namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { m_file = m_root / "config" / "Noravel" / "settings.json"; }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeText(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static unsigned mode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    }

    test::TemporaryFolder m_folder{"settings-test-"};
    const fs::path m_root = m_folder.path();
    fs::path m_file;
};

}  // namespace

TEST_F(SettingsStoreTest, MissingFileIsEmptyAndNothingIsCreatedUntilAChange) {
    SettingsStore store(m_file);
    EXPECT_FALSE(store.value("mode").has_value());
    EXPECT_FALSE(store.get<std::string>("mode").has_value());
    store.remove("mode");  // nothing to remove: no write
    EXPECT_FALSE(fs::exists(m_root / "config"));
}

TEST_F(SettingsStoreTest, ValuesKeepTheirTypesAcrossInstances) {
    {
        SettingsStore store(m_file);
        store.set("mode", std::string("dry-run"));
        store.set("speakLive", true);
        store.set("responseTimeout", 2.5);
        store.set("page", int64_t{3});
        store.set("recent", std::vector<std::string>{"a", "b/c"});
    }
    EXPECT_EQ(read(m_file),
              R"({"mode":"dry-run","page":3,"recent":["a","b/c"],"responseTimeout":2.5,"speakLive":true})");
    SettingsStore store(m_file);
    EXPECT_EQ(store.get<std::string>("mode"), "dry-run");
    EXPECT_EQ(store.get<bool>("speakLive"), true);
    EXPECT_EQ(store.get<double>("responseTimeout"), 2.5);
    EXPECT_EQ(store.get<int64_t>("page"), 3);
    EXPECT_EQ(store.get<std::vector<std::string>>("recent"), (std::vector<std::string>{"a", "b/c"}));
    // Asking for another type than the stored one finds nothing, and does not throw.
    EXPECT_FALSE(store.get<bool>("mode").has_value());
    EXPECT_FALSE(store.get<int64_t>("responseTimeout").has_value());
    EXPECT_FALSE(store.get<std::string>("page").has_value());

    store.remove("mode");
    EXPECT_FALSE(SettingsStore(m_file).value("mode").has_value());
    EXPECT_EQ(SettingsStore(m_file).get<bool>("speakLive"), true);
}

TEST_F(SettingsStoreTest, FileIsPrivateAndReplacedWithoutLeftovers) {
    SettingsStore store(m_file);
    store.set("a", 1);
    store.set("b", 2);
    EXPECT_EQ(mode(m_file.parent_path()), 0700u);
    EXPECT_EQ(mode(m_file.parent_path().parent_path()), 0700u);
    EXPECT_EQ(mode(m_file), 0600u);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(m_file.parent_path())) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "settings.json");
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(SettingsStoreTest, AnExistingFolderOpenToOthersIsMadeOwnerOnlyButNotItsParent) {
    fs::create_directories(m_file.parent_path());
    ::chmod(m_file.parent_path().c_str(), 0755);
    ::chmod(m_file.parent_path().parent_path().c_str(), 0755);
    SettingsStore(m_file).set("a", 1);
    EXPECT_EQ(mode(m_file.parent_path()), 0700u);
    EXPECT_EQ(mode(m_file.parent_path().parent_path()), 0755u);
    EXPECT_EQ(mode(m_file), 0600u);
}

// A pipe in place of the file used to hang the start, /dev/zero to fill the
// memory; in a child, so a fault fails the test instead of stopping it.
TEST_F(SettingsStoreTest, APipeADeviceOrAHugeFileIsMovedAsideUnread) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        {"huge",
         [](const fs::path& f) {
             std::ofstream(f) << "{\"a\":\"" << std::string(SettingsStore::maxFileBytes, 'x') << "\"}";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_file.parent_path());
        fs::create_directories(m_file.parent_path());
        c.make(m_file);
        auto run = test::ChildRun::of([this](int out) {
            ::alarm(20);
#if !defined(__SANITIZE_ADDRESS__)
            rlimit memory{size_t{1} << 30, size_t{1} << 30};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            SettingsStore store(m_file);
            std::string answer = store.movedAside() && !store.movedAside()->empty() && !store.value("a") &&
                                         !fs::exists(fs::symlink_status(m_file))
                                     ? "aside"
                                     : "kept";
            (void)::write(out, answer.data(), answer.size());
            ::_exit(0);
        });
        ASSERT_TRUE(run.exited(0)) << "status " << run.status;
        EXPECT_EQ(run.output, "aside");
    }
}

TEST_F(SettingsStoreTest, DamagedOrForeignFilesAreMovedAsideBeforeAnyWrite) {
    for (const char* text : {"{not json", "[1,2]", "\"text\"", " ", "{\"a\":1,"}) {
        SCOPED_TRACE(text);
        fs::remove_all(m_file.parent_path());
        writeText(m_file, text);
        SettingsStore store(m_file);
        EXPECT_FALSE(store.value("a").has_value());
        ASSERT_TRUE(store.movedAside().has_value());
        const fs::path aside = *store.movedAside();
        EXPECT_EQ(aside.parent_path(), m_file.parent_path());
        EXPECT_EQ(aside.filename().string().rfind("settings.json.bad-", 0), 0u) << aside;
        EXPECT_EQ(read(aside), text);
        EXPECT_FALSE(fs::exists(m_file));

        store.set("a", 1);
        EXPECT_EQ(read(m_file), R"({"a":1})");
        EXPECT_EQ(read(aside), text);
    }

    // An empty file holds nothing to keep; a good one is simply read.
    fs::remove_all(m_file.parent_path());
    writeText(m_file, "");
    EXPECT_FALSE(SettingsStore(m_file).movedAside().has_value());
    EXPECT_TRUE(fs::exists(m_file));
    writeText(m_file, R"({"a":2})");
    SettingsStore good(m_file);
    EXPECT_FALSE(good.movedAside().has_value());
    EXPECT_EQ(good.get<int64_t>("a"), 2);
}

TEST_F(SettingsStoreTest, ASecondDamagedFileInTheSameSecondGetsANameOfItsOwn) {
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    writeText(m_file, "first");
    auto one = PrivateFiles::moveAside(m_file, when);
    writeText(m_file, "second");
    auto two = PrivateFiles::moveAside(m_file, when);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->filename(), "settings.json.bad-20231114-221320");
    EXPECT_EQ(two->filename(), "settings.json.bad-20231114-221320.1");
    EXPECT_EQ(read(*one), "first");
    EXPECT_EQ(read(*two), "second");
    EXPECT_FALSE(PrivateFiles::moveAside(m_root / "missing.json", when).has_value());
}

TEST_F(SettingsStoreTest, FailedWriteKeepsOldStateAndFile) {
    SettingsStore store(m_file);
    store.set("a", 1);
    // A non-finite number cannot be written as JSON.
    EXPECT_THROW(store.set("b", std::numeric_limits<double>::infinity()), SettingsError);
    EXPECT_THROW(store.setValue("b", JSONValue(std::nan(""))), SettingsError);
    EXPECT_FALSE(store.value("b").has_value());
    EXPECT_EQ(read(m_file), R"({"a":1})");

    // A folder in the way of the file's path.
    writeText(m_root / "blocked", "x");
    SettingsStore blocked(m_root / "blocked" / "settings.json");
    EXPECT_THROW(blocked.set("a", 1), SettingsError);
    EXPECT_FALSE(blocked.value("a").has_value());
}

TEST_F(SettingsStoreTest, InterfaceLanguageChoice) {
    SettingsStore store(m_file);
    EXPECT_EQ(AppLocalization::savedCode(store), "");

    AppLocalization::apply(store, "de");
    EXPECT_EQ(store.get<std::string>("uiLanguage"), "de");
    EXPECT_EQ(AppLocalization::savedCode(SettingsStore(m_file)), "de");
    EXPECT_FALSE(store.value("AppleLanguages").has_value());

    for (const char* removing : {"", "xx", "DE", "pt_BR"}) {
        SCOPED_TRACE(removing);
        AppLocalization::apply(store, "pt-BR");
        ASSERT_EQ(AppLocalization::savedCode(store), "pt-BR");
        AppLocalization::apply(store, removing);
        EXPECT_FALSE(store.value("uiLanguage").has_value());
        EXPECT_FALSE(SettingsStore(m_file).value("uiLanguage").has_value());
    }

    // An unknown stored code reads as empty and is left as it was.
    for (JSONValue stored : {JSONValue("klingon"), JSONValue(7), JSONValue(nullptr)}) {
        store.setValue("uiLanguage", stored);
        EXPECT_EQ(AppLocalization::savedCode(store), "");
        EXPECT_EQ(store.value("uiLanguage"), stored);
    }
}
