#pragma once

// The school's identity, fiscal, billing and authorising-act texts as the school profile editor keeps
// them: sixteen tenant keys edited as plain text and written back in one partial update. The invoice,
// the fee pages, the shell and the sign-in pages read these keys.

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

struct SchoolProfile {
    // The sixteen keys, in the order they are written.
    static const QStringList& keys();

    // Every key from the school's row; absent or null reads as an empty text.
    static SchoolProfile fromTenantRow(const QJsonObject& row);

    QString text(const QString& key) const { return m_texts.value(key); }
    void setText(const QString& key, const QString& text) { m_texts.insert(key, text); }

    // Invoices need one of the two: a fiscal code or a VAT number that is not only blanks.
    bool hasFiscalIdentity() const;

    // The sixteen keys as typed (not trimmed; empty stays empty), plus "logo_url" when there is a logo.
    QJsonObject toTenantUpdate(const std::optional<QString>& logoUrl) const;

    bool operator==(const SchoolProfile&) const = default;

private:
    QHash<QString, QString> m_texts;
};
