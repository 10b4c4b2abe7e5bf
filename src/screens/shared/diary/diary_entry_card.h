#pragma once

// One entry of a child's diary, for the staff's timeline and for the family's diary sheet: the kind's mark
// on a tint of its colour, the title, the description as readers show it, a button for its photos and
// videos, and the time. A tap (and, for the staff, a long press or the context menu) is the list's to
// handle. The staff's card marks the kind with its emoji and tells no time for a meal; the family's marks
// it with an icon, always tells the time and offers the media as "Visualizza …".

#include "models/daily_event.h"
#include "widgets/premium_card.h"

#include <QString>

class QPushButton;

class DiaryEntryCard : public PremiumCard {
    Q_OBJECT

public:
    enum class Reader { staff, family };

    DiaryEntryCard(const DailyEvent& entry, Reader reader, QWidget* parent = nullptr);

    const DailyEvent& entry() const { return m_entry; }
    // Null when the entry has no attachments.
    QPushButton* mediaButton() const { return m_media; }

    // "Video" or "Foto" for one attachment, "n Allegati" for more; empty for none.
    static QString mediaButtonText(const DailyEvent& entry);
    // What a screen reader says for the staff's card: the title, the time (not for a meal) and the text as
    // shown, e.g. "Bagno, 10:30, Normale - Regolare".
    static QString accessibleText(const DailyEvent& entry);

private:
    DailyEvent m_entry;
    QPushButton* m_media = nullptr;
};
