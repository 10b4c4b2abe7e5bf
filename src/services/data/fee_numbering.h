#pragma once

// A fee's invoice number with its year, as number_school_fee gives it: the server numbers the fee by its
// own year (keeping a number the fee holds of that year) and answers both. The confirmation holds on to
// both, so that a fee renumbered meanwhile in a new year is never confirmed with an invoice printing the
// old one. The server also tells the school's day it numbered on: the invoice is dated by it, so its
// date and its number's year are one clock's.
//
//   const FeeNumber number = co_await numberFee(client, fee.id);   // e.g. 65 of 2026
//   const bool won = co_await confirmNumberedFee(client, fee.id, number, address);

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

namespace supabase {
class SupabaseClient;
}

// The fee was confirmed meanwhile (another administrator, another window).
class FeeAlreadyConfirmed : public std::runtime_error {
public:
    FeeAlreadyConfirmed();
    static QString message() { return QStringLiteral("Questa retta risulta già confermata."); }
};

struct FeeNumber {
    qint64 number = 0;
    std::optional<int> year = std::nullopt; // none: a number kept from before fees held their year
    QDate date; // the school's day when the server numbered it, the invoice's date; invalid: not told
    static FeeNumber fromJson(const QJsonObject& answer);
};

// Throws FeeAlreadyConfirmed when the fee is confirmed already.
QCoro::Task<FeeNumber> numberFee(supabase::SupabaseClient& client, QString feeId);

// Confirms the fee with its invoice only where it is still unconfirmed and holds `number` of its year:
// false when another confirmation came first (the fee is left as that one wrote it).
QCoro::Task<bool> confirmNumberedFee(supabase::SupabaseClient& client, QString feeId, FeeNumber number,
                                     QString receiptPath);
