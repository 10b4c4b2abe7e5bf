#pragma once

// Records as the rule tests build them.

#include "models/school_class.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace servicestest {

// Class `id`, named "Sezione <id>".
inline SchoolClass sectionClass(const QString& id) {
    SchoolClass c;
    c.id = id;
    c.name = QStringLiteral("Sezione ") + id;
    return c;
}

// One record per spec, each made by `make`.
template <typename T> QList<T> many(const QStringList& specs, T (*make)(const QString&)) {
    QList<T> list;
    for (const QString& spec : specs)
        list.append(make(spec));
    return list;
}

} // namespace servicestest
