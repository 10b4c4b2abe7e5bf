#pragma once

// Writes an error to the debug log after a lead-in ("Uscita non riuscita: "), with the error's own text:
// the detail a developer needs and the user never sees (ErrorHandler gives them an Italian sentence).
//
//   } catch (const std::exception& error) {
//       logError(u"Uscita non riuscita: "_s, error);
//   }

#include <QString>
#include <exception>

void logError(const QString& prefix, const std::exception& error);
void logError(const QString& prefix, std::exception_ptr error);
