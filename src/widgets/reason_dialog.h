#pragma once

// A question that needs a reason before its action runs (rejecting or cancelling a meeting): title,
// text, a two-line field, "Chiudi" and a red confirm button that closes the dialog only once a reason is
// written; a blank one shows `emptyMessage` and the dialog stays open.
//
//   const std::optional<QString> reason = co_await askReason(this, {.title = u"Annulla Colloquio"_s, …});
//   if (!self || !reason) co_return;

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

struct ReasonQuestion {
    QString title;
    QString text;
    QString hint;
    QString confirmLabel;
    QString emptyMessage;
    // What the field holds as it opens: the reason of a try that was refused, kept for the next.
    QString typed;
};

// The reason, trimmed; nullopt on "Chiudi", a tap beside the dialog or Escape.
QCoro::Task<std::optional<QString>> askReason(QWidget* context, ReasonQuestion question);
