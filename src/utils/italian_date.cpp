/*
 * Formats dates and times with the Italian locale after translating ICU pattern letters into Qt's;
 * toQtPattern walks the pattern once, copying quoted literals and rewriting runs of one letter,
 * and every format overload goes through it.
 */
#include "utils/italian_date.h"

using namespace Qt::StringLiterals;

namespace ItalianDate {

QLocale locale() {
    return QLocale(QLocale::Italian, QLocale::Italy);
}

QString toQtPattern(const QString& icu) {
    QString out;
    int i = 0;
    const int n = int(icu.size());
    while (i < n) {
        const QChar c = icu.at(i);
        // An unclosed quote runs to the end: j reaches n, qMin keeps the copy inside the string
        // and i moves past the end.
        if (c == u'\'') {
            // Quoted literal: copied as is (Qt uses the same quoting, '' for a quote).
            int j = i + 1;
            while (j < n) {
                if (icu.at(j) == u'\'') {
                    // A doubled quote inside a literal is an escaped quote, not its end.
                    if (j + 1 < n && icu.at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += icu.mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        int j = i;
        while (j < n && icu.at(j) == c)
            ++j;
        const int run = j - i;
        if (c == u'E') {
            out += run >= 4 ? u"dddd"_s : u"ddd"_s;
        } else if (c == u'L') {
            out += QString(run, u'M'); // stand-alone month
        } else if (c == u'y' && run != 2) {
            out += u"yyyy"_s;
        } else if (c == u'a') {
            // ICU's a becomes Qt's AP, the upper-case AM/PM marker.
            out += u"AP"_s;
        } else {
            out += icu.mid(i, run);
        }
        i = j;
    }
    return out;
}

QString format(const QDate& date, const QString& icuPattern) {
    return locale().toString(date, toQtPattern(icuPattern));
}

QString format(const QDateTime& moment, const QString& icuPattern) {
    return locale().toString(moment, toQtPattern(icuPattern));
}

QString format(const QTime& time, const QString& icuPattern) {
    return locale().toString(time, toQtPattern(icuPattern));
}

QString monthName(int month, QLocale::FormatType type) {
    return locale().standaloneMonthName(month, type);
}

QString dayName(int weekday, QLocale::FormatType type) {
    return locale().standaloneDayName(weekday, type);
}

QString capitalized(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace ItalianDate
