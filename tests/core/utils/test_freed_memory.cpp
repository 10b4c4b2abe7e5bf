#include "test_registry.h"
#include "utils/freed_memory.h"

#include <QFile>
#include <QTest>
#include <memory>
#include <vector>

class FreedMemoryTest : public QObject {
    Q_OBJECT

private:
    static double residentMb() {
        QFile status(QStringLiteral("/proc/self/statm"));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        return status.readAll().split(' ').value(1).toDouble() * 4096 / (1 << 20);
    }

private Q_SLOTS:
    void returnsOnlyMuchFreedMemory_data() {
        QTest::addColumn<int>("freedMb");
        QTest::addColumn<bool>("returned");
        // An ordinary page leaves a few megabytes: kept for the next one. A long list leaves tens.
        QTest::newRow("a page's worth") << 8 << false;
        QTest::newRow("a long list's worth") << 64 << true;
    }
    void returnsOnlyMuchFreedMemory() {
#ifndef __GLIBC__
        QSKIP("the allocator here does not tell what it holds free");
#endif
        QFETCH(int, freedMb);
        QFETCH(bool, returned);
        returnFreedMemory(0);

        // Blocks a page's widgets are made of, among others that stay (every 64th) so that the freed ones
        // are not all at the heap's end, which the allocator gives back by itself: what a closed page leaves.
        std::vector<std::unique_ptr<char[]>> freed, staying;
        for (int i = 0; i < freedMb * 256; ++i) {
            auto& into = i % 64 == 63 ? staying : freed;
            into.emplace_back(new char[4096]);
            std::fill_n(into.back().get(), 4096, char(i));
        }
        const double before = residentMb();
        freed.clear();
        QVERIFY(freedMemoryHeld() >= (std::size_t(freedMb) << 20) * 9 / 10);

        QCOMPARE(returnFreedMemory(), returned);
        const double given = before - residentMb();
        if (returned)
            QVERIFY2(given > freedMb * 0.8, qPrintable(QStringLiteral("%1 MB given back").arg(given)));
        else
            QVERIFY2(given < 1, qPrintable(QStringLiteral("%1 MB given back").arg(given)));
    }
};

PIMBROOK_TEST_CLASS(FreedMemoryTest)
#include "test_freed_memory.moc"
