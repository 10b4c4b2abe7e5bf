#pragma once

#include <QWidget>

// Shown for a location that matches no route; its button asks to go back to the initial location.
class NotFoundPage : public QWidget {
    Q_OBJECT

public:
    explicit NotFoundPage(const QString& location, QWidget* parent = nullptr);

Q_SIGNALS:
    void homeRequested();
};
