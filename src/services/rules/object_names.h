#pragma once

// Stored files are public by their address: the names of family files (returned documents, invoices,
// diary and activity media, children's photos) carry a random part no one can guess (128 bits, as 32
// lower-case hex digits), put after the upload's time: "<time>_<random>".

#include <QString>

namespace objectNames {

QString unguessable();
// "<msSinceEpoch>_<unguessable()>".
QString timedUnguessable(qint64 msSinceEpoch);

// The extension an object path gets for a picked file: the text after the last "." of the file's own
// name (never of a folder), lower-cased, when it is 1 to 8 letters or digits; else "bin".
QString uploadExtension(const QString& filePath);

} // namespace objectNames
