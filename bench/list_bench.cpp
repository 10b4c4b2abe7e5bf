// The searchable list with 2,000 rows, offscreen: the time to first show, the time one keystroke's
// filter takes (the search itself, without the typing delay), and the memory the list holds.
// Run by hand: build/bench/list_bench

#include "theme/material_icons.h"
#include "theme/palette.h"
#include "widgets/list_tile.h"
#include "widgets/searchable_list.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// One item of the list: `id` identifies it, `name` is the text the search matches, and `detail` is
// the tile's second line.
struct Row {
    QString id;
    QString name;
    QString detail;
    bool operator==(const Row&) const = default;
};

// Resident memory in kilobytes (Linux).
long residentKb() {
    // Returns 0 when the file cannot be read or has no VmRSS line, so the memory figure below then
    // means nothing.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // A line reads like "VmRSS:   51234 kB": mid(6) drops the label, and the first space-separated
    // field is the number of kilobytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Nanoseconds as a fractional millisecond, so a filter that takes well under 1 ms still shows,
// e.g. 1,500,000 ns gives 1.5.
double ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList names{u"Nicolò"_s, u"Chloé"_s, u"Anna"_s, u"Luca"_s, u"Giulia"_s, u"Matteo"_s};
    const QStringList surnames{u"Rossi"_s, u"Bianchi"_s, u"Verdi"_s, u"Neri"_s, u"Esposito"_s};
    QList<Row> rows;
    // Row 8 is named "Anna Bianchi 8" (names[8 % 6], surnames[(8 / 7) % 5]) with detail "Sezione
    // 8"; the surname changes only every seven rows.
    for (int i = 0; i < 2000; ++i)
        rows.append(
            {QString::number(i),
             names[i % names.size()] + u' ' + surnames[(i / 7) % surnames.size()] + u' ' + QString::number(i),
             u"Sezione %1"_s.arg(i % 9)});

    QWidget window;
    window.resize(420, 900);
    auto* column = new QVBoxLayout(&window);
    window.show();
    // The empty window is shown and settled before the baseline, so its own memory is left out of
    // the list's figure.
    app.processEvents();
    const long before = residentKb();

    SearchableListOptions<Row> options;
    options.id = [](const Row& r) { return r.id; };
    options.searchKey = [](const Row& r) { return r.name; };
    options.makeRow = [](const Row& r) {
        auto* tile = new ListTile(r.name, {r.detail});
        tile->setLeadingIcon(MaterialIcons::person, QColor::fromRgba(Palette::blue500));
        tile->setChevron(true);
        return tile;
    };
    options.look.ownScroll = true;
    options.look.showCount = true;

    QElapsedTimer timer;
    // The first-show time spans building the list, handing it the rows, layout and the first
    // paint.
    timer.start();
    auto* list = new SearchableList<Row>(options);
    list->setItems(rows);
    column->addWidget(list);
    app.processEvents();
    window.grab(); // lays out and paints what is in view
    const double firstShow = ms(timer);
    app.processEvents();
    const long after = residentKb();

    // Each prefix of a search, as typed key by key; then the same back to nothing.
    const QString typed = u"giulia ver"_s;
    QList<double> keys;
    // "giulia ver" has 10 characters: 10 timings going forward, then 10 going back (the last one
    // with empty text), 20 in all.
    for (qsizetype n = 1; n <= typed.size(); ++n) {
        timer.restart();
        list->setSearchText(typed.left(n));
        window.grab();
        keys.append(ms(timer));
    }
    for (qsizetype n = typed.size() - 1; n >= 0; --n) {
        timer.restart();
        list->setSearchText(typed.left(n));
        window.grab();
        keys.append(ms(timer));
    }
    // Once sorted, keys[size / 2] is the median (keys[10] of 20) and the last entry is the worst.
    std::sort(keys.begin(), keys.end());

    QTextStream out(stdout);
    out << "rows: " << rows.size() << ", rows made at first show: " << list->madeRowCount() << "\n";
    out << "first show: " << QString::number(firstShow, 'f', 1) << " ms (target <= 150)\n";
    out << "keystroke filter: median " << QString::number(keys[keys.size() / 2], 'f', 2) << " ms, worst "
        << QString::number(keys.last(), 'f', 2) << " ms over " << keys.size() << " keys (target <= 16)\n";
    // The kilobyte difference divided by 1024 gives megabytes; it comes out negative if the
    // process gave memory back meanwhile.
    out << "memory for the list: " << QString::number((after - before) / 1024.0, 'f', 1)
        << " MB (target <= 30)\n";
    return 0;
}
