#pragma once

// A grey line centred where a list has nothing to show ("Nessun … trovato."), named for tests.

class QLabel;
class QString;
class QWidget;

QLabel* emptyListText(const QString& text, const QString& objectName, QWidget* parent = nullptr);
