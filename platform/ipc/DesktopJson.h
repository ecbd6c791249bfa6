// JSON from a desktop's IPC, read without trusting it: invalid UTF-8 (a title copied from an X11
// client as it was) turns into U+FFFD instead of failing the whole message, a parse error gives
// a discarded value instead of an exception, and titles are cut as soon as they are read.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/WindowSystem.h"

namespace vesmar {

// The value of text; is_discarded() when it is not JSON.
nlohmann::json ParseDesktopJson(std::string_view text);

// The caption in member key of object; empty when absent or not a string.
std::u16string CaptionMember(const nlohmann::json& object, const char* key);

// A process id in member key of object: a positive integer that fits; nothing otherwise.
std::optional<ProcessId> PidMember(const nlohmann::json& object, const char* key);

// A string member; empty when absent or not a string.
std::string StringMember(const nlohmann::json& object, const char* key);

}  // namespace vesmar
