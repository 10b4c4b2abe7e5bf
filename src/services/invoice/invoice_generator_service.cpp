#include "services/invoice/invoice_generator_service.h"

#include "services/data/supabase_data_service.h"
#include "services/invoice/invoice_content.h"
#include "services/invoice/invoice_pdf.h"
#include "services/rules/object_names.h"
#include "supabase/storage_client.h"
#include "supabase/supabase_client.h"
#include "supabase/tls_trust.h"
#include "utils/clock.h"
#include "utils/error_log.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <memory>
#include <qcorotimer.h>

using namespace Qt::StringLiterals;

const QString InvoiceGeneratorService::bucket = u"school_documents"_s;

namespace {

QString textOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"errore sconosciuto"_s;
    }
}

// A text a column must hold for the invoice to go on.
QString requiredText(const QString& text, const QString& table, const QString& column) {
    if (text.isEmpty()) throw std::runtime_error(qPrintable(u"%1: %2 mancante"_s.arg(table, column)));
    return text;
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply) reply->deleteLater();
    }
};

} // namespace

InvoiceError::InvoiceError(std::exception_ptr cause)
    : std::runtime_error((u"Errore generazione PDF: "_s + textOf(cause)).toStdString())
    , m_cause(std::move(cause)) {}

InvoiceAlreadyConfirmed::InvoiceAlreadyConfirmed(const QString& feeId)
    : std::runtime_error((u"La retta "_s + feeId + u" risulta già confermata"_s).toStdString()) {}

QString InvoiceGeneratorService::objectPath(const QString& schoolId, const QString& feeId,
                                            qint64 msecsSinceEpoch) {
    static const QRegularExpression unsafe(u"[^A-Za-z0-9_-]"_s);
    QString safeFee = feeId;
    safeFee.replace(unsafe, u"_"_s);
    return schoolId + u"/invoices/inv_"_s + safeFee + u'_' + objectNames::timedUnguessable(msecsSinceEpoch) +
           u".pdf"_s;
}

QCoro::Task<QImage> InvoiceGeneratorService::fetchLogo(QString address, std::chrono::milliseconds deadline,
                                                       qint64 maxBytes) {
    try {
        const QUrl url(address, QUrl::StrictMode);
        // Only a web address: a file: or other scheme would read whatever the row names.
        if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s))
            throw std::runtime_error("indirizzo del logo non valido");
        QNetworkAccessManager network;
        supabase::TlsTrust::application().attach(network);
        QNetworkRequest request(url);
        request.setTransferTimeout(int(logoTimeout.count()));
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network.get(request));
        QNetworkReply* const raw = reply.get();
        // The transfer timeout only counts silence: a host trickling a byte now and then would hold the
        // invoice for ever, and one sending without end would fill the memory. Both end the fetch.
        bool late = false;
        bool tooLarge = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, raw, [raw, &late] {
            late = true;
            raw->abort();
        });
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                         [raw, &tooLarge, maxBytes](qint64 received, qint64 total) {
                             if (tooLarge || (received <= maxBytes && total <= maxBytes)) return;
                             tooLarge = true;
                             raw->abort();
                         });
        timer.start(deadline);
        co_await raw;
        timer.stop();
        // The reply's own signal (inside abort(), for the two ends above) resumed this: let it return
        // before the manager takes the reply down with it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (late) throw std::runtime_error("il logo non è arrivato in tempo");
        if (tooLarge) throw std::runtime_error("il logo è troppo grande");
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) throw std::runtime_error(reply->errorString().toStdString());
        if (status.toInt() != 200) co_return QImage();
        QImage logo;
        if (!logo.loadFromData(reply->readAll()))
            throw std::runtime_error("il logo non è un'immagine leggibile");
        co_return logo;
    } catch (const std::exception& error) {
        logError(u"Errore caricamento logo PDF: "_s, error);
    }
    co_return QImage();
}

QCoro::Task<MadeInvoice> InvoiceGeneratorService::generateAndUploadInvoice(SchoolFee fee) const {
    const SupabaseDataService data = m_data;
    try {
        // The fee as it is now: a fee confirmed meanwhile gets no second invoice, and a number it was given
        // by an attempt that failed later is kept.
        const SchoolFee current = co_await data.getSchoolFee(fee.id);
        if (current.isConfirmedByAdmin) throw InvoiceAlreadyConfirmed(current.id);

        InvoiceRows rows;
        rows.fee = current;
        const SchoolChild pupil = co_await data.getChild(current.childId);
        rows.pupil = pupil.child;
        const QString schoolId = requiredText(pupil.schoolId, u"children"_s, u"school_id"_s);
        const QString parentId = requiredText(pupil.child.parentId, u"children"_s, u"parent_id"_s);
        rows.school = co_await data.getSchoolTenant(schoolId);
        rows.payer = co_await data.getProfile(parentId);

        // Given by the server in one step (kept when the fee has one of the server's current year): two
        // administrators confirming at once draw the same number, and a retry after a failure leaves no
        // gap. The title prints the number's year and the date the server numbered on, never this
        // computer's.
        FeeNumber number;
        try {
            number = co_await data.numberSchoolFee(current.id);
        } catch (const FeeAlreadyConfirmed&) {
            throw InvoiceAlreadyConfirmed(current.id);
        }
        rows.number = number.number;
        rows.year = number.year;
        rows.date = number.date;

        QImage logo;
        const QString logoUrl = rows.school.logoUrl.value_or(QString());
        if (!logoUrl.isEmpty()) logo = co_await fetchLogo(logoUrl);

        const QDateTime now = Clock::now();
        const QByteArray pdf = invoice::renderPdf(invoice::contentOf(rows, now), logo);
        if (pdf.isEmpty()) throw std::runtime_error("PDF vuoto");

        const QString path = objectPath(schoolId, current.id, now.toMSecsSinceEpoch());
        supabase::SupabaseClient& client = data.client();
        co_await client.storage().upload(bucket, path, pdf, u"application/pdf"_s, false, u"3600"_s);
        co_return MadeInvoice{number, path, client.storage().getPublicUrl(bucket, path).toString()};
    } catch (const InvoiceAlreadyConfirmed&) {
        throw;
    } catch (const std::exception& error) {
        logError(u"Errore generazione fattura PDF: "_s, error);
        throw InvoiceError(std::current_exception());
    }
}
