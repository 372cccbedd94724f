#include "core/brain/BrainLaunch.h"

#include <gtest/gtest.h>

#include <set>

using namespace taluvar;
using namespace taluvar::BrainLaunch;
using namespace std::string_view_literals;

TEST(BrainLaunchCatalogue, TwelveRowsInOrderWithTheirKeysAndDefaults) {
    struct Row {
        const char* name;
        const char* vendor;
        std::optional<std::string> keyAccount;
        const char* defaultModel;
    };
    const std::vector<Row> expected = {
        {"OpenRouter", "openrouter", "OPENROUTER_API_KEY", "google/gemini-3.1-flash-lite"},
        {"OpenAI", "openai", "OPENAI_API_KEY", "gpt-6-luna"},
        {"Anthropic", "anthropic", "ANTHROPIC_API_KEY", "claude-haiku-5-5"},
        {"Gemini", "gemini", "GEMINI_API_KEY", "gemini-3.1-flash-lite"},
        {"Qwen", "qwen", "DASHSCOPE_API_KEY", "qwen-vl-max"},
        {"Kimi", "kimi", "MOONSHOT_API_KEY", "kimi-k2.6"},
        {"GLM", "glm", "ZHIPUAI_API_KEY", "glm-4.6v"},
        {"Doubao", "doubao", "ARK_API_KEY", "doubao-seed-2-0-lite-260215"},
        {"DeepSeek", "deepseek", "DEEPSEEK_API_KEY", "deepseek-flash"},
        {"Custom", "openai-compatible", "OPENAI_COMPATIBLE_API_KEY", "gpt-4o"},
        {"Local", "ollama", std::nullopt, "qwen2.5vl:7b"},
        {"Demo", "fake", std::nullopt, "demo"},
    };
    ASSERT_EQ(providers().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const Provider& row = providers()[i];
        EXPECT_EQ(row.name, expected[i].name);
        EXPECT_EQ(row.vendor, expected[i].vendor);
        EXPECT_EQ(row.keyAccount, expected[i].keyAccount);
        EXPECT_EQ(row.defaultModel, expected[i].defaultModel);
        EXPECT_EQ(row.scripted(), row.name == "Demo");
    }
    EXPECT_EQ(keyAccounts(), (std::vector<std::string>{
                                 "OPENROUTER_API_KEY", "OPENAI_API_KEY", "ANTHROPIC_API_KEY",
                                 "GEMINI_API_KEY", "DASHSCOPE_API_KEY", "MOONSHOT_API_KEY", "ZHIPUAI_API_KEY",
                                 "ARK_API_KEY", "DEEPSEEK_API_KEY", "OPENAI_COMPATIBLE_API_KEY"}));
}

TEST(BrainLaunchCatalogue, BaseAddressesAndPresetsKeepTheirFixedParts) {
    struct Row {
        const char* name;
        const char* prefix;
        const char* suffix;
        size_t presets;
    };
    const std::vector<Row> expected = {
        {"OpenRouter", "https://", "/api/v1", 0},
        {"OpenAI", "https://", "/v1", 0},
        {"Anthropic", "https://", "/v1", 0},
        {"Gemini", "https://", "/v1beta", 0},
        {"Qwen", "https://", "/compatible-mode/v1", 5},
        {"Kimi", "https://", "/v1", 2},
        {"GLM", "https://", "/api/paas/v4", 4},
        {"Doubao", "https://", "/api/v3", 3},
        {"DeepSeek", "https://", "/v1", 0},
        {"Custom", "http://localhost:8000", "/v1", 0},
        {"Local", "http://localhost:11434", "/v1", 0},
        {"Demo", "", "", 0},
    };
    for (const Row& want : expected) {
        SCOPED_TRACE(want.name);
        const Provider& row = provider(want.name);
        EXPECT_EQ(row.defaultBaseURL.rfind(want.prefix, 0), 0u);
        EXPECT_TRUE(row.defaultBaseURL.ends_with(want.suffix));
        ASSERT_EQ(row.endpointPresets.size(), want.presets);
        if (want.presets > 0) {
            EXPECT_EQ(row.endpointPresets.front().url, row.defaultBaseURL);
        }
        std::set<std::string> labels;
        for (const EndpointPreset& preset : row.endpointPresets) {
            EXPECT_EQ(preset.url.rfind("https://", 0), 0u) << preset.url;
            labels.insert(preset.label);
            bool coding = preset.label.find("Coding Plan") != std::string::npos;
            EXPECT_EQ(preset.url.find("coding") != std::string::npos, coding) << preset.url;
        }
        EXPECT_EQ(labels.size(), row.endpointPresets.size());
    }
    EXPECT_EQ(provider("Qwen").endpointPresets[3],
              (EndpointPreset{"Coding Plan (China)", provider("Qwen").endpointPresets[3].url}));
    EXPECT_TRUE(provider("GLM").endpointPresets[2].url.ends_with("/api/coding/paas/v4"));
    EXPECT_TRUE(provider("Doubao").endpointPresets[2].url.ends_with("/api/coding/v3"));
    EXPECT_EQ(provider("Demo").keyHint, "A scripted model for a first look: no key, no network");
    EXPECT_EQ(provider("Demo").suggestedModels, std::vector<std::string>{"demo"});
    EXPECT_TRUE(provider("Custom").suggestedModels.empty());
}

