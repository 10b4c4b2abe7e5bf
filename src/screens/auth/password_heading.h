#pragma once

// The icon, title and explanation above a password-change form.

#include <QString>

class QWidget;

QWidget* passwordHeading(char32_t icon, const QString& title, const QString& text, QWidget* parent);
