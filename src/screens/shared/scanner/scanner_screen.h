#pragma once

// The attendance scanner page ("/educator/scanner", "/delegate/scanner", and pushed from the parent's
// home). A desktop has no camera scanning: the page says so and offers only its close cross.

#include "widgets/screen_context.h"

#include <QWidget>

class ScannerScreen : public QWidget {
    Q_OBJECT

public:
    static inline const QString notice = QStringLiteral("Scanner QR non disponibile su desktop.");
    static inline const QString hint = QStringLiteral("Usa l'app mobile per scansionare i codici QR.");

    explicit ScannerScreen(const ScreenContext& context, QWidget* parent = nullptr);
};
