#include "platform/kde/KWinReport.h"

#include <limits>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

// A decimal count without sign or spaces, at most max; nothing otherwise.
std::optional<std::uint64_t> Decimal(std::string_view text, std::uint64_t max) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

// FNV-1a: the same internal id always gives the same window id, with no table to keep.
WindowId HashId(std::string_view id) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : id) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash != 0 ? hash : 1;
}

}  // namespace

std::optional<KWinWindowReport> ParseKWinReport(std::string_view expectedToken,
                                                const KWinReportFields& fields, std::string& why) {
    if (expectedToken.empty() || fields.token != expectedToken) {
        why = "a call from another run's script (wrong token)";
        return std::nullopt;
    }
    const auto pid = Decimal(fields.pid, std::numeric_limits<std::int32_t>::max());
    if (!pid) {
        why = "the process id is not a number";
        return std::nullopt;
    }
    const auto x11Window = Decimal(fields.x11Window, std::numeric_limits<std::uint32_t>::max());
    if (!x11Window) {
        why = "the X11 window id is not a number";
        return std::nullopt;
    }
    if (fields.internalId.size() > kMaxKWinInternalId) {
        why = "the window's internal id is too long";
        return std::nullopt;
    }

    KWinWindowReport report;
    report.pid = static_cast<ProcessId>(*pid);
    report.x11Window = static_cast<std::uint32_t>(*x11Window);
    if (!fields.internalId.empty()) {
        report.window = HashId(fields.internalId);
    } else {
        report.window = report.x11Window;
    }
    if (report.window == 0) return report;  // no active window: nothing else counts

    // Up to the first zero byte, as an X11 title.
    const std::string_view caption = fields.captionUtf8;
    report.caption = CaptionFromUtf8(caption.substr(0, caption.find('\0')));
    return report;
}

}  // namespace vesmar
