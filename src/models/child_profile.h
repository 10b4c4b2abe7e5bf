#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

// A child's personal data, held in the same `children` row as the child.
struct ChildInfo {
    QString firstName;
    QString lastName;
    QDateTime dateOfBirth;
    std::optional<QString> profilePhotoPath;
    QString allergiesAndNotes;
    std::optional<QString> gender;
    std::optional<QString> fiscalCode;
    std::optional<QString> address;
    std::optional<QString> secondParentFirstName;
    std::optional<QString> secondParentLastName;
    std::optional<QString> secondParentGender;
    std::optional<QString> secondParentPhone;
    std::optional<QString> secondParentFiscalCode;
    bool requiresTherapy = false;

    // The birth date a row without one reads as: 1 January 2000, local midnight.
    static QDateTime defaultDateOfBirth();

    static ChildInfo fromJson(const QJsonObject& row);

    QString fullName() const { return firstName + u' ' + lastName; }

    bool operator==(const ChildInfo&) const = default;
};

// A child: one `children` row. A family is the set of children sharing one `parentId`; further adults
// allowed to see the child (second parent, delegates) are in `guardianIds`.
struct ChildProfile {
    QString id; // a new child's is made by the form that sends it (the database makes one when empty)
    QString parentId;
    QStringList guardianIds;
    ChildInfo childInfo;
    std::optional<QString> assignedClassId;
    QDateTime registrationDate;

    // Throws models::ReadError on a value of the wrong kind (a number for a text, a date that does not
    // parse); missing columns take their defaults.
    static ChildProfile fromJson(const QJsonObject& row);

    // The row inserted for a new child: every written column, `school_id` from the argument; neither
    // the id (the service adds it) nor the registration date, which the database sets.
    QJsonObject toInsertJson(const QString& schoolId) const;
    // The columns an edit writes, all of them, so an absent value clears its column.
    QJsonObject toUpdateJson() const;

    // A copy with the given values replaced; a value not given (or nullopt) keeps the current one, so
    // this cannot take a child out of its class.
    ChildProfile copyWith(std::optional<QString> assignedClassId = std::nullopt,
                          std::optional<ChildInfo> childInfo = std::nullopt,
                          std::optional<QStringList> guardianIds = std::nullopt) const;

    // True when the user heads the family or is among the guardians.
    bool isVisibleTo(const QString& userId) const {
        return parentId == userId || guardianIds.contains(userId);
    }

    // The id the office groups the child's family by: its head's, else (a head whose account went) its
    // first guardian's; "" for a child no adult is linked to.
    QString familyKey() const {
        if (!parentId.isEmpty()) return parentId;
        return guardianIds.isEmpty() ? QString() : guardianIds.first();
    }

    bool operator==(const ChildProfile&) const = default;
};

Q_DECLARE_METATYPE(ChildInfo)
Q_DECLARE_METATYPE(ChildProfile)
