#include "app/state/HistoryStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ChildRun.h"
#include "support/TemporaryFolder.h"

namespace taluvar {
namespace {

using test::TemporaryFolder;
namespace fs = std::filesystem;

TaskRecord sampleTask() {
    Step step;
    step.id = "c1";
    step.line = "click 10 20";
    step.text = "Clicked";
    step.status = Step::Status::done;
    step.ok = true;
    step.via = "dry-run";
    step.see = 120;
    step.think = 800.5;
    step.waitedMs = 900;
    return TaskRecord{"t1", "Open Files", "done", 60, 75.5, "dry-run", {"looked"}, {step}};
}

struct HistoryFixture : ::testing::Test {
    TemporaryFolder folder;
    fs::path file = folder / "data/Noravel/history.json";
    std::vector<std::string> logged;
    HistoryStore store{file, [this](const std::string& line) { logged.push_back(line); }};
};

TEST_F(HistoryFixture, GoldenFileTextWithStepsTimingsAndDatesSince2001) {
    ASSERT_TRUE(store.save({sampleTask()}));
    // Started at 2001-01-01 00:01:00 UTC: 60 seconds after the reference date.
    EXPECT_EQ(
        TemporaryFolder::read(file),
        R"([{"ended":75.5,"id":"t1","mode":"dry-run","notes":["looked"],"started":60,"state":"done",)"
        R"("steps":[{"id":"c1","line":"click 10 20","ok":true,"see":120,"status":"done","text":"Clicked",)"
        R"("think":800.5,"via":"dry-run","waitedMs":900}],"title":"Open Files"}])");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(logged.empty());
}

TEST_F(HistoryFixture, RoundTripKeepsEveryFieldAndAbsentEndsStayAbsent) {
    TaskRecord open = sampleTask();
    open.id = "t2";
    open.state = "active";
    open.ended.reset();
    open.started = -3600.25;  // before 2001
    open.steps[0].see.reset();
    open.steps[0].status = Step::Status::failed;
    ASSERT_TRUE(store.save({open, sampleTask()}));
    EXPECT_EQ(TemporaryFolder::read(file).find("\"ended\":null"), std::string::npos);
    HistoryStore::Loaded loaded = store.load();
    EXPECT_EQ(loaded.tasks, (std::vector<TaskRecord>{open, sampleTask()}));
    EXPECT_FALSE(loaded.movedAside.has_value());
    EXPECT_TRUE(loaded.lastWritten.has_value());
}

TEST_F(HistoryFixture, OnlyTheNewest200AreWritten) {
    std::vector<TaskRecord> tasks;
    for (int i = 0; i < 250; ++i) {
        TaskRecord t = sampleTask();
        t.id = "t" + std::to_string(i);
        tasks.push_back(t);
    }
    ASSERT_TRUE(store.save(tasks));
    auto loaded = store.load().tasks;
    ASSERT_EQ(loaded.size(), 200u);
    EXPECT_EQ(loaded.front().id, "t0");
    EXPECT_EQ(loaded.back().id, "t199");
}

TEST_F(HistoryFixture, AFileThatDoesNotDecodeIsMovedAsideAndLogged) {
    const std::string good = HistoryStore::encode({sampleTask()});
    const std::string badStatus = good.substr(0, good.find("\"status\":\"done\"")) +
                                  "\"status\":\"skipped\"" +
                                  good.substr(good.find("\"status\":\"done\"") + 15);
    std::string missingNotes = good;
    missingNotes.erase(missingNotes.find("\"notes\":[\"looked\"],"), 19);
    std::string wrongType = good;
    wrongType.replace(wrongType.find("\"started\":60"), 12, "\"started\":\"60\"");
    for (const std::string& text :
         {std::string("not json"), std::string("{}"), badStatus, missingNotes, wrongType, good + "x"}) {
        SCOPED_TRACE(text);
        fs::remove_all(file.parent_path());
        logged.clear();
        TemporaryFolder::write(file, text);
        HistoryStore::Loaded loaded = store.load();
        EXPECT_TRUE(loaded.tasks.empty());
        ASSERT_TRUE(loaded.movedAside && !loaded.movedAside->empty());
        EXPECT_EQ(loaded.movedAside->filename().string().rfind("history.json.bad-", 0), 0u);
        EXPECT_EQ(TemporaryFolder::read(*loaded.movedAside), text);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(loaded.movedAside->string()), std::string::npos) << logged[0];

        // The next save starts a new file and leaves the old one alone.
        ASSERT_TRUE(store.save({}));
        EXPECT_EQ(TemporaryFolder::read(file), "[]");
        EXPECT_EQ(TemporaryFolder::read(*loaded.movedAside), text);
    }
}

// A pipe in place of the file used to hang the start, /dev/zero to fill the
// memory; in a child, so a fault fails the test instead of stopping it.
TEST_F(HistoryFixture, APipeOrADeviceIsMovedAsideUnreadAndLogged) {
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "zero");
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        if (pipe) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        } else {
            fs::create_symlink("/dev/zero", file);
        }
        auto run = test::ChildRun::of([this](int out) {
            ::alarm(20);
#if !defined(__SANITIZE_ADDRESS__)
            rlimit memory{size_t{1} << 30, size_t{1} << 30};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            HistoryStore::Loaded loaded = store.load();
            std::string answer = loaded.tasks.empty() && loaded.movedAside && !loaded.movedAside->empty() &&
                                         logged.size() == 1 &&
                                         logged[0].find(loaded.movedAside->string()) != std::string::npos
                                     ? "aside"
                                     : "kept";
            (void)::write(out, answer.data(), answer.size());
            ::_exit(0);
        });
        ASSERT_TRUE(run.exited(0)) << "status " << run.status;
        EXPECT_EQ(run.output, "aside");
    }
}

