#pragma once

// What poppler's tools read out of a PDF, for the invoice tests: its text (pdftotext) and how many
// pictures it holds (pdfimages). Both come with poppler-utils (scripts/setup-deps).

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>
#include <QTest>

namespace pdftest {

using namespace Qt::StringLiterals;

inline QString run(const QString& tool, QStringList arguments, const QByteArray& pdf) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) qFatal("%s is missing: run scripts/setup-deps", qPrintable(tool));
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size()) qFatal("cannot write the PDF");
    file.close();
    arguments.append(file.fileName());
    arguments.append(u"-"_s);
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text, page by page (a form feed after each page).
inline QStringList pages(const QByteArray& pdf) {
    QStringList pages = run(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s}, pdf).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

inline QString text(const QByteArray& pdf) {
    return pages(pdf).join(u'\f');
}

inline int imageCount(const QByteArray& pdf) {
    const QString program = QStandardPaths::findExecutable(u"pdfimages"_s);
    if (program.isEmpty()) qFatal("pdfimages is missing: run scripts/setup-deps");
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size()) qFatal("cannot write the PDF");
    file.close();
    QProcess process;
    process.start(program, {u"-list"_s, file.fileName()});
    process.waitForFinished(30000);
    // Two heading lines, then one line per picture (a soft mask counts as one more).
    int count = 0;
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (lines.at(i).contains(u" image "_s)) ++count;
    return count;
}

} // namespace pdftest
