#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// An amount a child's family owes: a `school_fees` row. Its state lies in the two flags:
// unpaid (not paid by the parent, not confirmed), paid and awaiting verification, confirmed.
struct SchoolFee {
    QString id;
    QString childId;
    QString description;
    double amount = 0.0; // euros
    QDateTime dueDate;
    QString iban; // the account the family pays to
    bool isPaidByParent = false;
    bool isConfirmedByAdmin = false;
    std::optional<QString> receiptPath; // public address of the fee's invoice PDF
    // The invoice's number, kept once taken, so that an invoice made again after a failure keeps it.
    std::optional<qint64> invoiceNumber;

    static SchoolFee fromJson(const QJsonObject& row);
    // The row of a new fee (without an invoice number); `due_date` as the full local date-time text.
    QJsonObject toInsertJson(const QString& schoolId) const;

    bool isAwaitingVerification() const { return isPaidByParent && !isConfirmedByAdmin; }
    bool isUnpaid() const { return !isPaidByParent && !isConfirmedByAdmin; }

    // "fee_", the time in milliseconds since the epoch, "_" and the child id; a fee made by an
    // automation adds "_" and the first five characters of the automation's id.
    static QString newId(qint64 msecsSinceEpoch, const QString& childId,
                         const std::optional<QString>& automationId = std::nullopt);

    bool operator==(const SchoolFee&) const = default;
};

Q_DECLARE_METATYPE(SchoolFee)
