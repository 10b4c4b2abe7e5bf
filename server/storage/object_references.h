#pragma once

// Which stored objects the school's rows name. Rows keep an object's public address (or, in older
// rows, its path); an object no row names is no longer shown anywhere and may be swept.

#include "core/database.h"

#include <QList>
#include <QSet>
#include <QString>

namespace server {

// A data column that may hold an object's address: a text, or a JSON array of objects with a "url".
struct ObjectColumn {
    QString table;
    QString column;
};

// Every column of the data tables that names stored objects. A column added for an upload's address
// belongs here, or the sweep takes its objects away a day after their upload.
const QList<ObjectColumn>& objectColumns();

class ObjectNames {
public:
    // Reads every value of objectColumns(). Throws std::runtime_error.
    static ObjectNames read(Database& db);
    // Whether some row names the object: its "<bucket>/<path>" ends an address (percent-decoded, without
    // its query), or a row holds the path itself.
    bool names(const QString& bucket, const QString& path) const;
    // One value as a row holds it (tests and the reading above).
    void add(const QString& value);

private:
    void addAddress(QString address);
    // The digests of each address's last one to four segments: a digest two texts share only keeps an
    // object that could have gone, never the reverse.
    static constexpr int kMaxKeySegments = 4;
    QSet<size_t> m_tails;
};

} // namespace server
