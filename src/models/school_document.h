#pragma once

#include "models/target_audience.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// A document of the school's archive: one `school_documents` row.
struct SchoolDocument {
    QString id;
    QString title;
    QString fileType; // a short kind of file, such as "pdf"
    QString url;
    QDateTime uploadDate;
    TargetAudience targetAudience = TargetAudience::all;
    std::optional<QString> targetClassId;
    bool requiresSubmission = false; // parents return a filled-in copy
    std::optional<QString> authorId;
    std::optional<QString> authorName; // from the joined author profile ("profiles"), if any

    static SchoolDocument fromJson(const QJsonObject& row);
    QJsonObject toInsertJson(const QString& schoolId) const;
    // The camel-case map {"id", "title", "fileType", …} that no table stores.
    QJsonObject toJson() const;

    bool operator==(const SchoolDocument&) const = default;
};

// A parent's returned copy of a document: one `document_submissions` row (it carries no school).
struct DocumentSubmission {
    QString id;
    QString documentId;
    QString parentId;
    QString parentName = QStringLiteral("Sconosciuto");
    QString childName;
    QString fileUrl;
    QDateTime submissionDate;

    static DocumentSubmission fromJson(const QJsonObject& row);
    QJsonObject toInsertJson() const;
    // The camel-case map {"id", "documentId", …} that no table stores.
    QJsonObject toJson() const;

    bool operator==(const DocumentSubmission&) const = default;
};

Q_DECLARE_METATYPE(SchoolDocument)
Q_DECLARE_METATYPE(DocumentSubmission)
