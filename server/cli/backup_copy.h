#pragma once

// What `backup` copies: the database from one SQLite snapshot, then the secret, the certificate and the
// file of every object a row of that snapshot names. An object overwritten or deleted after the
// snapshot no longer has the file its row names: its row in the copy takes the version the server has
// now (or goes, with the object), so that every row of the copy names a file the copy holds.

#include <QString>
#include <QTextStream>

namespace server::cli {

// Copies the data folder `data` into the empty folder `to`. Returns false after saying what failed.
bool copyDataFolder(const QString& data, const QString& to, QTextStream& err);

} // namespace server::cli
