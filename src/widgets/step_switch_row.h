#pragma once

// "‹ text ›": a text between two chevrons, each asking for one step back or on (a day, a month). The page
// or the subclass keeps what is shown and sets the text; `stepped` says which way was asked.
//
//   auto* months = monthSwitchRow(u"monthLabel"_s, {.text = TextStyle::title}, content);
//   connect(months, &StepSwitchRow::stepped, this, &CalendarPage::changeMonth);
//   months->setText(u"MARZO 2025"_s);

#include "theme/text_style.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

struct SwitchLook {
    TextStyle text = TextStyle::bodyLarge;
    int weight = QFont::Bold;
    int chevronSize = 28;
    // A primary-coloured glyph before the text (the register's calendar).
    std::optional<char32_t> icon = std::nullopt;
    // The chevrons beside the text (a heading's end) instead of at the row's two ends.
    bool compact = false;
};

// The object names and spoken names of the switch's parts.
struct SwitchNames {
    QString previous, previousTip, next, nextTip, label;
};

class StepSwitchRow : public QWidget {
    Q_OBJECT

public:
    StepSwitchRow(const SwitchNames& names, const SwitchLook& look, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QLabel* label() const { return m_label; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }

Q_SIGNALS:
    // -1 back, 1 on.
    void stepped(int step);

private:
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_label;
};

// The month switcher: "Mese precedente" / "Mese successivo" around a label named `labelName`.
StepSwitchRow* monthSwitchRow(const QString& labelName, const SwitchLook& look, QWidget* parent);
