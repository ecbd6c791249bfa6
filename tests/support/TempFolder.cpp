#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/TextConversion.h"

namespace vesmar::testing {

namespace {

// Paths are UTF-8 in the tests; the system's own form is built from UTF-16, which is right on
// every system (a narrow path on Windows would be read in the ANSI code page).
std::filesystem::path Native(const std::string& utf8) { return FromUtf8(utf8); }
std::string Utf8(const std::filesystem::path& path) { return ToUtf8(path.u16string()); }

}  // namespace

TempFolder::TempFolder() {
    // A new folder under a random name, for the owner only (what mkdtemp makes).
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "vesmar-test-";
        for (int i = 0; i < 6; ++i) name += kLetters[pick(generator)];
        std::error_code error;
        if (std::filesystem::create_directory(base / name, error)) {
            std::filesystem::permissions(base / name, std::filesystem::perms::owner_all);
            m_path = Utf8(base / name);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Native(m_path), ignored);
}

std::string TempFolder::Utf8Path(std::string_view name) const {
    return m_path + "/" + std::string(name);
}

std::u16string TempFolder::Path(std::string_view name) const { return FromUtf8(Utf8Path(name)); }

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Native(m_path)))
        names.push_back(Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::byte> ReadBytes(const std::string& path) {
    std::ifstream file(Native(path), std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(text.size());
    std::transform(text.begin(), text.end(), bytes.begin(),
                   [](char c) { return static_cast<std::byte>(c); });
    return bytes;
}

void WriteBytes(const std::string& path, std::span<const std::byte> bytes) {
    std::ofstream file(Native(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::vector<std::byte> HexBytes(std::string_view hex) {
    std::vector<std::byte> bytes;
    std::string digits;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        digits += c;
        if (digits.size() == 2) {
            bytes.push_back(static_cast<std::byte>(std::stoi(digits, nullptr, 16)));
            digits.clear();
        }
    }
    if (!digits.empty()) throw std::invalid_argument("odd number of hex digits");
    return bytes;
}

}  // namespace vesmar::testing
