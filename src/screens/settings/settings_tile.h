#pragma once

// One entry of the settings page: a clickable card with an icon on a square tinted with the entry's
// colour, a title, a grey subtitle and a chevron. And the small capital titles of the page's sections.

#include "widgets/premium_card.h"

#include <QRgb>
#include <QString>

class QLabel;

class SettingsTile : public PremiumCard {
    Q_OBJECT

public:
    SettingsTile(char32_t icon, QRgb color, const QString& title, const QString& subtitle,
                 QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

private:
    QString m_title;
    QString m_subtitle;
};

// A section title, shown in capitals, small and bold.
QLabel* settingsSectionHeader(const QString& title, QWidget* parent = nullptr);
