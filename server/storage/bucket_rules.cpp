/*
 * Decides which object paths each storage bucket accepts and which callers may upload, overwrite
 * or remove them. classify matches a path against the pattern table and yields an object kind plus
 * the school named in the path. The permission functions combine that kind with the caller's role,
 * membership and school, and for overwrite and removal also with the recorded owner. Service
 * callers pass every check except replacing an invoice.
 */
#include "storage/bucket_rules.h"

#include <QRegularExpression>
#include <initializer_list>

namespace server::bucket_rules {

namespace {

using Kind = ObjectClass::Kind;

// Role names are compared exactly with caller.role.
const QString admin = QStringLiteral("ADMIN");
const QString educator = QStringLiteral("EDUCATOR");
const QString parent = QStringLiteral("PARENT");

// One accepted path shape; a bucket may have several.
struct Pattern {
    const char* bucket;
    Kind kind;
    QRegularExpression regex; // capture 1, when present, is the school
};

// Extensions are lower-case letters and digits; T is a time in milliseconds, followed in the names of
// new uploads by "_" and a random part of 32 hex digits (names without it are of older uploads).
const std::vector<Pattern>& patterns() {
    // Built once on first use. Within a bucket, classify takes the first pattern that matches, so
    // order decides any overlap. The child-photo pattern has no capture, so those objects carry no
    // school.
    static const std::vector<Pattern> all = [] {
        const auto re = [](const char* text) { return QRegularExpression(QString::fromLatin1(text)); };
        return std::vector<Pattern>{
            {"daily_events_media", Kind::ActivityMedia,
             re(R"(^activities/([^/]+)/[^/]+_\d+(?:_[0-9a-f]{32})?\.[a-z0-9]+$)")},
            {"documents", Kind::Attachment, re(R"(^([^/]+)/\d+(?:_[0-9a-f]{32})?\.[a-z0-9]+$)")},
            {"school_documents", Kind::SchoolDocument, re(R"(^([^/]+)/\d+(?:_[0-9a-f]{32})?\.[a-z0-9]+$)")},
            {"school_documents", Kind::Invoice,
             re(R"(^([^/]+)/invoices/inv_[^/]+_\d+(?:_[0-9a-f]{32})?\.pdf$)")},
            {"document_submissions", Kind::Submission, re(R"(^([^/]+)/\d+(?:_[0-9a-f]{32})?\.[a-z0-9]+$)")},
            {"avatars", Kind::ChildPhoto, re(R"(^child_\d+(?:_[0-9a-f]{32})?\.jpg$)")},
            // The extension has no dot, so the school is everything up to the last one.
            {"avatars", Kind::SetupLogo, re(R"(^logo_([^/]+)\.[a-z0-9]+$)")},
            // The time has no underscore, so the school is everything up to the last one.
            {"school_logos", Kind::SchoolLogo, re(R"(^([^/]+)_\d+\.jpg$)")},
        };
    }();
    return all;
}

bool roleIn(const StorageCaller& caller, std::initializer_list<QString> roles) {
    for (const QString& role : roles)
        if (caller.role == role) return true;
    return false;
}

// An object with no school in its path passes for every caller's school, so for child photos the
// school check falls to the owner.
bool inCallersSchool(const StorageCaller& caller, const ObjectClass& object) {
    return object.schoolId.isEmpty() || object.schoolId == caller.schoolId;
}

// The owner's recorded school wins; the school in the path is used only when none is recorded.
QString schoolOf(const ObjectClass& object, const ObjectOwner& owner) {
    return owner.schoolId.isEmpty() ? object.schoolId : owner.schoolId;
}

} // namespace

QHash<QString, qint64> defaultMaxObjectBytes() {
    // Limits are in bytes: 50 * mib is 52428800.
    constexpr qint64 mib = 1024 * 1024;
    return {{QStringLiteral("daily_events_media"), 50 * mib},
            {QStringLiteral("documents"), 20 * mib},
            {QStringLiteral("school_documents"), 20 * mib},
            {QStringLiteral("document_submissions"), 20 * mib},
            {QStringLiteral("avatars"), 10 * mib},
            {QStringLiteral("school_logos"), 10 * mib}};
}

bool isBucket(const QString& bucket) {
    for (const Pattern& p : patterns())
        if (bucket == QLatin1String(p.bucket)) return true;
    return false;
}

// Example: bucket "avatars" with path "logo_abc_1.png" fails the child-photo pattern and matches
// SetupLogo with school "abc_1". A path that fits no pattern gives nullopt.
std::optional<ObjectClass> classify(const QString& bucket, const QString& path) {
    for (const Pattern& p : patterns()) {
        if (bucket != QLatin1String(p.bucket)) continue;
        const QRegularExpressionMatch match = p.regex.match(path);
        if (match.hasMatch())
            return ObjectClass{p.kind, match.lastCapturedIndex() >= 1 ? match.captured(1) : QString()};
    }
    return std::nullopt;
}

bool mayUpload(const StorageCaller& caller, const ObjectClass& object) {
    if (caller.isService()) return true;
    // Every other caller must be a member, and the object must lie in the caller's school.
    if (!caller.isMember() || !inCallersSchool(caller, object)) return false;
    switch (object.kind) {
    case Kind::ActivityMedia:
    case Kind::Attachment:
    case Kind::SchoolDocument:
        return roleIn(caller, {admin, educator});
    case Kind::Submission:
        return roleIn(caller, {admin, educator, parent});
    case Kind::ChildPhoto:
        return roleIn(caller, {admin, parent});
    case Kind::Invoice:
    case Kind::SetupLogo:
    case Kind::SchoolLogo:
        return caller.role == admin;
    }
    return false;
}

Overwrite mayOverwrite(const StorageCaller& caller, const ObjectClass& object, const ObjectOwner& owner) {
    // An issued invoice is a fiscal record: it is never replaced, whoever asks.
    if (object.kind == Kind::Invoice) return Overwrite::Never;
    if (caller.isService()) return Overwrite::Allowed;
    if (!mayUpload(caller, object)) return Overwrite::Denied;
    // Past the upload check, the object's recorded owner may replace it, and so may an admin of
    // the object's school.
    if (!owner.ownerId.isEmpty() && owner.ownerId == caller.userId) return Overwrite::Allowed;
    if (caller.role == admin && schoolOf(object, owner) == caller.schoolId) return Overwrite::Allowed;
    return Overwrite::Denied;
}

bool mayRemove(const StorageCaller& caller, const ObjectClass& object, const ObjectOwner& owner) {
    if (caller.isService()) return true;
    if (!caller.isMember() || !inCallersSchool(caller, object)) return false;
    switch (object.kind) {
    case Kind::ActivityMedia:
    case Kind::Attachment:
    case Kind::SchoolDocument:
    case Kind::Submission:
        // Parents may upload submissions but only admins and educators may remove them.
        return roleIn(caller, {admin, educator});
    case Kind::ChildPhoto:
        // Child photos carry no school in their path, so removal is limited to the owner or an
        // admin of the owner's recorded school.
        if (!owner.ownerId.isEmpty() && owner.ownerId == caller.userId) return true;
        return caller.role == admin && schoolOf(object, owner) == caller.schoolId;
    case Kind::Invoice:
    case Kind::SetupLogo:
    case Kind::SchoolLogo:
        return caller.role == admin;
    }
    return false;
}

} // namespace server::bucket_rules
