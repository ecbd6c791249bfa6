#include "platform/wlroots/AppIdProgramMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/wlroots/DesktopEntries.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint32_t kMe = 1000;
constexpr std::uint32_t kSomeoneElse = 1001;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A fake /proc and XDG data folders in a temporary folder.
class FakeSystem {
  public:
    struct Process {
        ProcessId pid;
        std::string comm;
        std::string exe;  // the link target; empty for none (unreadable)
        std::uint32_t uid = kMe;
        std::uint64_t start = 100;
        std::uint32_t effectiveUid = 0;  // 0: the same as uid
    };

    std::string proc() const { return m_root.path() + "/proc"; }
    std::string home() const { return m_root.path() + "/home"; }
    std::string usr() const { return m_root.path() + "/usr"; }
    std::vector<std::string> folders() const {
        return ApplicationFolders(home(), usr() + "/local:" + usr(), "/nonexistent");
    }

    void AddProcess(const Process& p) {
        const fs::path dir = fs::path(proc()) / std::to_string(p.pid);
        fs::remove_all(dir);
        WriteText(dir / "comm", p.comm + "\n");
        if (!p.exe.empty()) fs::create_symlink(p.exe, dir / "exe");
        const std::uint32_t effective = p.effectiveUid != 0 ? p.effectiveUid : p.uid;
        WriteText(dir / "status", "Name:\t" + p.comm + "\nUmask:\t0022\nUid:\t" +
                                      std::to_string(p.uid) + "\t" + std::to_string(effective) +
                                      "\t" + std::to_string(effective) + "\t0\nGid:\t0\n");
        // A command name with a space and a parenthesis, as the kernel shows it, to test the
        // field count after the last ')'.
        WriteText(dir / "stat", std::to_string(p.pid) + " (" + p.comm +
                                    ") S 1 2 3 0 -1 4194304 10 0 0 0 5 6 0 0 20 0 1 0 " +
                                    std::to_string(p.start) + " 1000 200 184467 0 0\n");
    }
    void RemoveProcess(ProcessId pid) { fs::remove_all(fs::path(proc()) / std::to_string(pid)); }

    void AddEntry(const std::string& folder, const std::string& name, const std::string& text) {
        WriteText(fs::path(folder) / "applications" / name, text);
    }

  private:
    testing::TempFolder m_root;
};

struct ProcessCase {
    const char* what;
    std::vector<FakeSystem::Process> processes;
    const char* appId;
    std::optional<ProcessId> expected;
};

TEST(AppIdProgramMap, FindsTheProcessOfTheUser) {
    const std::vector<ProcessCase> cases{
        {"executable base name", {{10, "foot", "/usr/bin/foot"}}, "foot", 10},
        {"without regard to case", {{10, "alacritty", "/usr/bin/alacritty"}}, "Alacritty", 10},
        {"command name alone (executable unreadable)", {{11, "gedit", ""}}, "gedit", 11},
        {"executable alone (command name changed)",
         {{12, "Isolated Web Co", "/usr/lib/firefox-esr/firefox-esr"}},
         "firefox-esr",
         12},
        {"last dotted part", {{13, "nautilus", "/usr/bin/nautilus"}}, "org.gnome.Nautilus", 13},
        {"command name cut by the kernel", {{14, "vesmar_test_win", ""}}, "vesmar_test_window", 14},
        {"a deleted executable", {{15, "x", "/opt/tool (deleted)"}}, "tool", 15},
        {"another user's process", {{16, "foot", "/usr/bin/foot", kSomeoneElse}}, "foot", {}},
        {"another user's process acting as this user",
         {{17, "foot", "/usr/bin/foot", kSomeoneElse, 100, kMe}},
         "foot",
         17},
        {"earliest start wins",
         {{20, "code", "/usr/bin/code", kMe, 500}, {21, "code", "/usr/bin/code", kMe, 300}},
         "code",
         21},
        {"same start: lowest pid",
         {{31, "code", "/usr/bin/code", kMe, 300}, {30, "code", "/usr/bin/code", kMe, 300}},
         "code",
         30},
        {"a prefix is no match", {{40, "footclient", "/usr/bin/footclient"}}, "foot", {}},
        {"a dotted part other than the last is no match",
         {{41, "gnome", "/usr/bin/gnome"}},
         "org.gnome.Nautilus",
         {}},
        {"a trailing dot names nothing more", {{42, "org", "/usr/bin/org"}}, "org.", {}},
        {"nothing running", {}, "foot", {}},
    };
    for (const ProcessCase& c : cases) {
        FakeSystem system;
        fs::create_directories(system.proc());
        for (const auto& p : c.processes) system.AddProcess(p);
        CAppIdProgramMap map(system.proc(), system.folders(), kMe);
        EXPECT_EQ(map.FindProcess(c.appId), c.expected) << c.what;
    }
}

