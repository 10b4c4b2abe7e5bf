#include "services/data/unanswered_entries.h"

#include "services/data/insert_once.h"

DailyEvent UnansweredEntries::asFirstSent(const QString& pressed, const DailyEvent& entry) const {
    const auto kept = m_entries.constFind(pressed);
    if (kept == m_entries.constEnd() || kept->date.date() != entry.date.date()) return entry;
    return *kept;
}

void UnansweredEntries::rememberAnswer(const QString& pressed, const DailyEvent& sent,
                                       std::exception_ptr failure) {
    if (failure && isUnanswered(failure))
        m_entries.insert(pressed, sent);
    else
        m_entries.remove(pressed);
}
