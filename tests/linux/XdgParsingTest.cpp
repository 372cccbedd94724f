#include <gtest/gtest.h>

#include "backends/linux/DesktopEntry.h"
#include "backends/linux/ExecLine.h"
#include "backends/linux/UrlText.h"

namespace taluvar::linux_backend {
namespace {

using Args = std::vector<std::string>;

TEST(ExecLine, SplitsQuotesAndExpandsFieldCodes) {
    ExecContext ctx{"Text Editor", "accessories-text-editor", "/usr/share/applications/editor.desktop"};
    struct Case {
        const char* exec;
        Args args;
    };
    const Case cases[] = {
        {"gedit", {"gedit"}},
        {"gedit %U", {"gedit"}},
        {"gedit %F --new-window", {"gedit", "--new-window"}},
        {"  spaced\t  out  ", {"spaced", "out"}},
        {"app --file=%f", {"app", "--file="}},
        {"app %i", {"app", "--icon", "accessories-text-editor"}},
        {"app --name %c", {"app", "--name", "Text Editor"}},
        {"app %k", {"app", "/usr/share/applications/editor.desktop"}},
        {"app 100%%", {"app", "100%"}},
        {"app %d %D %n %N %v %m", {"app"}},
        {"\"/opt/My App/run\" --x", {"/opt/My App/run", "--x"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME \\`id\\` \\\\\"", {"sh", "-c", "echo \"hi\" $HOME `id` \\"}},
        {"app \"\"", {"app", ""}},
        {"app a\\ b", {"app", "a b"}},
        {"app \"%u\"", {"app", "%u"}},
        {"app 'single quoted'", {"app", "'single", "quoted'"}},
    };
    for (const auto& c : cases) {
        auto r = parseExecLine(c.exec, ctx);
        ASSERT_TRUE(r.ok()) << c.exec << ": " << r.error().message;
        EXPECT_EQ(r.value(), c.args) << c.exec;
    }
    // Without an icon %i expands to nothing.
    EXPECT_EQ(parseExecLine("app %i", {}).value(), Args{"app"});
}

TEST(ExecLine, RejectsMalformedLines) {
    struct Case {
        const char* exec;
        const char* error;
    };
    const Case cases[] = {
        {"app \"unterminated", "the Exec line \"app \"unterminated\" has an unterminated quote"},
        {"app %x", "the Exec line \"app %x\" has an unknown field code %x"},
        {"app %", "the Exec line \"app %\" ends with a lone %"},
        {"app \"bad \\q\"", "the Exec line \"app \"bad \\q\"\" has an invalid escape \\q inside quotes"},
        {"app \\", "the Exec line \"app \\\" ends with a backslash"},
        {"", "the Exec line \"\" names no program"},
        {"%U", "the Exec line \"%U\" names no program"},
        {"\"\" arg", "the Exec line \"\"\" arg\" names no program"},
    };
    for (const auto& c : cases) {
        auto r = parseExecLine(c.exec, {});
        ASSERT_FALSE(r.ok()) << c.exec;
        EXPECT_EQ(r.error().message, c.error);
    }
}

TEST(DesktopEntry, ReadsTheEntryGroupWithEscapesAndLanguages) {
    const char* text =
        "# comment\n"
        "[Desktop Action new]\n"
        "Name=Not this\n"
        "Exec=wrong\n"
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Files\n"
        "Name[de]=Dateien\n"
        "Name[de_DE]=Dateien (DE)\n"
        "Name[fr]=Fichiers\n"
        "Exec=nautilus --new-window\\s%U\n"
        "TryExec=nautilus\n"
        "Icon=org.gnome.Nautilus\n"
        "MimeType=inode/directory;application/x-semi\\;colon;\n"
        "NoDisplay=true\n"
        "Terminal=false\n"
        "StartupWMClass=org.gnome.Nautilus\n"
        "[Other]\n"
        "Name=Nor this\n";
    auto e = DesktopEntry::parse(text, "/usr/share/applications/org.gnome.Nautilus.desktop", {"de_DE", "de"});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id, "org.gnome.Nautilus");
    EXPECT_EQ(e->type, "Application");
    EXPECT_EQ(e->name, "Dateien (DE)");
    EXPECT_EQ(e->exec, "nautilus --new-window %U");
    EXPECT_EQ(e->tryExec, "nautilus");
    EXPECT_EQ(e->mimeTypes, (Args{"inode/directory", "application/x-semi;colon"}));
    EXPECT_TRUE(e->noDisplay);
    EXPECT_FALSE(e->hidden);
    EXPECT_EQ(e->startupWMClass, "org.gnome.Nautilus");

    EXPECT_EQ(DesktopEntry::parse(text, "x.desktop", {"de"})->name, "Dateien");
    EXPECT_EQ(DesktopEntry::parse(text, "x.desktop", {"it", "fr"})->name, "Fichiers");
    EXPECT_EQ(DesktopEntry::parse(text, "x.desktop", {})->name, "Files");
    EXPECT_FALSE(DesktopEntry::parse("[Other]\nName=x\n", "x.desktop"));
}

TEST(UrlText, EncodesWhatFallsOutsideUrlSyntax) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"https://example.com/a?b=c&d=e#f", "https://example.com/a?b=c&d=e#f"},
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"https://example.com/\"quoted\"<tag>", "https://example.com/%22quoted%22%3Ctag%3E"},
        {"https://example.com/caf\xC3\xA9", "https://example.com/caf%C3%A9"},
        {"https://example.com/100%25", "https://example.com/100%25"},
        {"https://example.com/100%", "https://example.com/100%25"},
        {"https://example.com/%zz", "https://example.com/%25zz"},
        {"https://example.com/a\nb`c|d\\e{f}", "https://example.com/a%0Ab%60c%7Cd%5Ce%7Bf%7D"},
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncodeOutsideUrlSyntax(c.in), c.out) << c.in;

    EXPECT_TRUE(hasUrlScheme("https://x"));
    EXPECT_TRUE(hasUrlScheme("mailto:a@b"));
    EXPECT_FALSE(hasUrlScheme("-https://x"));
    EXPECT_FALSE(hasUrlScheme("/tmp/x"));
    EXPECT_FALSE(hasUrlScheme("no scheme"));
    EXPECT_EQ(fileUrl("/home/u/My Files/é#1"), "file:///home/u/My%20Files/%C3%A9%231");
}

}  // namespace
}  // namespace taluvar::linux_backend
