#pragma once

#include "models/icon_descriptor.h"

#include <QColor>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// A class (section) of the school: one `school_classes` row.
struct SchoolClass {
    static inline const QString defaultSchoolId = QStringLiteral("default_school");

    QString id;
    QString schoolId = defaultSchoolId;
    QString name;
    QColor color;
    IconDescriptor icon;

    // Throws models::ReadError when `id` or `name` is not text or `color` is not a number.
    static SchoolClass fromJson(const QJsonObject& row);

    // The row of a new class: id, the given school, name, colour, icon code and family (never the
    // icon package).
    QJsonObject toInsertJson(const QString& schoolId) const;
    // The columns an edit writes: name, colour, icon code and family.
    QJsonObject toUpdateJson() const;

    // The colour as stored: its 32-bit ARGB value as a signed integer (opaque colours are negative).
    static qint32 storedColor(const QColor& color);
    // Reads the signed and the unsigned 32-bit form alike.
    static QColor colorFromStored(qint64 value);

    // "class_" followed by the time in milliseconds since the epoch.
    static QString newId(qint64 msecsSinceEpoch);

    // Value equality: every field counts, so a renamed or recoloured class is a change. Whether two
    // values are the same class is sameClass().
    bool operator==(const SchoolClass&) const = default;
};

// The same class (the same row), whatever its name, colour or icon now.
inline bool sameClass(const SchoolClass& a, const SchoolClass& b) {
    return a.id == b.id;
}

// By id only: equal values have equal ids, and a class keeps its bucket through a rename.
inline size_t qHash(const SchoolClass& schoolClass, size_t seed = 0) {
    return qHash(schoolClass.id, seed);
}

// Five built-in classes of the school "demo_school_1", the last fallback when a class named in a path
// cannot be found.
QList<SchoolClass> defaultClasses();

Q_DECLARE_METATYPE(SchoolClass)
