#pragma once

// Draws an invoice as an A4 PDF: the header (issuer, title, date), the two parties, the one-line table,
// the total and the receipt note, flowing over as many pages as the description needs, with the footer
// "Pagina i di n" on each. Pure: the content and the logo in, the file's bytes out. Text is set in the
// Helvetica family (a metric twin where the system has one); it needs a QGuiApplication for its fonts.

#include "services/invoice/invoice_content.h"

#include <QByteArray>
#include <QImage>

namespace invoice {

// `logo`: drawn as a circle beside the issuer; a null image leaves it out.
QByteArray renderPdf(const InvoiceContent& content, const QImage& logo = {});

} // namespace invoice
