#pragma once

// What an invoice prints, worked out from the rows it is made of: no backend and no drawing, so every
// rule of the texts is reached by a table test. The texts are final: upper case, sanitised, formatted.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_fee.h"
#include "models/school_tenant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

struct InvoiceRows {
    SchoolFee fee;
    ChildProfile pupil;  // the fee's child
    SchoolTenant school; // the pupil's school
    AppUser payer;       // the profile of the pupil's parent
    qint64 number = 0;   // the school's invoice number
    // The year the server gave it in; none for a number kept from before fees held their year, which
    // prints the year of the moment the invoice is made.
    std::optional<int> year = std::nullopt;
    // The invoice's date as the server gave it with the number; invalid: the day of the moment it is made.
    QDate date;
};

struct InvoiceContent {
    // The issuer's column, top left.
    QString issuerName;
    QString issuerAddress;
    QString issuerTaxLine;      // may hold a line break; empty: not printed
    QStringList issuerContacts; // "Tel: …", "Email: …", "PEC: …", those present
    QString issuerDecreeLine;   // empty: not printed

    // The title and its box, top right.
    QString title;     // "FATTURA N. 7-2026"
    QString dateLine;  // "Data: 15/12/2026"
    QString feeIdLine; // "ID: FEE_1741"

    // The two parties' boxes.
    QString recipientName;
    QString recipientAddress;
    QString recipientTax;          // may hold a line break
    QStringList recipientContacts; // "SDI: …", "PEC: …", those given
    QString pupilName;
    QString pupilAddress; // empty: not printed
    QString pupilTaxLine;

    // The one line of the table and the total.
    QString description;
    QString amount; // "€ 270.00"

    bool operator==(const InvoiceContent&) const = default;
};

namespace invoice {

// The invoice's texts at the moment `now`: the issue date is now's; the title's year is the number's own.
InvoiceContent contentOf(const InvoiceRows& rows, const QDateTime& now);

// The single rules, for their tests.
QString issuerName(const SchoolTenant& school);
QString issuerAddress(const SchoolTenant& school);
QString issuerTaxLine(const SchoolTenant& school);
QString issuerDecreeLine(const SchoolTenant& school);
// Curly single quotes and grave accents become straight apostrophes; nothing else changes.
QString sanitizedDescription(const QString& description);
// The euro sign, a blank and the amount rounded to cents with a point: "€ 270.00".
QString euroAmount(double amount);

} // namespace invoice
