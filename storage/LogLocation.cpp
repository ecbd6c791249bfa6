#include "storage/LogLocation.h"

#include <cstdio>

namespace vesmar {
namespace {

constexpr std::u16string_view kAppFolder = u"Vesmar/";
constexpr std::u16string_view kLogFolder = u"Log/";
constexpr std::u16string_view kLogExtension = u".log";

std::u16string WithoutTrailingSlashes(std::u16string path) {
    while (!path.empty() && path.back() == u'/') path.pop_back();
    return path;
}

}  // namespace

std::u16string FindLogDir(const IUserFolders& folders) {
    std::u16string dir;
    if (const auto documents = folders.DocumentsFolder()) {
        dir = WithoutTrailingSlashes(*documents) + u'/' + std::u16string(kAppFolder);
    } else {
        dir = folders.ExecutableFolder();
        if (!dir.empty() && dir.back() != u'/') dir += u'/';
    }
    return dir + std::u16string(kLogFolder);
}

void CreateLogDir(const IUserFolders& folders, IFileSystem& files) {
    if (const auto documents = folders.DocumentsFolder()) {
        // Unlike on other desktops, the documents folder may not exist yet on a fresh Linux
        // account (it is only a name in user-dirs.dirs until someone creates it); without it
        // every save would fail.
        const std::u16string base = WithoutTrailingSlashes(*documents);
        if (!base.empty()) files.CreateFolder(base);
        files.CreateFolder(base + u'/' + std::u16string(kAppFolder));
    }
    // The executable's own folder is taken to exist; only Log is created inside it.
    files.CreateFolder(FindLogDir(folders));
}

std::u16string ResolveLogDir(const IUserFolders& folders, IFileSystem& files) {
    CreateLogDir(folders, files);
    return FindLogDir(folders);
}

std::u16string FormatLogDate(const std::optional<LocalTime>& date) {
    if (!date) return {};
    char text[48];  // room for any three ints, though a real date takes 8
    const int yearInCentury = ((date->year % 100) + 100) % 100;
    const int n =
        std::snprintf(text, sizeof text, "%02d_%02d_%02d", yearInCentury, date->month, date->day);
    if (n <= 0) return {};
    return std::u16string(text, text + n);
}

bool IsLogFileName(std::u16string_view name) {
    constexpr std::size_t kDateUnits = 8;  // yy_mm_dd
    if (name.size() <= kDateUnits + 1) return false;
    for (std::size_t i = 0; i < kDateUnits; ++i) {
        const bool separator = i == 2 || i == 5;
        const char16_t c = name[i];
        if (separator ? c != u'_' : (c < u'0' || c > u'9')) return false;
    }
    if (name[kDateUnits] != u'_') return false;
    const std::u16string_view rest = name.substr(kDateUnits + 1);
    for (const std::u16string_view kind : {kCaptionKind, kFilenameKind}) {
        if (rest.size() == kind.size() + kLogExtension.size() && rest.starts_with(kind) &&
            rest.ends_with(kLogExtension)) {
            return true;
        }
    }
    return false;
}

int RemoveLeftoverSaves(IFileSystem& files, const std::u16string& logDir) {
    return files.RemoveLeftoverTemporaries(logDir, IsLogFileName);
}

std::u16string CLogLocation::MakeLogPath(std::u16string_view kind, TimeValue t) const {
    return MakeLogPath(kind, m_clock.ToLocal(t));
}

std::u16string CLogLocation::MakeLogPath(std::u16string_view kind,
                                         const std::optional<LocalTime>& date) const {
    std::u16string path = m_strLogDir;
    path += FormatLogDate(date);
    path += u'_';
    path += kind;
    path += kLogExtension;
    return path;
}

}  // namespace vesmar
