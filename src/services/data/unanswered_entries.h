#pragma once

// Diary entries whose send got no answer, kept by what was pressed: the server may have stored them
// anyway, so the same press made again the same day is sent under the first send's id and moment and
// stored once (insertOnce). For a button or a quick entry that has no form to keep its entry in; a
// press that says something else is another entry.
//
//   const DailyEvent entry = lost.asFirstSent(pressed, made);
//   … send it …
//   lost.rememberAnswer(pressed, entry, failure);   // failure: none when stored

#include "models/daily_event.h"

#include <QHash>
#include <QString>
#include <exception>

class UnansweredEntries {
public:
    // The entry the unanswered send of `pressed` made, when there is one dated the same day as `entry`;
    // else `entry` itself.
    DailyEvent asFirstSent(const QString& pressed, const DailyEvent& entry) const;
    // Keeps `sent` under `pressed` when `failure` is a send given up on; forgets it otherwise (stored, or
    // refused by an answer).
    void rememberAnswer(const QString& pressed, const DailyEvent& sent, std::exception_ptr failure);

private:
    QHash<QString, DailyEvent> m_entries;
};
