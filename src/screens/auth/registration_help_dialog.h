#pragma once

// How family registration works: one parent registers and adds the others. The login page shows it by
// itself until it has been acknowledged once; from the info icon it can be read again at any time
// without that counting as the acknowledgement.

#include <QCoroTask>

class QWidget;

class RegistrationHelpDialog {
public:
    RegistrationHelpDialog() = delete;

    // Opens the dialog over the window of `context` and completes when "Ho preso visione" closes it. When
    // `shownAutomatically`, that button also stores "has_seen_registration_tutorial" = true.
    static QCoro::Task<> show(QWidget* context, bool shownAutomatically);
};