TEST(AppIdProgramMap, SkipsWhatIsNoProcess) {
    FakeSystem system;
    system.AddProcess({50, "foot", "/usr/bin/foot"});
    WriteText(fs::path(system.proc()) / "self" / "comm", "foot\n");
    WriteText(fs::path(system.proc()) / "meminfo", "MemTotal: 1 kB\n");
    // A process whose stat is garbage has ended or is not what it seems.
    system.AddProcess({51, "foot", "/usr/bin/foot", kMe, 1});
    WriteText(fs::path(system.proc()) / "51" / "stat", "garbage without a parenthesis");
    CAppIdProgramMap map(system.proc(), system.folders(), kMe);
    EXPECT_EQ(map.FindProcess("foot"), 50u);

    CAppIdProgramMap noProc(system.proc() + "/missing", system.folders(), kMe);
    EXPECT_EQ(noProc.FindProcess("foot"), std::nullopt);
}

TEST(AppIdProgramMap, FallsBackToDesktopEntriesThenTheAppId) {
    FakeSystem system;
    fs::create_directories(system.proc());
    system.AddEntry(system.usr(), "org.example.Viewer.desktop",
                    "[Desktop Entry]\nName=Viewer\nExec=env GDK_BACKEND=wayland "
                    "/usr/libexec/viewer-bin %U\n");
    system.AddEntry(system.usr(), "other.desktop",
                    "[Desktop Entry]\nExec=/opt/Other/run --x\nStartupWMClass=OtherClass\n");
    CAppIdProgramMap map(system.proc(), system.folders(), kMe);
    const auto now = CAppIdProgramMap::Clock::now();

    EXPECT_EQ(map.Find("org.example.Viewer", now).name, u"viewer-bin");
    EXPECT_EQ(map.Find("otherclass", now).name, u"run");
    EXPECT_EQ(map.Find("org.example.Unknown", now).name, u"org.example.Unknown");
    EXPECT_EQ(map.Find("org.example.Unknown", now).pid, std::nullopt);
    EXPECT_EQ(map.Find("", now).name, u"");

    // A running process takes precedence over an entry.
    system.AddProcess({60, "viewer", "/usr/bin/viewer"});
    CAppIdProgramMap fresh(system.proc(), system.folders(), kMe);
    const AppProgram found = fresh.Find("org.example.Viewer", now);
    EXPECT_EQ(found.pid, 60u);
    EXPECT_EQ(found.name, u"");
}

TEST(AppIdProgramMap, KeepsAnswersAndNoticesChanges) {
    FakeSystem system;
    system.AddProcess({70, "foot", "/usr/bin/foot", kMe, 100});
    CAppIdProgramMap map(system.proc(), system.folders(), kMe);
    auto now = CAppIdProgramMap::Clock::now();

    EXPECT_EQ(map.Find("foot", now).pid, 70u);
    EXPECT_EQ(map.Find("foot", now + 1h).pid, 70u);
    EXPECT_EQ(map.scans(), 1u);

    // The pid now belongs to another process: a new search.
    system.AddProcess({70, "foot", "/usr/bin/foot", kMe, 900});
    EXPECT_EQ(map.Find("foot", now).pid, 70u);
    EXPECT_EQ(map.scans(), 2u);

    // The process ended: a new search, which finds nothing now.
    system.RemoveProcess(70);
    EXPECT_EQ(map.Find("foot", now).pid, std::nullopt);
    EXPECT_EQ(map.Find("foot", now).name, u"foot");
    EXPECT_EQ(map.scans(), 3u);

    // Without a process the answer stands for a while, then /proc is searched again.
    system.AddProcess({71, "foot", "/usr/bin/foot", kMe, 1000});
    EXPECT_EQ(map.Find("foot", now + CAppIdProgramMap::kRetryAfter - 1s).pid, std::nullopt);
    EXPECT_EQ(map.scans(), 3u);
    EXPECT_EQ(map.Find("foot", now + CAppIdProgramMap::kRetryAfter).pid, 71u);
    EXPECT_EQ(map.scans(), 4u);
}

