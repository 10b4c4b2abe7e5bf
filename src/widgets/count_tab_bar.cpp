/*
 * Each tab's data holds its bare label and its count as a two-item QVariantList, so the shown text
 * "label (count)" can be rebuilt whenever the count changes. centredTabs puts a bar between two
 * stretches.
 */
#include "widgets/count_tab_bar.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kLabelRole = 0; // tab data holds {label, count}
} // namespace

CountTabBar::CountTabBar(QWidget* parent)
    : QTabBar(parent) {
    setExpanding(true);
    setDrawBase(false);
    setDocumentMode(true);
    setElideMode(Qt::ElideRight);
}

int CountTabBar::addCountTab(const QString& label, int count) {
    const int index = addTab(label);
    // The label is stored first so that tabLabel, which setTabCount calls, returns the plain label
    // and not the tab's current text.
    setTabData(index, QVariantList{label, -1});
    setTabCount(index, count);
    return index;
}

void CountTabBar::setTabCount(int index, int count) {
    if (index < 0 || index >= this->count()) return;
    const QString label = tabLabel(index);
    setTabData(index, QVariantList{label, count});
    // For example, label "In attesa" with count 3 gives "In attesa (3)", and with -1 gives "In
    // attesa".
    const QString text = count >= 0 ? u"%1 (%2)"_s.arg(label).arg(count) : label;
    setTabText(index, text);
    setAccessibleTabName(index, text);
}

int CountTabBar::tabCount(int index) const {
    const auto data = tabData(index).toList();
    // Tabs added without addCountTab carry no list and report -1.
    return data.size() == 2 ? data.at(1).toInt() : -1;
}

QString CountTabBar::tabLabel(int index) const {
    const auto data = tabData(index).toList();
    return data.size() == 2 ? data.at(kLabelRole).toString() : tabText(index);
}

CountTabBar* centredTabs(QBoxLayout* column, const QStringList& labels, const QString& objectName,
                         QWidget* parent) {
    auto* strip = new QWidget(parent);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new CountTabBar(strip);
    tabs->setObjectName(objectName);
    // Natural width here, overriding the constructor's expanding setting.
    tabs->setExpanding(false);
    for (const QString& label : labels)
        tabs->addCountTab(label);
    row->addStretch(1);
    row->addWidget(tabs);
    row->addStretch(1);
    column->addWidget(strip);
    return tabs;
}
