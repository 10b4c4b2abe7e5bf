#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// A named fee the administrator reuses: a `school_fee_templates` row. A new template has the id its
// dialog made (a UUID, as the backend's own); one sent with an empty id gets one from the backend.
struct FeeTemplate {
    QString id;
    QString schoolId;
    QString name;
    double amount = 0.0; // euros
    QString description;
    int issueDayOfMonth = 1;
    int dueDayOfMonth = 5;

    static FeeTemplate fromJson(const QJsonObject& row);
    // {school_id, name, amount, description, issue_day_of_month, due_day_of_month}, plus `id` only when
    // it is not empty.
    QJsonObject toJson() const;

    bool operator==(const FeeTemplate&) const = default;
};

// Binds a child to a fee template: a `school_fee_automations` row. A new one has an empty id.
struct FeeAutomation {
    QString id;
    QString schoolId;
    QString childId;
    QString templateId;

    static FeeAutomation fromJson(const QJsonObject& row);
    // {school_id, child_id, template_id}, plus `id` only when it is not empty.
    QJsonObject toJson() const;

    bool operator==(const FeeAutomation&) const = default;
};

Q_DECLARE_METATYPE(FeeTemplate)
Q_DECLARE_METATYPE(FeeAutomation)
