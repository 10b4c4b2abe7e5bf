#pragma once

// One entry of the settings page: a clickable card with an icon on a square tinted with the entry's
// colour, a title, a grey subtitle and a chevron. And the small capital titles of the page's sections.

#include "widgets/premium_card.h"

#include <QRgb>
#include <QString>

class QLabel;

// The entries' colours (Material tones).
namespace TileColors {
inline constexpr QRgb amber = 0xFFFFC107;
inline constexpr QRgb indigo = 0xFF3F51B5;
inline constexpr QRgb teal = 0xFF009688;
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb blueGrey = 0xFF607D8B;
inline constexpr QRgb redAccent = 0xFFFF5252;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb brown = 0xFF795548;
} // namespace TileColors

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
