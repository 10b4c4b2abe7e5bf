#pragma once

// The set-up wizard's save found that another administrator changed, meanwhile, fields the person
// changed too: nothing was written. Its text names those fields as the wizard's pages do and what they
// hold now, and tells the person that pressing "Completa Configurazione" again replaces them.

#include "services/data/guarded_write.h"

#include <QJsonObject>
#include <QString>

class OnboardingConflictError : public StaleWriteError {
public:
    explicit OnboardingConflictError(const QJsonObject& current);

    static QString message(const QJsonObject& current);
};
