// The popover as the screenshot mode shows it, in interface languages of
// other scripts, on the real X display with the fonts the machine has. The
// mode runs in this process, so the window it shows can be looked into.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTimer>

#include "app/DrawnTexts.h"
#include "app/popover/PopoverSample.h"
#include "app/shell/Application.h"
#include "app/shell/Shots.h"
#include "app/state/TalkKey.h"
#include "core/brain/BrainLaunch.h"
#include "core/text/TextCatalog.h"

namespace taluvar::test {
namespace {

struct Shown {
    int status = -1;
    int windows = 0;
    QRect frame;
    std::vector<DrawnText> texts;
};

// Runs "noravel --shot popover --language CODE" and reads the window once it has reported its frame.
Shown popoverShot(const std::string& language) {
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
    Application application(LaunchArguments({"noravel", "--shot", "popover", "--language", language}),
                            nullptr);
    shown.status = application.runShot("popover");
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
// is ("Noravel", "Live", "%@ s"), the sample's tasks and steps (the user's and
// the brain's words), the providers' names, the talk keys' legends, and
// numbers with their unit ("8.4 s", "10 m"). A middle-elided sample title
// counts too.
std::function<bool(const QString&)> keptTexts(const std::string& language) {
    QStringList kept;
    std::vector<QRegularExpression> keptPatterns;
    for (const auto& [key, value] : TextCatalog::builtInTables().at(language)) {
        if (key == value) keptPatterns.push_back(filledIn(key));
    }
    for (const TaskRecord& task : popover::sampleTasks(0)) {
        kept.append(QString::fromStdString(task.title));
        for (const Step& step : task.steps) kept.append(QString::fromStdString(step.text));
    }
    for (const BrainLaunch::Provider& p : BrainLaunch::providers())
        kept.append(QString::fromStdString(p.name));
    for (TalkKey key : allTalkKeys) {
        if (key != TalkKey::custom && key != TalkKey::none)
            kept.append(QString::fromStdString(TalkKeys::label(key, 0, 0)));
    }
    return [kept, keptPatterns](const QString& text) {
        static const QRegularExpression measure(QStringLiteral("^[0-9][0-9.,]* (s|m|min|h)$"));
        if (kept.contains(text) || measure.match(text).hasMatch()) return true;
        for (const QRegularExpression& pattern : keptPatterns) {
            if (pattern.match(text).hasMatch()) return true;
        }
        const qsizetype cut = text.indexOf(QChar(0x2026));
        if (cut <= 0) return false;
        const QString head = text.left(cut), tail = text.mid(cut + 1);
        return std::any_of(kept.begin(), kept.end(), [&](const QString& k) {
            return k.startsWith(head) && k.endsWith(tail) && k.size() > head.size() + tail.size();
        });
    };
}

int countInScript(const std::vector<DrawnText>& texts, const QRegularExpression& script) {
    int count = 0;
    for (const DrawnText& t : texts) count += t.text.contains(script) ? 1 : 0;
    return count;
}

std::string listed(const std::vector<std::string>& findings) {
    std::string out;
    for (const std::string& f : findings) out += "\n  " + f;
    return out;
}

void expectWholeAndShown(const Shown& shown) {
    EXPECT_EQ(shown.status, 0);
    ASSERT_EQ(shown.windows, 1) << "the popover's window was not up when its frame was reported";
    ASSERT_FALSE(shown.texts.empty());
    EXPECT_TRUE(cutTexts(shown.texts).empty()) << listed(cutTexts(shown.texts));
    EXPECT_TRUE(overlappingTexts(shown.texts).empty()) << listed(overlappingTexts(shown.texts));
    EXPECT_TRUE(textsWithoutGlyphs(shown.texts).empty()) << listed(textsWithoutGlyphs(shown.texts));
    EXPECT_TRUE(elidedTexts(shown.texts).empty()) << listed(elidedTexts(shown.texts));
}

// Symptoms guarded against: a translation longer than its label that is cut
// off, elided or runs into its neighbour; characters drawn as empty boxes
// because no installed font has them; a text left in English.
TEST(PopoverShotLanguages, JapaneseAndRussianTextsAreNeitherCutNorBoxedNorLeftInEnglish) {
    const Shown english = popoverShot("en");
    {
        SCOPED_TRACE("en");
        expectWholeAndShown(english);
    }
    struct Language {
        std::string code;
        QRegularExpression script;
    };
    const Language languages[] = {
        {"ja", QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"))},
        {"ru", QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04ff}]"))},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        const Shown shown = popoverShot(language.code);
        expectWholeAndShown(shown);
        // The same window, only in other words.
        EXPECT_EQ(shown.frame.width(), english.frame.width());
        EXPECT_GE(countInScript(shown.texts, language.script), 15) << "the language did not take";
        EXPECT_EQ(countInScript(english.texts, language.script), 0);
        EXPECT_TRUE(newElisions(english.texts, shown.texts).empty())
            << listed(newElisions(english.texts, shown.texts));
        const auto untranslated = untranslatedTexts(english.texts, shown.texts, keptTexts(language.code));
        EXPECT_TRUE(untranslated.empty()) << listed(untranslated);
    }
}

}  // namespace
}  // namespace taluvar::test