// The hints are shown on Linux: none may send the user to a macOS place.
TEST(BrainLaunchCatalogue, HintsNameNoMacPlace) {
    EXPECT_EQ(provider("Local").keyHint, "Runs on this computer with Ollama, no key needed");
    for (const Provider& row : providers()) {
        for (const char* place : {"Mac", "Keychain", "Finder", "System Settings", "Apple"})
            EXPECT_EQ(row.keyHint.find(place), std::string::npos) << row.name << ": " << row.keyHint;
    }
}

TEST(BrainLaunchCatalogue, LookupIgnoresCaseAndFallsBackToTheFirstRow) {
    EXPECT_EQ(provider("anthropic").name, "Anthropic");
    EXPECT_EQ(provider("DEMO").vendor, "fake");
    EXPECT_EQ(provider("no such provider").name, "OpenRouter");
    EXPECT_EQ(provider("").name, "OpenRouter");
    EXPECT_EQ(provider("Custom").baseURLEnv(), "TALUVAR_OPENAI_COMPATIBLE_BASE_URL");
    EXPECT_EQ(provider("Demo").baseURLEnv(), "TALUVAR_FAKE_BASE_URL");
    EXPECT_EQ(provider("OpenAI").baseURLEnv(), "TALUVAR_OPENAI_BASE_URL");
}

TEST(BrainLaunchSpec, TrimsTheModelAndFallsBackToTheDefault) {
    struct Case {
        const char* provider;
        const char* model;
        const char* spec;
    };
    const std::vector<Case> cases = {
        {"Anthropic", "  ", "anthropic:claude-haiku-5-5"},
        {"anthropic", " x ", "anthropic:x"},
        {"nobody", "m", "openrouter:m"},
        {"Demo", "", "fake:demo"},
        {"Local", "\n\tllava \r\n", "ollama:llava"},
        {"OpenAI", "\xC2\xA0gpt-4o\xE3\x80\x80", "openai:gpt-4o"},  // no-break and ideographic spaces
        {"Custom", "my model", "openai-compatible:my model"},
    };
    for (const Case& c : cases) EXPECT_EQ(spec(c.provider, c.model), c.spec) << c.provider << "/" << c.model;
}

TEST(BrainLaunchMode, DemoForcesDryRunAndDriveNeedsConsent) {
    using M = InputMode;
    struct Case {
        M requested;
        const char* provider;
        bool consent;
        M result;
    };
    const std::vector<Case> cases = {
        {M::drive, "Demo", true, M::dryRun},
        {M::background, "demo", false, M::dryRun},
        {M::drive, "Anthropic", false, M::background},
        {M::drive, "Anthropic", true, M::drive},
        {M::background, "OpenAI", false, M::background},
        {M::dryRun, "OpenAI", true, M::dryRun},
        {M::drive, "unknown", false, M::background},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effectiveMode(c.requested, c.provider, c.consent), c.result)
            << rawValue(c.requested) << " " << c.provider << " " << c.consent;
    }
}

