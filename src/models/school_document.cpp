/*
 * Maps school documents and parents' returned copies between table rows and JSON. Each type has a
 * reader from a row, a row writer for inserts and a camel-case toJson. Both writers format dates
 * through models::toIsoLocalText, so the row and the camel-case map share one date format. The
 * school of a document row is passed to toInsertJson and is never read back by fromJson.
 */
#include "models/school_document.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

SchoolDocument SchoolDocument::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"school_documents"_s);
    SchoolDocument d;
    d.id = r.requiredText(u"id"_s);
    d.title = r.requiredText(u"title"_s);
    d.fileType = r.requiredText(u"file_type"_s);
    d.url = r.requiredText(u"url"_s);
    d.uploadDate = r.requiredDateTime(u"upload_date"_s);
    d.targetAudience = targetAudienceFromRow(r);
    d.targetClassId = r.optionalText(u"target_class_id"_s);
    // A missing flag counts as no submission required.
    d.requiresSubmission = r.flag(u"requires_submission"_s, false);
    d.authorId = r.optionalText(u"author_id"_s);
    // The author's name comes from the joined `profiles` object, not from a column of this table,
    // which is why toInsertJson leaves it out.
    d.authorName = r.joinedFullName(u"profiles"_s);
    return d;
}

QJsonObject SchoolDocument::toInsertJson(const QString& schoolId) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"school_id"_s, schoolId},
        {u"title"_s, title},
        {u"file_type"_s, fileType},
        {u"url"_s, url},
        {u"upload_date"_s, models::toIsoLocalText(uploadDate)},
        {u"target_audience"_s, storedName(targetAudience)},
        {u"target_class_id"_s, models::textOrNull(targetClassId)},
        {u"requires_submission"_s, requiresSubmission},
        {u"author_id"_s, models::textOrNull(authorId)},
    };
}

// Unlike the insert row, this map includes authorName and has no school.
QJsonObject SchoolDocument::toJson() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"title"_s, title},
        {u"fileType"_s, fileType},
        {u"url"_s, url},
        {u"uploadDate"_s, models::toIsoLocalText(uploadDate)},
        {u"targetAudience"_s, storedName(targetAudience)},
        {u"targetClassId"_s, models::textOrNull(targetClassId)},
        {u"requiresSubmission"_s, requiresSubmission},
        {u"authorId"_s, models::textOrNull(authorId)},
        {u"authorName"_s, models::textOrNull(authorName)},
    };
}

DocumentSubmission DocumentSubmission::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"document_submissions"_s);
    DocumentSubmission s;
    s.id = r.requiredText(u"id"_s);
    s.documentId = r.requiredText(u"document_id"_s);
    s.parentId = r.requiredText(u"parent_id"_s);
    // A missing parent name gets the same fallback text as the field's default, and a missing
    // child name reads as empty.
    s.parentName = r.text(u"parent_name"_s, u"Sconosciuto"_s);
    s.childName = r.text(u"child_name"_s, QString());
    s.fileUrl = r.requiredText(u"file_url"_s);
    s.submissionDate = r.requiredDateTime(u"submission_date"_s);
    return s;
}

QJsonObject DocumentSubmission::toInsertJson() const {
    // Both names are always written as text, never as null, so a submission read without a parent
    // name is stored with the fallback text.
    return QJsonObject{
        {u"id"_s, id},
        {u"document_id"_s, documentId},
        {u"parent_id"_s, parentId},
        {u"parent_name"_s, parentName},
        {u"child_name"_s, childName},
        {u"file_url"_s, fileUrl},
        {u"submission_date"_s, models::toIsoLocalText(submissionDate)},
    };
}

QJsonObject DocumentSubmission::toJson() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"documentId"_s, documentId},
        {u"parentId"_s, parentId},
        {u"parentName"_s, parentName},
        {u"childName"_s, childName},
        {u"fileUrl"_s, fileUrl},
        {u"submissionDate"_s, models::toIsoLocalText(submissionDate)},
    };
}
