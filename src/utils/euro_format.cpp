#include "utils/euro_format.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace EuroFormat {

qint64 cents(double amount) {
    // Fifteen significant digits drop the binary noise first (2.675 is stored as 2.67499…), so the half cent
    // the amount was written with rounds away from zero as a person would round it.
    return std::llround(QString::number(amount * 100.0, 'g', 15).toDouble());
}

QString plain(double amount) {
    const qint64 c = cents(amount);
    return (c < 0 ? u"-"_s : QString()) + QString::number(std::llabs(c) / 100) + u'.' +
           u"%1"_s.arg(std::llabs(c) % 100, 2, 10, QChar(u'0'));
}

QString prefixed(double amount) {
    return u"€"_s + plain(amount);
}

QString compactSuffix(double amount) {
    QString text = plain(amount);
    if (text.endsWith(u".00"_s)) text.chop(3);
    return text + u"€"_s;
}

QString italian(double amount) {
    const QLocale it(QLocale::Italian, QLocale::Italy);
    return it.toString(double(cents(amount)) / 100.0, 'f', 2) + u" €"_s;
}

double parse(const QString& text, bool* ok) {
    QString t = text.trimmed();
    t.remove(u'€');
    t.remove(QRegularExpression(u"\\s"_s));
    // With both separators the last one is the decimal mark; a lone comma is always decimal.
    const int comma = int(t.lastIndexOf(u','));
    const int dot = int(t.lastIndexOf(u'.'));
    if (comma >= 0 && dot >= 0) {
        if (comma > dot) {
            t.remove(u'.');
            t.replace(u',', u'.');
        } else {
            t.remove(u',');
        }
    } else if (comma >= 0) {
        t.replace(u',', u'.');
    }
    bool good = false;
    const double value = t.toDouble(&good);
    if (ok) *ok = good && !t.isEmpty();
    return good ? value : 0.0;
}

} // namespace EuroFormat
