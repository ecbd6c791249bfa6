#include "platform/ipc/DesktopJson.h"

#include <limits>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

// Most desktop JSON is plain ASCII, which needs no repair.
bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

nlohmann::json ParseDesktopJson(std::string_view text) {
    if (IsAscii(text)) return nlohmann::json::parse(text, nullptr, false);
    // The round trip keeps valid UTF-8 as it is and replaces each malformed sequence with
    // U+FFFD, the way the caption decoder would.
    return nlohmann::json::parse(ToUtf8(FromUtf8(text)), nullptr, false);
}

std::u16string CaptionMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return {};
    return CaptionFromUtf8(found->get_ref<const std::string&>());
}

std::optional<ProcessId> PidMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    const auto pid = found->get<std::int64_t>();
    if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<ProcessId>(pid);
}

std::string StringMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return {};
    return found->get<std::string>();
}

}  // namespace vesmar
