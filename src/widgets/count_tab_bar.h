#pragma once

// Underlined tabs whose labels may carry a count ("In attesa (3)").

#include <QTabBar>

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