TEST(BrainLaunchEndpoint, OnlyLoopbackAddressesAreLocal) {
    struct Case {
        const char* url;
        std::optional<Endpoint> endpoint;
    };
    const std::vector<Case> cases = {
        {"ws://localhost/v1/session", Endpoint{"127.0.0.1", 8765}},
        {"ws://[::1]:9000/v1/session", Endpoint{"::1", 9000}},
        {"ws://LOCALHOST:8765/v1/session", Endpoint{"127.0.0.1", 8765}},
        {"ws://127.0.0.1:8765/v1/session", Endpoint{"127.0.0.1", 8765}},
        {"http://127.0.0.1:1234", Endpoint{"127.0.0.1", 1234}},
        {"wss://user@localhost:4000/x?y#z", Endpoint{"127.0.0.1", 4000}},
        {"ws://[::1]/v1/session", Endpoint{"::1", 8765}},
        {"ws://192.168.1.20:8765/v1/session", std::nullopt},
        {"ws://brain.example.com/v1/session", std::nullopt},
        {"ws://127.0.0.2:8765", std::nullopt},
        {"ws://localhost.example.com:8765", std::nullopt},
        {"not a url", std::nullopt},
        {"localhost:8765", std::nullopt},
        {"ws:///v1/session", std::nullopt},
        {"ws://localhost:80a/v1", std::nullopt},
        {"ws://[::1/v1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(localEndpoint(c.url), c.endpoint) << c.url;
}

TEST(BrainLaunchInstall, ReadsOptionalStringsAndRejectsOtherShapes) {
    EXPECT_EQ(decodeInstall(R"({"python":"/p/bin/python","root":"/r","other":1})"),
              (Install{"/p/bin/python", "/r"}));
    EXPECT_EQ(decodeInstall(R"({"root":"/r"})"), (Install{std::nullopt, "/r"}));
    EXPECT_EQ(decodeInstall(R"({"python":null})"), Install{});
    EXPECT_EQ(decodeInstall("{}"), Install{});
    EXPECT_EQ(decodeInstall(R"({"python":3})"), std::nullopt);
    EXPECT_EQ(decodeInstall("[]"), std::nullopt);
    EXPECT_EQ(decodeInstall("{"), std::nullopt);
    EXPECT_EQ(decodeInstall(""), std::nullopt);
    // Read by the one JSON reader: a NUL byte does not end the text early.
    EXPECT_EQ(decodeInstall("{}\0{\"python\":3}"sv), std::nullopt);
    EXPECT_EQ(decodeInstall("{\"root\":\"/r\"}\0"sv), std::nullopt);
}

namespace {

std::vector<std::string> nine(const char* host = "127.0.0.1", const char* port = "8765",
                              const char* providerSpec = "fake:demo") {
    return {"-m", "taluvar.cli", "serve", "--host", host, "--port", port, "--provider", providerSpec};
}

std::vector<std::string> prefixed(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

TEST(BrainLaunchCommand, FirstInstalledCandidateWins) {
    const std::string bundle = "/R/a/b/App.app";
    const std::vector<std::string> uv = {"/home/u/.local/bin/uv", "/usr/local/bin/uv", "/usr/bin/uv"};
    struct Case {
        const char* name;
        std::optional<Install> install;
        std::set<std::string> present;
        std::optional<Command> command;  // none: not installed
    };
    const std::vector<Case> cases = {
        {"bundle interpreter beats the record",
         Install{"/i/python", "/src"},
         {"/R/a/b/App.app/Contents/Resources/brain/bin/python3", "/i/python", "/src/pyproject.toml"},
         Command{"/R/a/b/App.app/Contents/Resources/brain/bin/python3", prefixed({"-I"}, nine())}},
        {"record interpreter even without a source folder",
         Install{"/i/python", "/src"},
         {"/i/python"},
         Command{"/i/python", nine()}},
        {"record root's own environment",
         Install{std::nullopt, "/src"},
         {"/src/pyproject.toml", "/src/.venv/bin/python"},
         Command{"/src/.venv/bin/python", nine()}},
        {"environment of a folder without pyproject is not used",
         Install{std::nullopt, "/src"},
         {"/src/.venv/bin/python"},
         std::nullopt},
        {"folder next to the bundle",
         std::nullopt,
         {"/R/pyproject.toml", "/R/.venv/bin/python"},
         Command{"/R/.venv/bin/python", nine()}},
        {"missing record interpreter falls through to the folder",
         Install{"/gone/python", "/src"},
         {"/src/pyproject.toml", "/R/pyproject.toml", "/R/.venv/bin/python"},
         Command{"/R/.venv/bin/python", nine()}},
        {"runner with the first kept folder",
         Install{std::nullopt, "/src"},
         {"/src/pyproject.toml", "/R/pyproject.toml", "/usr/local/bin/uv", "/usr/bin/uv"},
         Command{"/usr/local/bin/uv", prefixed({"run", "--quiet", "--project", "/src", "python"}, nine())}},
        {"runner needs a kept folder", Install{"/gone/python", "/src"}, {"/usr/local/bin/uv"}, std::nullopt},
        {"nothing present", std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto exists = [&c](const std::string& path) { return c.present.count(path) > 0; };
        if (c.command) {
            EXPECT_EQ(command(c.install, bundle, uv, "127.0.0.1", 8765, "fake:demo", exists), *c.command);
        } else {
            try {
                (void)command(c.install, bundle, uv, "127.0.0.1", 8765, "fake:demo", exists);
                ADD_FAILURE() << "expected notInstalled";
            } catch (const LaunchError& error) {
                EXPECT_EQ(error.kind(), LaunchError::Kind::notInstalled);
                EXPECT_STREQ(error.what(),
                             "Noravel could not find its brain. In the Noravel folder, run: make app");
            }
        }
    }
}

TEST(BrainLaunchCommand, PassesHostPortAndSpecThrough) {
    auto exists = [](const std::string& path) { return path == "/i/python"; };
    Command cmd = command(Install{"/i/python", std::nullopt}, "/x/y/z/App", {}, "::1", 9000,
                          "anthropic:claude-haiku-5-5", exists);
    EXPECT_EQ(cmd.arguments, nine("::1", "9000", "anthropic:claude-haiku-5-5"));
}

TEST(BrainLaunchCommand, BundlePaths) {
    EXPECT_EQ(rootNextTo("/R/a/b/App.app"), "/R");
    EXPECT_EQ(rootNextTo("/home/u/noravel/build/dev/noravel"), "/home/u/noravel");
    EXPECT_EQ(rootNextTo("/R/a/b/App.app/"), "/R");
    EXPECT_EQ(rootNextTo("/a/b"), "/");
    EXPECT_EQ(embeddedPython("/R/App.app"), "/R/App.app/Contents/Resources/brain/bin/python3");
}

TEST(BrainLaunchExplain, FirstMatchingRuleGivesTheSentence) {
    const std::string longLine(300, 'x');
    struct Case {
        const char* name;
        std::string tail;
        std::string text;
    };
    const std::string setup = "The brain's Python setup is incomplete. In the Noravel folder, run: make app";
    const std::string port =
        "Port 8765 is taken by another program. Quit it, or change the brain URL in Settings.";
    const std::vector<Case> cases = {
        {"missing module", "Traceback\nModuleNotFoundError: No module named 'websockets'\n", setup},
        {"module rule first", "ModuleNotFoundError\nOSError: [Errno 48] Address already in use", setup},
        {"macOS port text", "OSError: [Errno 48] error while attempting to bind: Address already in use",
         port},
        {"Linux port text",
         "OSError: [Errno 98] error while attempting to bind on address: address already in use", port},
        {"private folder", "PermissionError: ~/.taluvar must be private\n",
         "The folder ~/.taluvar is shared with other users. Run: chmod 700 ~/.taluvar"},
        {"old Python", "  File \"x.py\", line 3\nSyntaxError: invalid syntax",
         "The brain needs Python 3.11 or newer. Run: make app"},
        {"last non-blank line", "starting\n\t fatal: no key \t\n\n  \n", "The brain stopped: fatal: no key"},
        {"long last line cut to 160", "first\n" + longLine + "\n\n \n",
         "The brain stopped: " + longLine.substr(0, 160)},
        {"characters, not bytes", std::string(200, 'a') + "\xC3\xA9",
         "The brain stopped: " + std::string(160, 'a')},
        {"empty tail", "", "The brain did not start. See ~/.local/state/Noravel/brain.log"},
        {"blank lines only", "\n \t\n\n", "The brain did not start. See ~/.local/state/Noravel/brain.log"},
        {"case matters", "no MODULE named x", "The brain stopped: no MODULE named x"},
    };
    for (const Case& c : cases) EXPECT_EQ(explain(c.tail, 8765), c.text) << c.name;
    EXPECT_EQ(explain("", 1, "/tmp/s/Noravel/brain.log"),
              "The brain did not start. See /tmp/s/Noravel/brain.log");
    const std::string accented = std::string(159, 'a') + "e\xCC\x81" + "zzz";
    EXPECT_EQ(explain(accented, 1), "The brain stopped: " + std::string(159, 'a') + "e\xCC\x81");
}