TEST_F(HistoryFixture, MissingOrEmptyFilesAreAnEmptyHistoryAndStayPut) {
    EXPECT_TRUE(store.load().tasks.empty());
    EXPECT_FALSE(fs::exists(file));
    TemporaryFolder::write(file, "");
    auto loaded = store.load();
    EXPECT_TRUE(loaded.tasks.empty());
    EXPECT_FALSE(loaded.movedAside.has_value());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(logged.empty());
}

TEST_F(HistoryFixture, AFailedWriteIsLoggedNotSilent) {
    TemporaryFolder::write(folder / "blocked", "a file where the folder should be");
    HistoryStore blocked(folder / "blocked/history.json",
                         [this](const std::string& l) { logged.push_back(l); });
    EXPECT_FALSE(blocked.save({sampleTask()}));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("cannot save the task history"), std::string::npos) << logged[0];

    TaskRecord infinite = sampleTask();
    infinite.steps[0].see = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(store.save({infinite}));
    EXPECT_EQ(logged.size(), 2u);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(HistoryFixture, TheFirstRecordsOfALongerFileAreReadOnTheirOwn) {
    std::vector<TaskRecord> tasks;
    for (int i = 0; i < 5; ++i) {
        TaskRecord task = sampleTask();
        task.id = "t" + std::to_string(i);
        // Brackets, braces, commas and escaped quotes inside strings are no boundaries.
        task.title = "Rename \"a, b\" [" + std::to_string(i) + "] {x}, \\";
        tasks.push_back(task);
    }
    const std::string whole = HistoryStore::encode(tasks);
    const std::vector<TaskRecord> firstThree(tasks.begin(), tasks.begin() + 3);
    struct Case {
        std::string text;
        std::optional<std::vector<TaskRecord>> first;
    };
    const std::vector<Case> cases = {
        {whole, firstThree},
        {" \n" + whole, firstThree},
        // The rest is read as a whole later, and judged then.
        {whole.substr(0, whole.size() - 40), firstThree},
        {HistoryStore::encode(firstThree), std::nullopt},
        {HistoryStore::encode({tasks[0]}), std::nullopt},
        {"[]", std::nullopt},
        {"", std::nullopt},
        {"{\"a\": [1, 2, 3, 4]}", std::nullopt},
        {"[1, 2, 3, 4]", std::nullopt},
        {"[{\"id\": 1}, {}, {}, {}]", std::nullopt},
    };
    for (const Case& c : cases) {
        TemporaryFolder::write(file, c.text);
        std::optional<HistoryStore::Loaded> first = store.loadFirst(3);
        ASSERT_EQ(first.has_value(), c.first.has_value()) << c.text;
        if (first) {
            EXPECT_EQ(first->tasks, *c.first) << c.text;
            EXPECT_TRUE(first->lastWritten);
        }
        // Nothing is moved aside, whatever the file holds.
        EXPECT_EQ(TemporaryFolder::read(file), c.text);
    }
    EXPECT_TRUE(logged.empty());
    fs::remove(file);
    EXPECT_FALSE(store.loadFirst(3));
}

TEST(Step, TotalAddsThePresentTimingsButNotTheWait) {
    Step none;
    EXPECT_EQ(none.totalMs(), 0);
    Step some;
    some.waitedMs = 900;
    some.see = 120;
    some.think = 800;
    EXPECT_EQ(some.totalMs(), 920);
    Step all;
    all.see = 1, all.send = 2, all.think = 4, all.act = 8, all.app = 16, all.check = 32;
    EXPECT_EQ(all.totalMs(), 63);
}

TEST(Step, WordsOfACommandLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"click 10 20", "Clicked"},
        {"click 10 20 right", "Clicked"},
        {"click 10 20 x2", "Clicked"},
        {"double 10 20", "Double-clicked"},
        {"move 1 2", "Moved"},
        {"drag 1 2 3 4", "Dragged"},
        {"scroll 1 2 0 -3", "Scrolled"},
        {"type hello", "Typed “hello”"},
        {"press cmd + shift + t", "Pressed cmd+shift+t"},
        {"wait 500", "Waited 500 ms"},
        {"inspect 1 2 3 4", "Looked closer"},
        {"say 'it\\'s fine'", "Said “it's fine”"},
        {"done All set", "All set"},
        {"done", "Done"},
        {"open 'Google Chrome'", "Opened “Google Chrome”"},
        {"quit Safari", "Quit “Safari”"},
        {"wait 20000", "wait 20000"},  // refused by the parser
        {"hold shift", "hold shift"},
        {"note remember this", "note remember this"},
        {"I will now open the menu.", "I will now open the menu."},
        {"", ""},
    };
    for (const auto& [line, words] : cases) EXPECT_EQ(Step::words(line), words) << line;
}

}  // namespace
}  // namespace taluvar
