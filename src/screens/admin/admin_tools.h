#pragma once

// The administrator's home as data: the management tiles in grid order (its tour, which follows an
// order of its own, is in admin_home_tour.h).

#include <QList>
#include <QRgb>
#include <QString>

struct AdminTool {
    QString id; // also the tile's tour anchor; "feedbacks" has no step
    QString label;
    char32_t icon;
    QRgb accent;
    QString path;
    bool canteenOnly = false;
};

// The twelve tiles; "Mensa" is marked canteenOnly.
const QList<AdminTool>& adminTools();
// The tiles the home shows: without "Mensa" when the canteen is off.
QList<AdminTool> shownAdminTools(bool canteenEnabled);
