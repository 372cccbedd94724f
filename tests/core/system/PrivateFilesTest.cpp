#include "core/system/PrivateFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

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
