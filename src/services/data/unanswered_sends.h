#pragma once

// What a one-press button sent, kept by what was pressed while its send got no answer: the server may
// have stored it anyway, so the same press again sends the same row (same id, same moment) and it is
// stored once (see insert_once.h). Any answer, stored or refused, forgets it.
//
//   static UnansweredSends<DailyEvent> sends;
//   const DailyEvent entry = sends.kept(key).value_or(pressed);
//   … send entry …
//   sends.rememberAnswer(key, entry, failure);   // failure: nullptr when stored

#include "services/data/insert_once.h"

#include <QHash>
#include <QString>
#include <exception>
#include <optional>

template <typename Sent> class UnansweredSends {
public:
    std::optional<Sent> kept(const QString& key) const {
        const auto found = m_sent.constFind(key);
        if (found == m_sent.constEnd()) return std::nullopt;
        return *found;
    }

    void rememberAnswer(const QString& key, const Sent& sent, std::exception_ptr failure) {
        if (failure && isUnanswered(failure))
            m_sent.insert(key, sent);
        else
            m_sent.remove(key);
    }

private:
    QHash<QString, Sent> m_sent;
};