struct ExecCase {
    const char* exec;
    const char* program;
};

TEST(DesktopEntries, ExecProgram) {
    const std::vector<ExecCase> cases{
        {"foot", "foot"},
        {"/usr/bin/gedit %U", "gedit"},
        {"  /usr/bin/gedit   --new-window", "gedit"},
        {"\"/opt/My App/bin/my app\" --flag %f", "my app"},
        {"\"/opt/q\\\"uote/prog\"", "prog"},
        {"env LANG=C /usr/bin/foo %U", "foo"},
        {"/usr/bin/env -u DISPLAY -i A=1 B=2 bar --x", "bar"},
        {"env --chdir=/tmp -C /srv baz", "baz"},
        {"env", ""},
        {"env A=1", ""},
        {"", ""},
        {"flatpak run org.example.App", "flatpak"},
    };
    for (const ExecCase& c : cases) EXPECT_EQ(ExecProgram(c.exec), c.program) << c.exec;
}

TEST(DesktopEntries, Folders) {
    EXPECT_EQ(
        ApplicationFolders("", "", "/home/u"),
        (std::vector<std::string>{"/home/u/.local/share/applications",
                                  "/usr/local/share/applications", "/usr/share/applications"}));
    EXPECT_EQ(
        ApplicationFolders("/data/", "/a:relative::/b/", "/home/u"),
        (std::vector<std::string>{"/data/applications", "/a/applications", "/b/applications"}));
}

TEST(DesktopEntries, PrecedenceHiddenAndGroups) {
    FakeSystem system;
    const auto folders = system.folders();
    // The user's copy overrides the system's.
    system.AddEntry(system.usr(), "editor.desktop", "[Desktop Entry]\nExec=/usr/bin/editor\n");
    system.AddEntry(system.home(), "editor.desktop", "[Desktop Entry]\nExec=my-editor\n");
    EXPECT_EQ(DesktopEntryProgram(folders, "editor"), "my-editor");

    // A hidden entry counts as deleted, and hides the system's too; the search by class then
    // finds another entry.
    system.AddEntry(system.usr(), "mail.desktop", "[Desktop Entry]\nExec=/usr/bin/mail\n");
    system.AddEntry(system.home(), "mail.desktop", "[Desktop Entry]\nExec=x\nHidden=true\n");
    EXPECT_EQ(DesktopEntryProgram(folders, "mail"), "");
    system.AddEntry(system.usr() + "/local", "z-mailer.desktop",
                    "[Desktop Entry]\nStartupWMClass=Mail\nExec=mailer\n");
    EXPECT_EQ(DesktopEntryProgram(folders, "mail"), "mailer");

    // Only the main group's keys count; an action's Exec does not.
    system.AddEntry(system.usr(), "player.desktop",
                    "# comment\n[Desktop Action new]\nExec=wrong\n\n[Desktop Entry]\n"
                    "Name=Player\r\nExec = \"/opt/my\\splayer\" %U\r\n[Desktop Action x]\n"
                    "Exec=wrong-too\n");
    EXPECT_EQ(DesktopEntryProgram(folders, "player"), "my player");

    // An X class in capitals finds the entry in lower case.
    system.AddEntry(system.usr(), "gimp.desktop", "[Desktop Entry]\nExec=gimp-2.10 %U\n");
    EXPECT_EQ(DesktopEntryProgram(folders, "Gimp"), "gimp-2.10");

    // Names that would leave the folder are never looked up.
    EXPECT_EQ(DesktopEntryProgram(folders, "../applications/editor"), "");
    EXPECT_EQ(DesktopEntryProgram(folders, ""), "");
    // An entry too large to be real is not read.
    system.AddEntry(system.usr(), "huge.desktop",
                    "[Desktop Entry]\nExec=huge\n" + std::string(300 * 1024, '#'));
    EXPECT_EQ(DesktopEntryProgram(folders, "huge"), "");
}

}  // namespace
}  // namespace vesmar
