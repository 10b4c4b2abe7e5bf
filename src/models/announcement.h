#pragma once

#include "models/target_audience.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// A notice of the school's board: one `announcements` row.
struct Announcement {
    static inline const QString unknownAuthor = QStringLiteral("Sconosciuto");

    QString id;
    QString title;
    QString content;
    QDateTime date;
    // The author's profile id in a record about to be written; the author's display name in one read.
    QString author;
    bool isImportant = false;
    TargetAudience targetAudience = TargetAudience::all;
    std::optional<QString> targetClassId;
    std::optional<QString> attachmentUrl;

    // The author is the joined profile's first and last name (key "profiles") when there is one, else
    // `author_id`, else `author`, else "Sconosciuto". A target audience that names no enumerator makes
    // the row unreadable.
    static Announcement fromJson(const QJsonObject& row);

    // The row as inserted, `author_id` taken from `author`.
    QJsonObject toInsertJson(const QString& schoolId) const;
    // The camel-case map {"id", "title", …} that no table stores.
    QJsonObject toJson() const;

    bool operator==(const Announcement&) const = default;
};

Q_DECLARE_METATYPE(Announcement)
