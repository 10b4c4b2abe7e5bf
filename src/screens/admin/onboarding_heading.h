#pragma once

// The top of each page of the set-up wizard: a large icon, the page's title and one line under it.

#include <QRgb>
#include <QString>

class QWidget;

QWidget* onboardingHeading(char32_t icon, const QString& title, const QString& line, QRgb colour,
                           QWidget* parent = nullptr);
