#pragma once

// The layout of each page of the set-up wizard: a column 24 pixels in from the edges, topped by a large
// icon, the page's title and one line under it.

#include <QRgb>
#include <QString>

class QVBoxLayout;
class QWidget;

struct OnboardingHeading {
    char32_t icon;
    QString title;
    QString line;
    QRgb colour;
};

// The page's column, `spacing` apart, with the heading already in it.
QVBoxLayout* onboardingColumn(QWidget* page, const OnboardingHeading& heading, int spacing);
