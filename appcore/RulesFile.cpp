/*
 * Locates, reads and parses the rules file beside the settings file, and falls back to the
 * built-in default text whenever the file cannot be read. A missing file, or a missing folder, is
 * created with that default text so that the user has one to edit; any other failure leaves the
 * disk alone. Every problem, whether from parsing or from the file system, returns as a message
 * line naming the path in RulesRead.problems.
 */
#include "appcore/RulesFile.h"

#include <cstddef>
#include <span>

#include "platform/TextConversion.h"

namespace vesmar {

namespace {

// Far more than any hand-written list of rules; a larger file is refused unread.
constexpr std::size_t kMaxRulesBytes = 256 * 1024;

// This text is both written to a new rules file and parsed whenever the file cannot be read; its
// only active rule hides captions that name a private browsing window.
constexpr std::string_view kDefaultRules =
    "# Vesmar's rules: what it may record of the window in front, applied before anything is\n"
    "# written. One rule a line:\n"
    "#\n"
    "#   ACTION  FIELD  PATTERN\n"
    "#\n"
    "#   ACTION   skip  records nothing at all while such a window is in front\n"
    "#            hide  credits the program, with the window's title replaced by\n"
    "#                  \"(hidden by a rule)\"\n"
    "#   FIELD    program  the program's executable name (firefox, soffice.bin, ...)\n"
    "#            caption  the window's title\n"
    "#   PATTERN  a regular expression (PCRE2), found anywhere in the field, in any case\n"
    "#\n"
    "# The first rule that matches decides. Lines starting with # are comments. Vesmar reads\n"
    "# this file again whenever it changes. Examples:\n"
    "#\n"
    "#   skip  program  ^keepassxc$\n"
    "#   hide  caption  ^Inbox\\b\n"
    "#   hide  program  ^(thunderbird|evolution)$\n"
    "\n"
    "# The private windows of the common browsers (Firefox, Chrome, Chromium, Edge, Brave, Opera,\n"
    "# Safari, Epiphany) keep their titles off the disk. To record their titles, put a # in front\n"
    "# of the next line.\n"
    "hide  caption  private browsing|incognito|inprivate|private window|private tab\n";

std::string Located(std::u16string_view path, int line, std::string_view message) {
    std::string text = ToUtf8(path);
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    text += message;
    return text;
}

std::string DescribeFailure(const FileResult& result) {
    // The file system's own text is preferred; without it, the numeric cause is shown.
    if (!result.reason.empty()) return ToUtf8(result.reason);
    return "error " + std::to_string(static_cast<int>(result.cause));
}

RulesRead ParseText(std::string_view text, std::u16string_view path) {
    std::vector<RuleProblem> problems;
    RulesRead read{CWindowRules::Parse(text, problems), {}};
    for (const RuleProblem& problem : problems)
        read.problems.push_back(Located(path, problem.line, problem.message + "; line ignored"));
    return read;
}

}  // namespace

std::string_view DefaultRulesText() { return kDefaultRules; }

std::u16string RulesPathBeside(std::u16string_view settingsPath) {
    // Keeps everything up to and including the last / or \, so "a/b/vesmar.conf" gives "a/b/"
    // followed by kRulesFileName; a path with neither separator gives the bare file name.
    const std::size_t slash = settingsPath.find_last_of(u"/\\");
    const std::u16string_view folder = slash == std::u16string_view::npos
                                           ? std::u16string_view{}
                                           : settingsPath.substr(0, slash + 1);
    return std::u16string(folder) + std::u16string(kRulesFileName);
}

RulesRead LoadRulesFile(IFileSystem& files, std::u16string_view settingsPath) {
    const std::u16string path = RulesPathBeside(settingsPath);
    std::vector<std::byte> content;
    const FileResult read = files.ReadWholeFile(path, content, kMaxRulesBytes);
    if (read.ok()) {
        return ParseText({reinterpret_cast<const char*>(content.data()), content.size()}, path);
    }

    // The defaults are parsed first, so each failure path below returns them.
    RulesRead defaults = ParseText(kDefaultRules, path);
    // A new user may have no settings folder yet either: the open then fails for the folder.
    if (read.stage == FileResult::Stage::kOpen &&
        (read.cause == FileCause::kFileNotFound || read.cause == FileCause::kBadPath)) {
        const std::size_t slash = path.find_last_of(u"/\\");
        // If the folder cannot be made, the write below fails and reports it.
        if (slash != std::u16string::npos) files.CreateFolder(path.substr(0, slash));
        const auto bytes = std::as_bytes(std::span(kDefaultRules.data(), kDefaultRules.size()));
        // The rules returned are the defaults already parsed, not a reread of the file just
        // written.
        const FileResult written = files.ReplaceWholeFile(path, bytes);
        // A failed write still returns the default rules, with one problem line added.
        if (!written.ok()) {
            defaults.problems.push_back(Located(path, 0,
                                                "could not be written (" +
                                                    DescribeFailure(written) +
                                                    "); the default rules apply"));
        }
        return defaults;
    }
    defaults.problems.push_back(Located(
        path, 0, "could not be read (" + DescribeFailure(read) + "); the default rules apply"));
    return defaults;
}

}  // namespace vesmar
