#pragma once

// The live list of one school's fees: every change of the school's `school_fees` rows (narrowed to the
// school on the backend) delivers the whole current set again, each row read as a SchoolFee, in no
// particular order. The set is every fee the school has not confirmed yet, of any age, and every fee due
// on a day of the stream's window (see `keeps`).

#include "models/school_fee.h"
#include "services/rules/date_window.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <exception>

namespace supabase {
class RealtimeStream;
}

class SchoolFeeStream : public QObject {
    Q_OBJECT

public:
    // Takes ownership of `rows`, the realtime stream of the school's fee rows; deleting this object
    // ends the subscription.
    explicit SchoolFeeStream(supabase::RealtimeStream* rows, QObject* parent = nullptr);
    ~SchoolFeeStream() override;

    // The list last delivered; empty before the first.
    const QList<SchoolFee>& fees() const { return m_fees; }

    // Whether a `school_fees` row belongs to the list: not confirmed by the school (unpaid, or paid and
    // awaiting its check), or due on a day of the window.
    static bool keeps(const QJsonObject& row, const DateWindow& window);

    // Every row through SchoolFee::fromJson; one unreadable row throws models::ReadError.
    static QList<SchoolFee> readFees(const QJsonArray& rows);

Q_SIGNALS:
    void feesChanged(const QList<SchoolFee>& fees);
    // A delivery with an unreadable row, or an error of the realtime stream (of its own type). The
    // stream stays open and the next delivery replaces the error.
    void errorOccurred(std::exception_ptr error);
    // The realtime stream ended by itself; nothing more is delivered.
    void closed();

private:
    void deliver(const QJsonArray& rows);

    supabase::RealtimeStream* m_rows;
    QList<SchoolFee> m_fees;
};
