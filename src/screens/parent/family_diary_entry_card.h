#pragma once

// One entry of the families' diary sheet: the kind's icon on a tint of its colour, the title, the
// description as readers show it, a button for its photos and videos, and the time of day.

#include "models/daily_event.h"
#include "widgets/premium_card.h"

class QPushButton;

class FamilyDiaryEntryCard : public PremiumCard {
    Q_OBJECT

public:
    explicit FamilyDiaryEntryCard(const DailyEvent& entry, QWidget* parent = nullptr);

    const DailyEvent& entry() const { return m_entry; }
    // Null when the entry has no attachments.
    QPushButton* mediaButton() const { return m_media; }

    // The kind's Material icon (a note for the kinds without one of their own).
    static char32_t kindIcon(EventType type);

private:
    DailyEvent m_entry;
    QPushButton* m_media = nullptr;
};
