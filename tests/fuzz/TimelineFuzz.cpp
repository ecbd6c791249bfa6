// Feeds arbitrary bytes to the timeline reader. Besides the sanitizers' checks, the reader must
// read the same spans from the bytes up to where it says the whole records end, and spans
// written again by an encoder must read back as they were. What the reader holds must stay in
// proportion to the file: spans and texts, each counted once, a few times the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "storage/TimelineFile.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesmar;
    const std::span<const std::byte> content(reinterpret_cast<const std::byte*>(data), size);
    const TimelineContent read = ParseTimeline(content);
    Require(read.validBytes <= size);
    if (read.status == TimelineContent::Status::kOk) Require(read.validBytes == size);

    // The smallest span record takes 8 bytes and the smallest text 7, a span is held in 40 bytes
    // and a text in a string of 32 plus two bytes a UTF-8 byte; vectors grow to twice what they
    // hold.
    std::size_t held =
        read.spans.capacity() * sizeof(StoredSpan) + read.texts.capacity() * sizeof(std::u16string);
    for (const std::u16string& text : read.texts) held += text.capacity() * sizeof(char16_t);
    Require(read.spans.size() <= timelineformat::kMaxSpans);
    Require(held <= 64 * size + 4096);

    const TimelineContent prefix = ParseTimeline(content.first(read.validBytes));
    Require(prefix.spans == read.spans);

    CTimelineEncoder encoder;
    std::vector<std::byte> written;
    const std::vector<TimelineSpan> spans = read.ExpandAll();
    for (const TimelineSpan& span : spans) encoder.Encode(span, written);
    const TimelineContent again = ParseTimeline(written);
    Require(again.status ==
            (read.spans.empty() ? TimelineContent::Status::kEmpty : TimelineContent::Status::kOk));
    Require(again.ExpandAll() == spans);
    return 0;
}
