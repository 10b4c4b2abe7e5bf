#pragma once

// One entry of a chat hub: a round avatar with the icon in the entry's colour, a bold title, a grey
// subtitle and a chevron; the whole card opens the chat.

#include <QColor>
#include <QString>

class PremiumCard;
class QWidget;

PremiumCard* chatHubCard(char32_t icon, QRgb colour, const QString& title, const QString& subtitle,
                         QWidget* parent = nullptr);
