// A fresh real folder for one test (owner-only, under the system's temporary folder), removed
// with its contents when the test ends, plus byte-level helpers for the files in it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesmar::testing {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a trailing '/'.
    const std::string& path() const { return m_path; }
    // The path of name inside the folder, in UTF-8 and in the UTF-16 the storage API takes.
    std::string Utf8Path(std::string_view name) const;
    std::u16string Path(std::string_view name) const;
    // The names of everything in the folder, sorted.
    std::vector<std::string> Names() const;

  private:
    std::string m_path;
};

std::vector<std::byte> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::span<const std::byte> bytes);

// Bytes from hex text such as "0C 00 00 00"; whitespace between the pairs is ignored.
std::vector<std::byte> HexBytes(std::string_view hex);

}  // namespace vesmar::testing
