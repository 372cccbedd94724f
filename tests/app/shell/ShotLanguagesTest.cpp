// The screens as the screenshot mode shows them, in interface languages of
// other scripts, on the real X display with the fonts the machine has. The
// mode runs in this process, so the window it shows can be looked into.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

#include "app/DrawnTexts.h"
#include "app/popover/PopoverSample.h"
#include "app/shell/Application.h"
#include "app/shell/Shots.h"
#include "app/state/ReferenceDate.h"
#include "app/state/TalkKey.h"
#include "core/brain/BrainLaunch.h"
#include "core/text/TextCatalog.h"
#include "core/wire/Taluvar.h"

namespace taluvar::test {
namespace {

struct Shown {
    int status = -1;
    int windows = 0;
    QRect frame;
    std::vector<DrawnText> texts;
};

// Runs "noravel --shot SCREEN --language CODE" and reads the window once it has reported its frame.
Shown shot(const std::string& screen, const std::string& language) {
    Shots::IsolatedFolders folders;
    // The font a launch gets from the desktop, not the tests' fixed one.
    QApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    Shown shown;
    QTimer::singleShot(Shots::reportAfterMs + 200, qApp, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            ++shown.windows;
            shown.frame = w->frameGeometry();
            shown.texts = drawnTexts(*w);
        }
    });
    Application application(LaunchArguments({"noravel", "--shot", screen, "--language", language}), nullptr);
    shown.status = application.runShot(screen);
    return shown;
}

// A table's text with its placeholders ("%@", "%lld", "%1$@") open to any argument.
QRegularExpression filledIn(const std::string& pattern) {
    static const QRegularExpression placeholder(QStringLiteral("%(?:[0-9]+\\$)?(?:@|lld)"));
    const QString key = QString::fromStdString(pattern);
    QString expression = QStringLiteral("^");
    qsizetype done = 0;
    for (auto it = placeholder.globalMatch(key); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        expression +=
            QRegularExpression::escape(key.mid(done, m.capturedStart() - done)) + QStringLiteral(".+");
        done = m.capturedEnd();
    }
    return QRegularExpression(expression + QRegularExpression::escape(key.mid(done)) + QStringLiteral("$"));
}

// Texts that stay as written in every language: what the table keeps as it
// is ("Noravel", "Live", "%@ s"), the sample's tasks, steps and commands
// (the user's and the brain's words), the scripted model's reply, the
// providers' names, models, addresses and key variables, the brain's
// address, the legends printed on keys, and numbers with their unit
// ("8.4 s", "10 m"). A run of one of them drawn in a font of its own, or
// one line of it, counts too, and so does a middle-elided one.
std::function<bool(const QString&)> keptTexts(const std::string& language) {
    QStringList kept;
    std::vector<QRegularExpression> keptPatterns;
    auto keep = [&kept](const std::string& text) { kept.append(QString::fromStdString(text)); };
    for (const auto& [key, value] : TextCatalog::builtInTables().at(language)) {
        if (key != value) continue;
        keptPatterns.push_back(filledIn(key));
        if (key.find('%') == std::string::npos) keep(key);
    }
    for (const TaskRecord& task : popover::sampleTasks(ReferenceDate::now())) {
        keep(task.title);
        for (const std::string& note : task.notes) keep(note);
        for (const Step& step : task.steps) {
            keep(step.text);
            keep(step.line);
        }
    }
    keep(Shots::tryReply);
    keep(std::string(Taluvar::defaultBrainURL));
    for (const BrainLaunch::Provider& p : BrainLaunch::providers()) {
        keep(p.name);
        keep(p.defaultModel);
        keep(p.defaultBaseURL);
        for (const std::string& model : p.suggestedModels) keep(model);
        for (const BrainLaunch::EndpointPreset& preset : p.endpointPresets) keep(preset.url);
        if (p.keyAccount) keep(p.name + " (" + *p.keyAccount + ")");
    }
    for (TalkKey key : allTalkKeys) {
        if (key == TalkKey::custom || key == TalkKey::none) continue;
        keep(TalkKeys::label(key, 0, 0));
        for (const TalkKeyCap& cap : TalkKeys::caps(key, 0, 0)) {
            keep(cap.main);
            if (cap.small) keep(*cap.small);
        }
    }
    return [kept, keptPatterns](const QString& shown) {
        static const QRegularExpression measure(QStringLiteral("^[0-9][0-9.,]* (s|m|min|h)$"));
        // The reply shows in quotation marks.
        QString text = shown.trimmed();
        if (text.startsWith(QChar(0x201C)) && text.endsWith(QChar(0x201D)))
            text = text.mid(1, text.size() - 2);
        if (measure.match(text).hasMatch()) return true;
        for (const QRegularExpression& pattern : keptPatterns) {
            if (pattern.match(text).hasMatch()) return true;
        }
        const qsizetype cut = text.indexOf(QChar(0x2026));
        const QString head = cut < 0 ? text : text.left(cut).trimmed(),
                      tail = cut < 0 ? QString() : text.mid(cut + 1);
        return std::any_of(kept.begin(), kept.end(), [&](const QString& k) {
            if (cut < 0) return k.contains(text);
            return k.contains(head) && k.contains(tail) && k.size() > head.size() + tail.size();
        });
    };
}

int countInScript(const std::vector<DrawnText>& texts, const QRegularExpression& script,
                  const std::function<bool(const QString&)>& kept) {
    int count = 0;
    for (const DrawnText& t : texts) count += t.text.contains(script) && !kept(t.text) ? 1 : 0;
    return count;
}
std::string listed(const std::vector<std::string>& findings) {
    std::string out;
    for (const std::string& f : findings) out += "\n  " + f;
    return out;
}

