// The number reader against a second, plain reading of its syntax: optional blanks, a sign,
// digits with the decimal separator (at least one of them), an exponent whose digits stop
// counting at 500 and refuse one more, optional blanks. Whatever the syntax takes must read,
// unless the value overflows; whatever it refuses must not.
#include "NumberText.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

bool acceptedBySyntax(const QString &text, QChar separator, bool *huge)
{
    const QString sep = QRegularExpression::escape(QString(separator));
    static QHash<QChar, QRegularExpression> patterns;
    auto found = patterns.find(separator);
    if (found == patterns.end())
        found = patterns.insert(
            separator,
            QRegularExpression(QStringLiteral("^ *[+-]?(?:([0-9]+)(?:") + sep +
                               QStringLiteral("([0-9]*))?|") + sep +
                               QStringLiteral("([0-9]*))(?:[eE]([+-]?)([0-9]*))? *\\z")));
    const QRegularExpressionMatch m = found->match(text);
    if (!m.hasMatch())
        return false;
    const QString exponent = m.captured(5);
    long written = 0;
    qsizetype i = 0;
    for (; i < exponent.size() && written < 500; ++i)
        written = written * 10 + (exponent[i].unicode() - u'0');
    if (i < exponent.size())
        return false;
    // A value this large may overflow; the oracle does not judge that.
    QString digits = m.captured(1) + m.captured(2) + m.captured(3);
    digits.remove(QRegularExpression(QStringLiteral("^0+")));
    const long magnitude =
        m.captured(4) == u"-" ? long(digits.size()) - written : long(digits.size()) + written;
    *huge = magnitude > 4900;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QChar separator = data[0] % 2 ? QChar(u',') : QChar(u'.');
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1),
                                             static_cast<qsizetype>(size - 1));
    bool huge = false;
    const bool syntax = acceptedBySyntax(text, separator, &huge);
    const bool read = tryReadNumber(text, QString(separator)).has_value();
    if (read && !syntax)
        std::abort();
    if (syntax && !read && !huge)
        std::abort();
    return 0;
}
