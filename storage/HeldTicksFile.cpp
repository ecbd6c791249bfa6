/*
 * Encodes held runs into the held-ticks format and decodes them strictly, rejecting the whole
 * content on any flaw; CHeldTicksFile applies the two to one file. Read decodes the whole file and
 * keeps its bytes in m_written. Write encodes the runs and compares them with m_written, so the
 * file is replaced only when its bytes would change. A file that could not be decoded sets
 * m_bDamaged, which makes the next Write replace it even with no runs.
 */
#include "storage/HeldTicksFile.h"

#include <algorithm>
#include <cstring>

#include "storage/LittleEndian.h"

namespace vesmar {
namespace {

constexpr std::uint8_t kNoWindow = 0;
constexpr std::uint8_t kWindow = 1;

void PutText(std::vector<std::byte>& out, std::u16string_view text) {
    // Texts longer than kMaxTextUnits are cut so that their length fits the 16-bit prefix.
    const std::size_t units = std::min(text.size(), heldformat::kMaxTextUnits);
    const std::size_t at = out.size();
    out.resize(at + 2 + 2 * units);
    std::byte* p = le::Store(out.data() + at, static_cast<std::uint16_t>(units));
    le::StoreUnits(p, text.substr(0, units));
}

// Reads from a span, failing once any read would run past its end.
class Reader {
  public:
    explicit Reader(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    template <typename T>
    std::optional<T> Get() {
        // The size check compares against what is left after m_at, which never moves past the end.
        if (m_bytes.size() - m_at < sizeof(T)) return std::nullopt;
        const T value = le::Load<T>(m_bytes.data() + m_at);
        m_at += sizeof(T);
        return value;
    }
    std::optional<std::u16string> Text() {
        const auto units = Get<std::uint16_t>();
        // Dividing what is left by 2 checks that 2 * units bytes are there; a single odd trailing
        // byte does not count.
        if (!units || (m_bytes.size() - m_at) / 2 < *units) return std::nullopt;
        std::u16string text(*units, u'\0');
        le::LoadUnits(m_bytes.data() + m_at, *units, text.data());
        m_at += 2 * std::size_t{*units};
        return text;
    }
    bool Skip(std::span<const std::byte> expected) {
        if (m_bytes.size() - m_at < expected.size() ||
            std::memcmp(m_bytes.data() + m_at, expected.data(), expected.size()) != 0)
            return false;
        m_at += expected.size();
        return true;
    }
    bool done() const { return m_at == m_bytes.size(); }

  private:
    std::span<const std::byte> m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

std::vector<std::byte> EncodeHeldRuns(std::span<const HeldRun> runs) {
    std::vector<std::byte> out(std::begin(heldformat::kMagic), std::end(heldformat::kMagic));
    // Runs beyond kMaxRuns are dropped, so the count written stays within the limit DecodeHeldRuns
    // accepts.
    const std::size_t count = std::min<std::size_t>(runs.size(), heldformat::kMaxRuns);
    std::byte fixed[8];
    le::Store(fixed, static_cast<std::uint32_t>(count));
    out.insert(out.end(), fixed, fixed + 4);
    for (const HeldRun& run : runs.first(count)) {
        for (const std::int64_t value : {run.start, run.end, run.seconds}) {
            le::Store(fixed, value);
            out.insert(out.end(), fixed, fixed + 8);
        }
        // The flag byte tells the reader whether caption and program texts follow.
        out.push_back(std::byte{run.window ? kWindow : kNoWindow});
        if (run.window) {
            PutText(out, run.window->caption);
            PutText(out, run.window->program);
        }
    }
    return out;
}

std::optional<std::vector<HeldRun>> DecodeHeldRuns(std::span<const std::byte> content) {
    Reader in(content);
    if (!in.Skip(heldformat::kMagic)) return std::nullopt;
    const auto count = in.Get<std::uint32_t>();
    if (!count || *count > heldformat::kMaxRuns) return std::nullopt;
    std::vector<HeldRun> runs;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto start = in.Get<std::int64_t>();
        const auto end = in.Get<std::int64_t>();
        const auto seconds = in.Get<std::int64_t>();
        const auto flag = in.Get<std::uint8_t>();
        // Any flag other than 0 or 1 makes the whole file unreadable.
        if (!flag || *flag > kWindow) return std::nullopt;
        HeldRun run{*start, *end, *seconds, std::nullopt};
        if (*flag == kWindow) {
            auto caption = in.Text();
            auto program = in.Text();
            if (!program) return std::nullopt;
            run.window = WindowKeys{std::move(*caption), std::move(*program)};
        }
        // A run that ends before it starts, or has negative seconds, rejects the whole file.
        if (run.end < run.start || run.seconds < 0) return std::nullopt;
        runs.push_back(std::move(run));
    }
    // Bytes left over after the counted runs also reject the file.
    if (!in.done()) return std::nullopt;
    return runs;
}

std::vector<HeldRun> CHeldTicksFile::Read() {
    std::vector<std::byte> content;
    // A missing or unreadable file leaves m_written unset and is not marked damaged.
    if (!m_files.ReadWholeFile(m_strPath, content, heldformat::kMaxFileBytes).ok()) return {};
    std::optional<std::vector<HeldRun>> runs = DecodeHeldRuns(content);
    if (!runs) {
        // Being marked damaged stops Write from treating an empty run list as already written, so
        // the bad file gets replaced.
        m_bDamaged = true;
        return {};
    }
    // The bytes just read are what the file holds, so writing the same runs back is skipped.
    m_written = std::move(content);
    return std::move(*runs);
}

FileResult CHeldTicksFile::Write(std::span<const HeldRun> runs) {
    std::vector<std::byte> content = EncodeHeldRuns(runs);
    // No file and nothing held is the same as an empty file: nothing to write then either.
    if (!m_written && !m_bDamaged && runs.empty()) m_written = content;
    // Equal bytes mean the file already holds these runs, so nothing is written.
    if (m_written == content) return {};
    FileResult result = m_files.ReplaceWholeFile(m_strPath, content);
    // After a failed replace, m_written keeps the old bytes, so the next Write tries again.
    if (result.ok()) m_written = std::move(content);
    return result;
}

}  // namespace vesmar
