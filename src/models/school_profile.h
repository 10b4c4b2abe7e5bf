#pragma once

// The school's identity, fiscal, billing and authorising-act texts as the school profile editor keeps
// them: sixteen tenant columns edited as plain text and written back in one partial update. The invoice,
// the fee pages, the shell and the sign-in pages read these columns.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct SchoolProfile {
    QString name;
    QString denomination;
    QString email;
    QString phone;
    QString address;
    QString city;
    QString billingAddress;
    QString billingName;
    QString fiscalCode;
    QString vatNumber;
    QString pec;
    QString sdiCode;
    QString iban;
    QString determinaNumber;
    QString determinaDate;
    QString determinaIssuer;

    // A column and the member that holds it.
    struct Column {
        QString key;
        QString SchoolProfile::*member;
    };
    // The sixteen columns, in the order they are written.
    static const QList<Column>& columns();
    static const QStringList& keys();

    // Every column from the school's row; absent or null reads as an empty text.
    static SchoolProfile fromTenantRow(const QJsonObject& row);

    // By column key; an unknown key reads as empty and is not written.
    QString text(const QString& key) const;
    void setText(const QString& key, const QString& text);

    // Invoices need one of the two: a fiscal code or a VAT number that is not only blanks.
    bool hasFiscalIdentity() const;

    // The sixteen columns as typed (not trimmed; empty stays empty), plus "logo_url" when there is a logo.
    QJsonObject toTenantUpdate(const std::optional<QString>& logoUrl) const;

    bool operator==(const SchoolProfile&) const = default;
};
