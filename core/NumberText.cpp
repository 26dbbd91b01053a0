#include "NumberText.h"

#include "FormatSettings.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

constexpr int kSignificantDigits = 18;
constexpr int kExponentStop = 500;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

struct Decimal {
    bool negative = false;
    std::string digits;    // kSignificantDigits digits, the first non-zero unless the value is 0
    int pointPosition = 0; // digits before the decimal point
};

// The C library's printf and strtod follow the process's C locale, which the toolkit sets
// from the environment: under tr_TR their decimal mark is ",". The charconv routines never
// look at a locale.
Decimal toDecimal(long double value)
{
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                       kSignificantDigits - 1);
    Decimal d;
    const char *p = buf;
    const char *const end = written.ptr;
    if (p < end && *p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    int exponent = 0;
    if (p < end && *p == 'e') {
        ++p;
        if (p < end && *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    d.pointPosition = exponent + 1;
    return d;
}

// Rounds half away from zero so that `decimals` digits stay after the point.
void roundTo(Decimal &d, int decimals)
{
    const int keep = d.pointPosition + decimals;
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits = "0";
        d.pointPosition = 1;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && d.digits[static_cast<size_t>(i)] == '9'; --i)
            d.digits[static_cast<size_t>(i)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPosition;
        }
    }
}

QString grouped(const std::string &intDigits, const QString &separator)
{
    QString out;
    const int n = static_cast<int>(intDigits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += QChar::fromLatin1(intDigits[static_cast<size_t>(i)]);
    }
    return out;
}

QString scientific(const Decimal &d, const FormatSettings &settings)
{
    std::string mantissa = d.digits;
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += QChar::fromLatin1(mantissa[0]);
    if (mantissa.size() > 1)
        out += settings.decimalSeparator + QString::fromLatin1(mantissa.c_str() + 1);
    out += QStringLiteral("E+") + QString::number(d.pointPosition - 1);
    return out;
}

// The text as a long double, as std::from_chars reads it. MinGW's from_chars reports "out of
// range" past double's range, where the extended type still holds the value; its strtold
// reads the whole range. The text is digits, a sign and an exponent: no locale applies.
std::from_chars_result longDoubleFrom(const std::string &text, long double &value)
{
#ifdef __MINGW32__
    char *end = nullptr;
    errno = 0;
    value = std::strtold(text.c_str(), &end);
    const std::errc error = errno == ERANGE       ? std::errc::result_out_of_range
                            : end == text.c_str() ? std::errc::invalid_argument
                                                  : std::errc();
    return {text.data() + (end - text.c_str()), error};
#else
    return std::from_chars(text.data(), text.data() + text.size(), value);
#endif
}

// Digits (with an optional leading "-") times ten to `exponent`, correctly rounded.
std::optional<long double> toValue(const std::string &digits, long long exponent)
{
    // Far outside the range the answer needs no conversion: a reading of megabytes of digits
    // would otherwise be converted in full only to overflow.
    const auto first = digits.find_first_not_of("-0");
    if (first != std::string::npos) {
        const long long magnitude = exponent + static_cast<long long>(digits.size() - first);
        if (magnitude > LDBL_MAX_10_EXP + 2)
            return std::nullopt;
        if (magnitude < LDBL_MIN_10_EXP - LDBL_DIG - 40)
            return digits.front() == '-' ? -0.0L : 0.0L;
    }
    char exponentText[24];
    const auto exponentEnd =
        std::to_chars(exponentText, exponentText + sizeof exponentText, exponent).ptr;
    const std::string text = digits + 'e' + std::string(exponentText, exponentEnd);
    long double value = 0;
    const auto [end, error] = longDoubleFrom(text, value);
    if (error == std::errc::result_out_of_range) {
        // The library reports an underflow like an overflow; only the overflow fails.
        // A zero is never out of range, so a non-zero digit is there.
        const long long magnitude = exponent + static_cast<long long>(digits.size() - first);
        if (magnitude > 0)
            return std::nullopt;
        return digits.front() == '-' ? -0.0L : 0.0L;
    }
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<long double> tryReadNumber(QStringView text, QStringView decimalSeparator)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    std::string mantissa;
    mantissa.reserve(size_t(n - i) + 1);
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            mantissa += '-';
        ++i;
    }
    bool readSomething = false;
    long long exponent = 0;
    for (; i < n && isDigit(text[i]); ++i) {
        mantissa += static_cast<char>(text[i].unicode());
        readSomething = true;
    }
    if (!decimalSeparator.isEmpty() && text.mid(i).startsWith(decimalSeparator)) {
        i += decimalSeparator.size();
        readSomething = true;
        for (; i < n && isDigit(text[i]); ++i) {
            mantissa += static_cast<char>(text[i].unicode());
            --exponent;
        }
    }
    if (!readSomething)
        return std::nullopt;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negative = text[i] == u'-';
            ++i;
        }
        int written = 0;
        for (; i < n && isDigit(text[i]) && written < kExponentStop; ++i)
            written = written * 10 + (text[i].unicode() - u'0');
        if (i < n && isDigit(text[i]))
            return std::nullopt;
        exponent += negative ? -written : written;
    }
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n)
        return std::nullopt;

    if (mantissa.empty() || mantissa == "-")
        mantissa += '0';
    return toValue(mantissa, exponent);
}

long double readNumber(QStringView text, const FormatSettings &settings)
{
    return tryReadNumber(text, settings.decimalSeparator).value_or(0.0L);
}

QString formatNumber(long double value, int decimals, Decimals mode, const FormatSettings &settings)
{
    Decimal d = toDecimal(value);
    roundTo(d, decimals);
    if (d.pointPosition > kSignificantDigits)
        return scientific(d, settings);

    std::string intDigits;
    std::string fraction;
    for (int pos = 0; pos < d.pointPosition; ++pos)
        intDigits +=
            pos < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(pos)] : '0';
    for (int pos = d.pointPosition; pos < d.pointPosition + decimals; ++pos)
        fraction += pos >= 0 && pos < static_cast<int>(d.digits.size())
                        ? d.digits[static_cast<size_t>(pos)]
                        : '0';
    const auto firstNonZero = intDigits.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? "0" : intDigits.substr(firstNonZero);
    if (mode == Decimals::AtMost)
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();

    const bool isZero = intDigits == "0" && fraction.find_first_not_of('0') == std::string::npos;
    QString out = d.negative && !isZero ? QStringLiteral("-") : QString();
    out += grouped(intDigits, settings.thousandSeparator);
    if (!fraction.empty())
        out += settings.decimalSeparator + QString::fromLatin1(fraction.c_str());
    return out;
}
