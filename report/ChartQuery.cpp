/*
 * Writes and reads the query string of a pie chart request. PieChartQuery formats each slice's
 * percent with AppendTwoDecimals and escapes its label with EscapeChartText. ParseChartQuery first
 * collects the four known parameters. It then checks size, kind, values and labels in that order
 * and stops at the first refusal. Labels are split at '|' on the raw text, and only then
 * percent-decoded, checked as UTF-8 and cleaned of characters XML cannot carry.
 */
#include "report/ChartQuery.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/TextConversion.h"
#include "report/ChartLabel.h"
#include "report/DecimalText.h"

namespace vesmar {
namespace {

// Empty pieces are kept: "1,,2" gives three parts, and the empty middle one is then refused as a
// value.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // At the last piece end is npos, so the count is huge and substr takes the rest of the
        // text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Only a whole run of decimal digits in 1..kMaxChartSide is accepted: "", "0", "+5" and "12a" give
// nothing.
std::optional<int> ParseSide(std::string_view digits) {
    int side = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), side);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    if (side < 1 || side > kMaxChartSide) return std::nullopt;
    return side;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsValidUtf8(std::string_view bytes) { return ToUtf8(FromUtf8(bytes)) == bytes; }

// XML 1.0 cannot carry most control characters nor U+FFFE and U+FFFF, even as references.
std::u16string ToXmlSafeText(std::string_view utf8) {
    std::u16string text = FromUtf8(utf8);
    for (char16_t& unit : text) {
        // Tab, newline and carriage return are the only characters below 0x20 that are kept; the
        // rest become U+FFFD.
        const bool control = unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r';
        if (control || unit == 0xFFFE || unit == 0xFFFF) unit = 0xFFFD;
    }
    return text;
}

}  // namespace

std::u16string PieChartQuery(std::span<const PieSlice> slices) {
    std::u16string query = u"chs=1000x300&cht=p3&chd=t:";
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (i != 0) query += u',';
        AppendTwoDecimals(query, slices[i].percent);
    }
    query += u"&chl=";
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (i != 0) query += u'|';
        const std::u16string label = PieSliceLabel(slices[i]);
        if (slices[i].rest) {
            query += label;
            continue;
        }
        std::array<char16_t, kChartTextBufferUnits> escaped{};
        // The result is ignored. When the label does not fit, escaped stays all zeros from its
        // initialiser, so an empty label is appended.
        EscapeChartText(label, escaped);
        // data() is read up to the NUL that EscapeChartText writes after the escaped text.
        query += escaped.data();
    }
    return query;
}

std::variant<ChartRequest, ChartQueryError> ParseChartQuery(std::string_view query) {
    // The length is checked before anything is split.
    if (query.size() > kMaxChartQueryBytes) return ChartQueryError{"request too long"};

    std::optional<std::string_view> size, kind, data, labels;
    for (std::string_view parameter : Split(query, '&')) {
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = parameter.substr(0, equals);
        const std::string_view value = parameter.substr(equals + 1);
        // A repeated parameter keeps its last value.
        if (name == "chs") size = value;
        if (name == "cht") kind = value;
        if (name == "chd") data = value;
        if (name == "chl") labels = value;
    }

    ChartRequest request;
    if (!size) return ChartQueryError{"no size"};
    const std::size_t times = size->find('x');
    if (times == std::string_view::npos) return ChartQueryError{"bad size"};
    const std::optional<int> width = ParseSide(size->substr(0, times));
    const std::optional<int> height = ParseSide(size->substr(times + 1));
    // Each side is at most 1000, so the product cannot overflow int. 1000x300 is exactly the pixel
    // limit, and 1000x301 is refused.
    if (!width || !height || *width * *height > kMaxChartPixels) {
        return ChartQueryError{"bad size"};
    }
    request.width = *width;
    request.height = *height;

    // A missing cht compares unequal to both kinds and is refused.
    if (kind == "p3") {
        request.kind = ChartKind::kPie3D;
    } else if (kind == "p") {
        request.kind = ChartKind::kPie;
    } else {
        return ChartQueryError{"unknown chart type"};
    }

    if (!data || !data->starts_with("t:")) return ChartQueryError{"no text-encoded data"};
    const std::string_view numbers = data->substr(2);
    // A bare "t:" gives a request with no values and no labels rather than an error.
    if (!numbers.empty()) {
        const std::vector<std::string_view> tokens = Split(numbers, ',');
        // The tokens are counted before any of them is converted.
        if (tokens.size() > kMaxChartSlices) return ChartQueryError{"too many slices"};
        for (std::string_view token : tokens) {
            double value = 0;
            const auto [end, error] =
                std::from_chars(token.data(), token.data() + token.size(), value);
            // from_chars accepts "inf" and "nan", which isfinite then refuses. Trailing text such
            // as "1x" is refused as well.
            if (token.empty() || error != std::errc{} || end != token.data() + token.size() ||
                !std::isfinite(value) || value < 0) {
                return ChartQueryError{"bad value"};
            }
            request.values.push_back(value);
        }
    }

    // There is one label per value: surplus labels are dropped and missing ones stay empty.
    request.labels.resize(request.values.size());
    if (labels) {
        const std::vector<std::string_view> parts = Split(*labels, '|');
        for (std::size_t i = 0; i < parts.size() && i < request.labels.size(); ++i) {
            const std::string bytes = PercentDecode(parts[i]);
            // This is checked after decoding, since an escape such as "%ff" makes invalid UTF-8
            // only once it is decoded.
            if (!IsValidUtf8(bytes)) return ChartQueryError{"bad escape in a label"};
            request.labels[i] = ToXmlSafeText(bytes);
        }
    }
    return request;
}

std::string PercentDecode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the '%'. "a%41" gives "aA", while "%4" at the end
        // or "%zz" is kept as written.
        const int high = i + 2 < text.size() && text[i] == '%' ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) {
            bytes += text[i];
            continue;
        }
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

}  // namespace vesmar
