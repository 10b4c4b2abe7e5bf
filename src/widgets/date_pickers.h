#pragma once

// Date, time and date-range pickers: centred dialogs over the window, awaited like any other
// overlay (nullopt when cancelled). Month and day names are Italian.

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <optional>
#include <utility>

class QWidget;

struct DateRange {
    QDate start;
    QDate end;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};
Q_DECLARE_METATYPE(DateRange)

class DatePicker {
public:
    DatePicker() = delete;

    // `initial` is clamped into [first, last]; invalid bounds mean no limit.
    static QCoro::Task<std::optional<QDate>> pick(QWidget* context, QDate initial, QDate first = {},
                                                  QDate last = {},
                                                  const QString& helpText = QStringLiteral("Seleziona data"));

    static QCoro::Task<std::optional<DateRange>>
    pickRange(QWidget* context, std::optional<DateRange> initial, QDate first = {}, QDate last = {},
              const QString& helpText = QStringLiteral("Seleziona intervallo"));
};

class TimePicker {
public:
    TimePicker() = delete;

    // 24-hour hour and minute selection starting from `initial`; `accent` (the theme's primary when
    // invalid) tints the hour and minute boxes and the buttons, e.g. the canteen pages' orange.
    static QCoro::Task<std::optional<QTime>> pick(QWidget* context, QTime initial,
                                                  const QString& helpText = QStringLiteral("Seleziona ora"),
                                                  const QColor& accent = QColor());
};
