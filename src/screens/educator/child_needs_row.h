#pragma once

// The child page's quick actions: one card each for the meal, the nap and the bathroom, with today's
// count of that kind ("+" for none, "x2" for two). A tap opens the kind's sheet; the writes report on
// this row's window while the row exists, so the page keeps it and hands it each new list.

#include "models/daily_event.h"
#include "models/event_type.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QWidget>

class QLabel;

class ChildNeedsRow : public QWidget {
    Q_OBJECT

public:
    ChildNeedsRow(const ScreenContext& context, const QString& childId, QWidget* parent = nullptr);

    // The child's entries dated today.
    void setTodaysEntries(const QList<DailyEvent>& todaysEntries);

private:
    QWidget* needsCard(EventType kind);
    void open(EventType kind);

    ScreenContext m_context;
    QString m_childId;
    QMap<EventType, QLabel*> m_badges;
};
