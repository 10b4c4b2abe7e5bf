#pragma once

// Stands in for a screen that is not built yet: shows the screen's class name and the arguments the
// route table passed, so that navigation can be followed and tested before the screen exists.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

class QFormLayout;
class QLabel;

class PlaceholderScreen : public QWidget {
    Q_OBJECT

public:
    using Arguments = QList<QPair<QString, QVariant>>; // in the order the screen declares them

    explicit PlaceholderScreen(QString screenClass, Arguments arguments = {}, QWidget* parent = nullptr);

    QString screenClass() const { return m_screenClass; }
    Arguments arguments() const { return m_arguments; }
    // The argument's value; invalid when the screen has no argument of that name.
    QVariant argument(const QString& name) const;
    bool hasArgument(const QString& name) const;

    // Replaces one argument's value (pages whose argument follows outside data).
    void setArgument(const QString& name, const QVariant& value);

    // How a value is shown: records by their name and id, none as "nessuno".
    static QString describe(const QVariant& value);

private:
    void render();

    QString m_screenClass;
    Arguments m_arguments;
    QFormLayout* m_form = nullptr;
};
