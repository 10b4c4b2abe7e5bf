#pragma once

// Two sections of a page that sit side by side, each on half the width and both top-aligned, once the page
// is at least `sideBySideFrom` wide, and one above the other below that. The first section comes first in
// both reading and tab order, so a narrow window shows the page exactly as a single column would.
//
//   auto* halves = new SideBySide(900, 24, content);
//   halves->first()->addWidget(toolsHeading);   // left, or on top
//   halves->second()->addWidget(chatCard);      // right, or below

#include <QWidget>

class QBoxLayout;
class QVBoxLayout;

class SideBySide : public QWidget {
    Q_OBJECT

public:
    SideBySide(int sideBySideFrom, int spacing, QWidget* parent = nullptr);

    // The sections' columns, spaced as the two sections are.
    QVBoxLayout* first() const { return m_first; }
    QVBoxLayout* second() const { return m_second; }
    bool isSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* section(QWidget*& holder);

    int m_from;
    QBoxLayout* m_row;
    QVBoxLayout* m_first;
    QVBoxLayout* m_second;
};
