/*
 * Reports a recorded e-mail refusal once, worded by whether other fields were saved, then clears
 * it.
 */
#include "screens/admin/email_refusal.h"

#include "widgets/error_handler.h"

using namespace Qt::StringLiterals;

bool EmailRefusal::tell(QWidget* page) {
    if (!error) return false;
    ErrorHandler::showError(page, error,
                            restSaved ? u"Dati salvati, ma l'email non è stata cambiata: "_s
                                      : u"L'email non è stata cambiata: "_s);
    error = nullptr;
    return true;
}
