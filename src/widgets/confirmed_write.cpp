/*
 * Awaits the confirm dialog and then the write, and sends an exception to ErrorHandler or a
 * success to a snackbar; it touches the page only while the QPointer says the page still exists.
 */
#include "widgets/confirmed_write.h"

#include "widgets/error_handler.h"
#include "widgets/snackbar.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<bool> confirmedWrite(QWidget* page, ConfirmDialogOptions question,
                                 std::function<QCoro::Task<>()> write, QString done, QString errorPrefix) {
    QPointer<QWidget> self(page);
    auto asking = AppUI::showConfirmDialog(page, std::move(question));
    const bool confirmed = co_await std::move(asking);
    // A page that goes during the dialog writes nothing and reports false.
    if (!self || !confirmed) co_return false;
    try {
        co_await write();
    } catch (const std::exception& error) {
        if (self) ErrorHandler::showError(self, error, errorPrefix);
        co_return false;
    }
    if (self && !done.isEmpty()) Snackbar::show(self, done);
    co_return true;
}
