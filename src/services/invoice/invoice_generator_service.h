#pragma once

// Makes the invoice of a fee whose payment the school is confirming: reads the fee again, its pupil, the
// school and the paying parent, has the server give the fee its number and year (keeping one it already
// has of the server's year, so that a retry after a failure leaves no gap), draws the PDF with that year
// and uploads it to `school_documents`; the caller then confirms the fee with the number and address it
// gets back (confirmNumberedFee), and removes the file when another confirmation came first. A logo that
// cannot be read leaves it out of the invoice; any other failure is raised as InvoiceError.
//
//   InvoiceGeneratorService invoices(data);
//   const MadeInvoice made = co_await invoices.generateAndUploadInvoice(fee);

#include "models/school_fee.h"
#include "services/data/fee_numbering.h"
#include "services/data/supabase_data_service.h"

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

// The invoice could not be made: "Errore generazione PDF: " and the cause's text. The cause is kept for
// the Italian sentence ErrorHandler gives it.
class InvoiceError : public std::runtime_error {
public:
    explicit InvoiceError(std::exception_ptr cause);
    std::exception_ptr cause() const { return m_cause; }

private:
    std::exception_ptr m_cause;
};

// The fee was confirmed meanwhile (another administrator, another window): no second invoice is made.
class InvoiceAlreadyConfirmed : public std::runtime_error {
public:
    explicit InvoiceAlreadyConfirmed(const QString& feeId);
};

// An uploaded invoice: its number with its year, its object path in the bucket and its public address.
struct MadeInvoice {
    FeeNumber number;
    QString path;
    QString address;
};

class InvoiceGeneratorService {
public:
    // Every row is read, and the fee numbered, through `data`; the file is stored with its client.
    explicit InvoiceGeneratorService(SupabaseDataService data)
        : m_data(std::move(data)) {}

    // Throws InvoiceAlreadyConfirmed or InvoiceError.
    QCoro::Task<MadeInvoice> generateAndUploadInvoice(SchoolFee fee) const;

    // The school's logo at `address`, or a null image: an answer other than 200 gives none, and a
    // failed request, an address that is not http(s), an answer not complete within `deadline`, a body
    // larger than `maxBytes` or one that is not an image are logged and give none. Never throws.
    static QCoro::Task<QImage> fetchLogo(QString address, std::chrono::milliseconds deadline = logoDeadline,
                                         qint64 maxBytes = logoMaxBytes);

    // The object path of a fee's invoice; characters of the fee id that have no place in a path become "_".
    static QString objectPath(const QString& schoolId, const QString& feeId, qint64 msecsSinceEpoch);

    static const QString bucket;
    // Silence that ends the logo fetch, the whole time it may take, and the largest logo read.
    static constexpr std::chrono::milliseconds logoTimeout{10000};
    static constexpr std::chrono::milliseconds logoDeadline{10000};
    static constexpr qint64 logoMaxBytes = 2 * 1024 * 1024;

private:
    SupabaseDataService m_data;
};
