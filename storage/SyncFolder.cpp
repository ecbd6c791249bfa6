/*
 * Names this machine's place in the shared sync folder and claims it. ClassifySyncName decides
 * which names are daily files, reusing the date check in IsLogFileName. SafeMachineName turns a
 * host name into a single folder name. FormatMachineIni writes the machine.ini text and
 * ParseMachineIni reads it back. ClaimMachineFolder ties these together: it walks candidate names
 * until it finds a folder that is free or already holds this id. ListSyncedMachines reads each
 * machine folder's ini to report its id.
 */
#include "storage/SyncFolder.h"

#include <algorithm>
#include <random>

#include "platform/TextConversion.h"
#include "storage/LogLocation.h"
#include "storage/TimelineFile.h"

namespace vesmar {
namespace {

constexpr std::size_t kMaxNameUnits = 64;
constexpr std::size_t kMaxIniBytes = 4096;
constexpr int kMaxNameTries = 99;

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

// True for "yy_mm_dd_Timeline.log"; IsLogFileName knows the two table kinds.
bool IsTimelineFileName(std::u16string_view name) {
    constexpr std::u16string_view kSuffix = u"_Timeline.log";
    // The date is always eight units, so the only valid length is 8 plus the 13-unit suffix.
    // "24_03_05_Timeline.log" is 21 units long.
    if (name.size() != 8 + kSuffix.size() || !name.ends_with(kSuffix)) return false;
    // Putting a table kind in place of Timeline lets IsLogFileName check the yy_mm_dd digits and
    // underscores, so that check exists in one place only.
    std::u16string asTable(name.substr(0, 8));
    asTable += u"_Caption.log";
    return IsLogFileName(asTable);
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool IsHexId(std::string_view id) {
    // Only lower-case hex passes, which is the form NewMachineId writes. An id with upper-case
    // letters is refused.
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::u16string WithSlash(std::u16string path) {
    if (path.empty() || path.back() != u'/') path += u'/';
    return path;
}

}  // namespace

SyncNameKind ClassifySyncName(std::u16string_view name) {
    // This test runs first, so a conflict name is kConflict whatever else it matches.
    if (Contains(name, u".sync-conflict-") || Contains(name, u"conflicted copy"))
        return SyncNameKind::kConflict;
    if (IsLogFileName(name) || IsTimelineFileName(name)) return SyncNameKind::kDay;
    return SyncNameKind::kOther;
}

std::u16string SyncMachinesFolder(std::u16string_view syncFolder) {
    std::u16string folder(syncFolder);
    std::replace(folder.begin(), folder.end(), u'\\', u'/');
    return WithSlash(std::move(folder)) + u"Vesmar/";
}

std::u16string SafeMachineName(std::u16string_view hostName) {
    std::u16string name;
    for (const char16_t c : hostName) {
        // The cap is checked before each append, so at most 64 units are kept before the dots are
        // trimmed.
        if (name.size() == kMaxNameUnits) break;
        const bool ascii = c < 0x80;
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        // Outside ASCII only letters of the scripts people name machines in; never a control,
        // a separator or a surrogate half that the cut could leave alone.
        const bool wide = !ascii && c >= 0xA0 && (c < 0xD800 || c > 0xDFFF) && c != 0xFEFF;
        name += (kept || wide) ? c : u'_';
    }
    while (!name.empty() && name.front() == u'.') name.erase(0, 1);
    while (!name.empty() && name.back() == u'.') name.pop_back();
    if (name.empty()) return u"machine";
    return name;
}

std::optional<std::u16string> MachineIdentityBeside(const std::optional<std::u16string>& settings) {
    // A path with no '/' has no folder to hold machine.ini. "/home/a/.config/vesmar/vesmar.conf"
    // gives "/home/a/.config/vesmar/machine.ini".
    if (!settings || settings->find(u'/') == std::u16string::npos) return std::nullopt;
    return settings->substr(0, settings->rfind(u'/') + 1) + std::u16string(kMachineIniName);
}

std::string NewMachineId() {
    std::random_device device;
    std::string id;
    constexpr char kDigits[] = "0123456789abcdef";
    for (int part = 0; part < 4; ++part) {
        // Each of four 32-bit draws is written as eight hex digits, lowest nibble first. That
        // makes the 32 digits IsHexId requires.
        std::uint32_t bits = device();
        for (int i = 0; i < 8; ++i, bits >>= 4) id += kDigits[bits & 0xF];
    }
    return id;
}

std::string FormatMachineIni(const MachineIdentity& identity) {
    return "[machine]\nid = " + identity.id + "\nname = " + ToUtf8(identity.name) + "\n";
}

std::optional<MachineIdentity> ParseMachineIni(std::string_view text) {
    MachineIdentity identity;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        // Group lines and lines without '=' are passed over. A repeated key keeps its last value.
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (key == "id") identity.id = std::string(value);
        // The name is cleaned again on reading, so a hand-edited name holding separators still
        // gives one folder name.
        if (key == "name") identity.name = SafeMachineName(FromUtf8(value));
    }
    if (!IsHexId(identity.id)) return std::nullopt;
    return identity;
}

std::optional<MachineIdentity> ReadMachineIni(IFileSystem& files, const std::u16string& path) {
    std::vector<std::byte> content;
    if (!files.ReadWholeFile(path, content, kMaxIniBytes).ok()) return std::nullopt;
    return ParseMachineIni(
        std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

std::optional<MachineChoice> ClaimMachineFolder(IFileSystem& files,
                                                const std::u16string& machinesFolder,
                                                std::u16string_view wanted, const std::string& id) {
    const std::u16string base = SafeMachineName(wanted);
    const std::u16string parent = WithSlash(machinesFolder);
    // n = 1 tries wanted itself, n = 2 tries wanted-2, and so on up to wanted-99.
    for (int n = 1; n <= kMaxNameTries; ++n) {
        std::u16string name = base;
        if (n > 1) name += u"-" + FromUtf8(std::to_string(n));
        const std::u16string folder = parent + name + u'/';
        const std::u16string iniPath = folder + std::u16string(kMachineIniName);
        std::vector<std::byte> content;
        const FileResult read = files.ReadWholeFile(iniPath, content, kMaxIniBytes);
        // An ini carrying our own id means an earlier run claimed this folder. It is reused as it
        // stands and its machine.ini is not rewritten.
        if (read.ok()) {
            const std::optional<MachineIdentity> owner = ParseMachineIni(
                std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
            if (!owner || owner->id != id) continue;  // another machine's, or not ours to mend
        } else if (read.stage == FileResult::Stage::kOpen &&
                   (read.cause == FileCause::kFileNotFound || read.cause == FileCause::kBadPath)) {
            // Only a file missing at open means the name is free. The folder is created first so
            // that the ini has somewhere to go.
            files.CreateFolder(folder);
            const std::string ini = FormatMachineIni({id, name});
            if (!files.ReplaceWholeFile(iniPath, std::as_bytes(std::span(ini))).ok())
                return std::nullopt;
        } else {
            // Any other read failure ends the search instead of trying the next name. A folder
            // whose ini cannot be read is therefore never treated as free and written over.
            return std::nullopt;
        }
        MachineChoice choice{name, folder, {}};
        // The note is set only when the wanted name was passed over for a numbered one.
        if (n > 1) {
            choice.note = u"the machine name " + base + u" is taken by another machine; " +
                          u"this machine writes as " + name;
        }
        return choice;
    }
    return std::nullopt;
}

std::optional<std::vector<SyncedMachine>> ListSyncedMachines(IFileSystem& files,
                                                             const std::u16string& machinesFolder) {
    const auto entries = files.ListFolder(machinesFolder);
    if (!entries) return std::nullopt;
    const std::u16string parent = WithSlash(machinesFolder);
    std::vector<SyncedMachine> machines;
    for (const FolderEntry& entry : *entries) {
        if (!entry.folder || entry.name.starts_with(u'.')) continue;
        SyncedMachine machine{entry.name, parent + entry.name + u'/', {}};
        if (const auto identity =
                ReadMachineIni(files, machine.folder + std::u16string(kMachineIniName))) {
            machine.id = identity->id;
        }
        machines.push_back(std::move(machine));
    }
    // The sort compares UTF-16 code units, so names in upper case come before names in lower case.
    std::sort(machines.begin(), machines.end(),
              [](const SyncedMachine& a, const SyncedMachine& b) { return a.name < b.name; });
    return machines;
}

}  // namespace vesmar
