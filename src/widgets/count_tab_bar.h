#pragma once

// Underlined tabs whose labels may carry a count ("In attesa (3)").

#include <QStringList>
#include <QTabBar>

class QBoxLayout;

class CountTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit CountTabBar(QWidget* parent = nullptr);

    int addCountTab(const QString& label, int count = -1);
    // A negative count shows the plain label.
    void setTabCount(int index, int count);
    int tabCount(int index) const;
    QString tabLabel(int index) const;
};

// A page's tabs under its bar, added to `column`: they keep their natural width, centred (stretched tabs
// put an icon at the tab's far edge, away from its centred label).
CountTabBar* centredTabs(QBoxLayout* column, const QStringList& labels, const QString& objectName,
                         QWidget* parent);
