#include "client/runtime/DeferredFileWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/sim/ManualScheduler.h"
#include "client/input/SignalReleaser.h"
#include "client/runtime/SerialQueue.h"
#include "client/runtime/SteadyScheduler.h"
#include "core/system/PrivateFiles.h"
#include "core/wire/JSONValue.h"
#include "support/ChildRun.h"
#include "support/TemporaryFolder.h"

namespace taluvar {
namespace {

using namespace std::chrono_literals;

struct DeferredFileWriterTest : ::testing::Test {
    std::shared_ptr<sim::ManualScheduler> scheduler = std::make_shared<sim::ManualScheduler>();
    std::vector<std::function<void()>> background;
    std::vector<std::string> written;
    DeferredFileWriter writer{[this](const std::string& text) { written.push_back(text); }, scheduler,
                              [this](std::function<void()> work) { background.push_back(std::move(work)); }};

    void runBackground() {
        auto work = std::move(background);
        background.clear();
        for (auto& w : work) w();
    }
};

TEST_F(DeferredFileWriterTest, ABurstOfChangesIsOneWriteOfTheNewestTextOffTheCallersThread) {
    for (int i = 0; i < 100; ++i) writer.write("text " + std::to_string(i));
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(writer.waiting());
    scheduler->advance(DeferredFileWriter::defaultDelay - 1ms);
    EXPECT_TRUE(background.empty());
    scheduler->advance(1ms);
    // The timer only hands the write to the background; a change made before
    // that runs still lands in the same write.
    EXPECT_TRUE(written.empty());
    writer.write("text 100");
    runBackground();
    EXPECT_EQ(written, std::vector<std::string>{"text 100"});
    EXPECT_FALSE(writer.waiting());

    // The next change starts the next delay.
    writer.write("later");
    scheduler->advance(DeferredFileWriter::defaultDelay);
    runBackground();
    EXPECT_EQ(written, (std::vector<std::string>{"text 100", "later"}));
    EXPECT_EQ(scheduler->pendingTimers(), 0u);
}

TEST_F(DeferredFileWriterTest, FlushWritesWhatIsWaitingAtOnceAndNothingTwice) {
    writer.flush();
    EXPECT_TRUE(written.empty());
    writer.write("a");
    writer.write("b");
    writer.flush();
    EXPECT_EQ(written, std::vector<std::string>{"b"});
    scheduler->advance(DeferredFileWriter::defaultDelay);
    runBackground();
    EXPECT_EQ(written, std::vector<std::string>{"b"});

    std::vector<std::string> atEnd;
    {
        DeferredFileWriter last(
            [&](const std::string& text) { atEnd.push_back(text); }, scheduler,
            [](std::function<void()>) { FAIL() << "nothing may wait for the background"; });
        last.write("kept at the end");
    }
    EXPECT_EQ(atEnd, std::vector<std::string>{"kept at the end"});
    // The writer's timer outlives it harmlessly.
    scheduler->advance(DeferredFileWriter::defaultDelay);
}

class NoInput final : public InputInjector {
  public:
    bool canInject() const override { return false; }
    PlatformStatus inject(const InjectedEvent&, const PostTarget&) override { return {}; }
};

// The process is ended by SIGTERM while large texts are being written in the
// background: what is on disk is the newest text, whole, and nothing is left beside it.
TEST(DeferredFileWriter, ASigtermDuringABurstLeavesTheNewestWholeFile) {
    test::TemporaryFolder folder;
    const std::filesystem::path file = folder / "Noravel/history.json";
    auto textOf = [](int n) {
        return JSONValue(JSONValue::Object{{"n", JSONValue(int64_t{n})},
                                           {"pad", JSONValue(std::string(size_t{1} << 18, 'x'))}})
            .write();
    };
    auto run = test::ChildRun::of([&](int) {
        ::alarm(30);
        SignalReleaser releaser({}, std::make_shared<NoInput>(), nullptr);
        if (!releaser.install()) ::_exit(2);
        auto scheduler = std::make_shared<SteadyScheduler>();
        auto queue = std::make_shared<SerialQueue>("taluvar.files");
        DeferredFileWriter writer(
            [&file](const std::string& text) { PrivateFiles::writeAtomically(file, text); }, scheduler,
            [queue](std::function<void()> work) { queue->async(std::move(work)); }, 1ms);
        releaser.setBeforeEnd([&writer] { writer.flush(); });
        for (int n = 0; n < 100; ++n) writer.write(textOf(n));
        ::kill(::getpid(), SIGTERM);
        ::pause();
        ::_exit(3);
    });
    ASSERT_TRUE(run.signalled(SIGTERM)) << "status " << run.status;
    const std::string onDisk = test::TemporaryFolder::read(file);
    std::optional<int64_t> n;
    try {
        n = JSONValue::parse(onDisk)["n"]->asInt();
    } catch (const JSONError& e) {
        ADD_FAILURE() << "the file is not whole: " << e.what();
    }
    EXPECT_EQ(n, 99);
    EXPECT_TRUE(onDisk == textOf(99)) << onDisk.size() << " bytes";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "history.json");
    }
    EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace taluvar
