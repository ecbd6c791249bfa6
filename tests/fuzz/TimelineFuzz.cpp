// Feeds arbitrary bytes to the timeline reader. Besides the sanitizers' checks, the reader must
// read the same spans from the bytes up to where it says the whole records end, and spans
// written again by an encoder must read back as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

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

    const TimelineContent prefix = ParseTimeline(content.first(read.validBytes));
    Require(prefix.spans == read.spans);

    CTimelineEncoder encoder;
    std::vector<std::byte> written;
    for (const TimelineSpan& span : read.spans) encoder.Encode(span, written);
    const TimelineContent again = ParseTimeline(written);
    Require(again.status ==
            (read.spans.empty() ? TimelineContent::Status::kEmpty : TimelineContent::Status::kOk));
    Require(again.spans == read.spans);
    return 0;
}
