#include "report/DecimalText.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vesmar {
namespace {

// A non-negative integer of any size in base 10^9, least significant limb first: the hundredths
// of a large double need more than 128 bits.
class DecimalInteger {
  public:
    explicit DecimalInteger(std::uint64_t value) {
        do {
            m_limbs.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    void Multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : m_limbs) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            m_limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    std::u16string Digits() const {
        std::u16string digits = ToDigits(m_limbs.back(), false);
        for (auto it = m_limbs.rbegin() + 1; it != m_limbs.rend(); ++it)
            digits += ToDigits(*it, true);
        return digits;
    }

  private:
    static constexpr std::uint32_t kBase = 1000000000;

    static std::u16string ToDigits(std::uint32_t limb, bool padded) {
        std::u16string digits;
        do {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + limb % 10));
            limb /= 10;
        } while (limb != 0);
        if (padded) digits.insert(0, 9 - digits.size(), u'0');
        return digits;
    }

    std::vector<std::uint32_t> m_limbs;
};

// round(magnitude * 100) with halves away from zero, computed exactly.
DecimalInteger RoundedHundredths(double magnitude) {
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    // magnitude == mantissa * 2^shift with an integer mantissa below 2^53.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = exponent - 53;

    if (shift >= 0) {
        DecimalInteger hundredths(mantissa);
        for (int i = 0; i < shift; ++i) hundredths.Multiply(2);
        hundredths.Multiply(100);
        return hundredths;
    }
    // mantissa * 100 < 2^60 fits in 64 bits. Divided by 2^61 or more it is below one half, and
    // never exactly one half, since 100 has the factor 25.
    const int divisorBits = -shift;
    if (divisorBits > 60) return DecimalInteger(0);
    const std::uint64_t scaled = mantissa * 100;
    const std::uint64_t half = std::uint64_t{1} << (divisorBits - 1);
    return DecimalInteger((scaled + half) >> divisorBits);
}

}  // namespace

void AppendTwoDecimals(std::u16string& text, double value) {
    if (std::signbit(value)) text += u'-';
    if (std::isnan(value)) {
        text += u"nan";
        return;
    }
    if (std::isinf(value)) {
        text += u"inf";
        return;
    }
    std::u16string digits = RoundedHundredths(std::fabs(value)).Digits();
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), u'0');
    text.append(digits, 0, digits.size() - 2);
    text += u'.';
    text.append(digits, digits.size() - 2, 2);
}

}  // namespace vesmar
