#include "core/system/PrivateFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "support/ChildRun.h"
#include "support/TemporaryFolder.h"

using namespace taluvar;
namespace fs = std::filesystem;

namespace {

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

}  // namespace

TEST(PrivateFiles, NewFoldersAreOwnerOnlyAndExistingOnesAreLeftAlone) {
    test::TemporaryFolder root;
    fs::create_directory(root / "shared");
    fs::permissions(root / "shared", fs::perms(0755));
    EXPECT_FALSE(PrivateFiles::makeFolders(root / "shared/a/b/"));
    EXPECT_EQ(modeOf(root / "shared"), 0755u);
    EXPECT_EQ(modeOf(root / "shared/a"), 0700u);
    EXPECT_EQ(modeOf(root / "shared/a/b"), 0700u);
    EXPECT_FALSE(PrivateFiles::makeFolders(root / "shared/a/b"));

    std::ofstream(root / "file") << "x";
    auto failed = PrivateFiles::makeFolders(root / "file/below");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->folder, root / "file/below");
    EXPECT_EQ(failed->error, ENOTDIR);
    EXPECT_EQ(PrivateFiles::makeFolders(root / "file").value_or(PrivateFiles::FolderFailure{}).error,
              ENOTDIR);
}

TEST(PrivateFiles, APrivateFolderIsMadeOwnerOnlyAndNeverALink) {
    test::TemporaryFolder root;
    fs::create_directory(root / "open");
    fs::permissions(root / "open", fs::perms(0755));
    EXPECT_TRUE(PrivateFiles::makePrivateFolder(root / "open"));
    EXPECT_EQ(modeOf(root / "open"), 0700u);
    EXPECT_TRUE(PrivateFiles::makePrivateFolder(root / "new/Noravel"));
    EXPECT_EQ(modeOf(root / "new/Noravel"), 0700u);

    fs::create_directory(root / "elsewhere");
    fs::permissions(root / "elsewhere", fs::perms(0755));
    fs::create_directory_symlink(root / "elsewhere", root / "link");
    EXPECT_FALSE(PrivateFiles::makePrivateFolder(root / "link"));
    EXPECT_EQ(modeOf(root / "elsewhere"), 0755u);
}

TEST(PrivateFiles, APrivateFileIsEmptiedOwnerOnlyAndNotFollowedThroughALink) {
    test::TemporaryFolder root;
    std::ofstream(root / "log") << "old text";
    fs::permissions(root / "log", fs::perms(0644));
    int fd = PrivateFiles::createPrivateFile(root / "log");
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    EXPECT_EQ(modeOf(root / "log"), 0600u);
    EXPECT_EQ(fs::file_size(root / "log"), 0u);

    fd = PrivateFiles::createPrivateFile(root / "fresh");
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(modeOf(root / "fresh"), 0600u);

    std::ofstream(root / "target") << "keep";
    fs::create_symlink(root / "target", root / "trap");
    errno = 0;
    EXPECT_EQ(PrivateFiles::createPrivateFile(root / "trap"), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(fs::file_size(root / "target"), 4u);
}

// A pipe hangs the reader and /dev/zero never ends: both are read in a child
// that an alarm and a memory limit stop, so a fault fails the test instead of it.
TEST(PrivateFiles, ReadTakesOnlyRegularFilesWithinTheBoundAndNeverWaits) {
    test::TemporaryFolder root;
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "zero");
    std::ofstream(root / "full") << std::string(64, 'x');
    std::ofstream(root / "over") << std::string(65, 'x');
    fs::create_symlink(root / "full", root / "link");
    struct Case {
        const char* name;
        bool read;
    };
    const Case cases[] = {{"pipe", false},    {"zero", false}, {"over", false},
                          {"missing", false}, {"full", true},  {"link", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root / c.name;
        auto run = test::ChildRun::of([&file](int out) {
            ::alarm(20);
#if !defined(__SANITIZE_ADDRESS__)
            rlimit memory{size_t{1} << 30, size_t{1} << 30};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            std::optional<std::string> text = PrivateFiles::read(file, 64);
            std::string answer = text ? std::to_string(text->size()) : "none";
            (void)::write(out, answer.data(), answer.size());
            ::_exit(0);
        });
        ASSERT_TRUE(run.exited(0)) << "status " << run.status;
        EXPECT_EQ(run.output, c.read ? "64" : "none");
    }
}

TEST(PrivateFiles, ExistingFilesAndFoldersOpenToOthersAreMadeOwnerOnly) {
    test::TemporaryFolder root;
    fs::create_directories(root / "shared/Noravel");
    fs::permissions(root / "shared", fs::perms(0755));
    fs::permissions(root / "shared/Noravel", fs::perms(0777));
    EXPECT_FALSE(PrivateFiles::makeFolders(root / "shared/Noravel"));
    EXPECT_EQ(modeOf(root / "shared/Noravel"), 0700u);
    EXPECT_EQ(modeOf(root / "shared"), 0755u);

    std::ofstream(root / "read.json") << "{}";
    fs::permissions(root / "read.json", fs::perms(0644));
    EXPECT_EQ(PrivateFiles::read(root / "read.json"), "{}");
    EXPECT_EQ(modeOf(root / "read.json"), 0600u);

    std::ofstream(root / "bad.json") << "{";
    fs::permissions(root / "bad.json", fs::perms(0664));
    std::optional<fs::path> aside = PrivateFiles::moveAside(root / "bad.json");
    ASSERT_TRUE(aside);
    EXPECT_EQ(modeOf(*aside), 0600u);

    // What a link points at is not the application's to change.
    fs::permissions(root / "shared", fs::perms(0755));
    fs::create_symlink(root / "shared", root / "bad-link");
    aside = PrivateFiles::moveAside(root / "bad-link");
    ASSERT_TRUE(aside);
    EXPECT_TRUE(fs::is_symlink(*aside));
    EXPECT_EQ(modeOf(root / "shared"), 0755u);
}