// Findings other than those at a place the screen elides in every language.
std::vector<std::string> besides(std::vector<std::string> findings, const std::vector<std::string>& places) {
    std::erase_if(findings, [&](const std::string& f) {
        return std::any_of(places.begin(), places.end(),
                           [&](const std::string& p) { return f.starts_with(p); });
    });
    return findings;
}

void expectWholeAndShown(const Shown& shown, const std::vector<std::string>& elidedEverywhere) {
    EXPECT_EQ(shown.status, 0);
    ASSERT_EQ(shown.windows, 1) << "the popover's window was not up when its frame was reported";
    ASSERT_FALSE(shown.texts.empty());
    EXPECT_TRUE(cutTexts(shown.texts).empty()) << listed(cutTexts(shown.texts));
    EXPECT_TRUE(overlappingTexts(shown.texts).empty()) << listed(overlappingTexts(shown.texts));
    EXPECT_TRUE(textsWithoutGlyphs(shown.texts).empty()) << listed(textsWithoutGlyphs(shown.texts));
    const auto elided = besides(elidedTexts(shown.texts), elidedEverywhere);
    EXPECT_TRUE(elided.empty()) << listed(elided);
}

struct Language {
    std::string code;
    QRegularExpression script;
};

const std::vector<Language>& otherScripts() {
    static const std::vector<Language> languages = {
        {"ja", QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"))},
        {"ru", QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04ff}]"))},
    };
    return languages;
}

struct Screen {
    std::string name;
    // Texts of the language's script at least, so a language that did not take shows.
    int inScript;
    // The window keeps its English size in every language.
    bool sameWidth;
    // Places that elide even in English, so every language may.
    std::vector<std::string> elidedEverywhere = {};
};

// The screen in English, then in each language: the same window, only in other words.
void expectEveryLanguageWholeAndTranslated(const Screen& screen) {
    SCOPED_TRACE(screen.name);
    const Shown english = shot(screen.name, "en");
    {
        SCOPED_TRACE("en");
        expectWholeAndShown(english, screen.elidedEverywhere);
    }
    for (const Language& language : otherScripts()) {
        SCOPED_TRACE(language.code);
        const Shown shown = shot(screen.name, language.code);
        expectWholeAndShown(shown, screen.elidedEverywhere);
        const auto kept = keptTexts(language.code);
        if (screen.sameWidth) {
            EXPECT_EQ(shown.frame.width(), english.frame.width());
        }
        EXPECT_GE(countInScript(shown.texts, language.script, kept), screen.inScript)
            << "the language did not take";
        EXPECT_EQ(countInScript(english.texts, language.script, kept), 0);
        EXPECT_TRUE(newElisions(english.texts, shown.texts).empty())
            << listed(newElisions(english.texts, shown.texts));
        const auto untranslated = untranslatedTexts(english.texts, shown.texts, kept);
        EXPECT_TRUE(untranslated.empty()) << listed(untranslated);
    }
}

// Symptoms guarded against: a translation longer than its label that is cut
// off, elided or runs into its neighbour; characters drawn as empty boxes
// because no installed font has them; a text left in English.
TEST(ShotLanguages, PopoverTextsAreNeitherCutNorBoxedNorLeftInEnglish) {
    expectEveryLanguageWholeAndTranslated({"popover", 15, true});
}

// Symptom: the input mode's segments kept an English width, and "Пробный
// запуск" or "バックグラウンド" showed with both ends cut off.
TEST(ShotLanguages, SettingsGeneralPaneTextsAreNeitherCutNorBoxedNorLeftInEnglish) {
    expectEveryLanguageWholeAndTranslated({"settings", 15, true});
}

// Symptom: the timing legend kept to one line, so in Russian it pushed the
// task detail past its pane and cut its summary, bars and buttons.
TEST(ShotLanguages, HistoryTextsAreNeitherCutNorBoxedNorLeftInEnglish) {
    expectEveryLanguageWholeAndTranslated({"history", 10, true});
}

TEST(ShotLanguages, FirstRunAndModelsTextsAreNeitherCutNorBoxedNorLeftInEnglish) {
    const Screen screens[] = {
        {"onboarding-model", 5, false},
        {"onboarding-try", 3, false},
        {"onboarding-sayhi", 3, false},
        // The base address's placeholder is longer than its field.
        {"settings-models",
         15,
         true,
         {"taluvar::SettingsView.0/QWidget.1/QStackedWidget.0/taluvar::ModelsForm.0/QWidget.0/"
          "QWidget.0/taluvar::FormSection.0/QWidget.0/QWidget.3/QWidget.0/QLineEdit.0 "}}};
    for (const Screen& screen : screens) expectEveryLanguageWholeAndTranslated(screen);
}

// Symptom guarded against: showing the settings window cleared the sample's
// connection result and fetched models, so the screen showed neither.
TEST(ShotScreens, TheModelsScreenShowsItsSampleConnectionResultAndFetchedModels) {
    const Shown shown = shot("settings-models", "en");
    EXPECT_EQ(shown.status, 0);
    ASSERT_EQ(shown.windows, 1);
    auto drawn = [&](const QString& text) {
        return std::any_of(shown.texts.begin(), shown.texts.end(),
                           [&](const DrawnText& t) { return t.text.startsWith(text); });
    };
    EXPECT_TRUE(drawn(QString::fromUtf8("Connected \u00B7 qwen3-vl-plus is ready (412 ms)")));
    EXPECT_TRUE(drawn(QStringLiteral("Loaded 4 models.")));
}

}  // namespace
}  // namespace taluvar::test
