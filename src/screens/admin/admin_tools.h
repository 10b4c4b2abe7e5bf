#pragma once

// The administrator's home as data: the management tiles in grid order and the steps of its spoken
// tour, which follows an order of its own ("rette" right after "terapie"; "Feedbacks" never shown).

#include <QList>
#include <QRgb>
#include <QString>

struct AdminTool {
    QString id; // the tour step id; "feedbacks" has no step
    QString label;
    char32_t icon;
    QRgb accent;
    QString path;
    bool canteenOnly = false;
};

struct AdminTourStep {
    QString id;
    bool cardAbove;
    QString title;
    QString text;
    QString spoken;
};

// The twelve tiles; "Mensa" is marked canteenOnly.
const QList<AdminTool>& adminTools();
// The tiles the home shows: without "Mensa" when the canteen is off.
QList<AdminTool> shownAdminTools(bool canteenEnabled);
// The tour's steps in the order spoken; "mensa" only with its tile.
QList<AdminTourStep> adminTourSteps(bool canteenEnabled);
