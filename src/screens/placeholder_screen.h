#pragma once

// Stands in for a page that is not built yet: its Italian title in the bar, "In arrivo", and the back
// arrow. The screen's class name and the arguments the route table passed are kept (never shown), so that
// navigation can be followed and tested before the page exists.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

class PageBar;
class ScreenContext;

class PlaceholderScreen : public QWidget {
    Q_OBJECT

public:
    using Arguments = QList<QPair<QString, QVariant>>; // in the order the screen declares them

    struct Page {
        QString screenClass; // "AdminApprovalsScreen"
        QString title;       // "Approvazioni in Sospeso"
        // Off for the first page of a workspace tab, which has nothing to go back to.
        bool backArrow = true;
    };

    PlaceholderScreen(const ScreenContext& context, Page page, Arguments arguments = {},
                      QWidget* parent = nullptr);

    QString screenClass() const { return m_screenClass; }
    QString title() const;
    PageBar* bar() const { return m_bar; }
    Arguments arguments() const { return m_arguments; }
    // The argument's value; invalid when the screen has no argument of that name.
    QVariant argument(const QString& name) const;
    bool hasArgument(const QString& name) const;

    // Replaces one argument's value (pages whose argument follows outside data).
    void setArgument(const QString& name, const QVariant& value);

private:
    QString m_screenClass;
    Arguments m_arguments;
    PageBar* m_bar = nullptr;
};
