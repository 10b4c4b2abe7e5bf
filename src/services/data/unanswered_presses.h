#pragma once

// What a one-press button (a quick entry, a list's "Aggiungi", a booking) sent, kept by what was
// pressed while its send got no answer: the server may have stored it anyway, so the same press again
// sends the same row (its id and moment) and insertOnce stores it once. An answer, stored or refused,
// forgets it: the next press is a new row.
//
//   static UnansweredPresses<DailyEvent> presses;
//   const DailyEvent sent = presses.asFirstSent(key, pressed);
//   … send it, catching the failure …
//   presses.rememberAnswer(key, sent, failure);   // no failure: answered

#include "services/data/insert_once.h"

#include <QHash>
#include <QString>
#include <exception>
#include <functional>

template <typename Row> class UnansweredPresses {
public:
    // The row kept for `key` while it still `fits` what is pressed now (when given), else `pressed`.
    Row asFirstSent(const QString& key, const Row& pressed,
                    const std::function<bool(const Row& kept)>& fits = {}) const {
        const auto kept = m_rows.constFind(key);
        if (kept == m_rows.constEnd() || (fits && !fits(*kept))) return pressed;
        return *kept;
    }

    void rememberAnswer(const QString& key, const Row& sent, std::exception_ptr failure) {
        if (failure && isUnanswered(failure))
            m_rows.insert(key, sent);
        else
            m_rows.remove(key);
    }

private:
    QHash<QString, Row> m_rows;
};
