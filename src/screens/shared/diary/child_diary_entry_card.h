#pragma once

// One entry of the child's diary: the kind's emoji on a tinted circle, the title, the description as
// readers show it, a button for its photos and videos, and the time (meals have none). A tap and a long
// press (or the context menu) are the timeline's to handle.

#include "models/daily_event.h"
#include "widgets/premium_card.h"

#include <QString>

class QPushButton;

class ChildDiaryEntryCard : public PremiumCard {
    Q_OBJECT

public:
    explicit ChildDiaryEntryCard(const DailyEvent& entry, QWidget* parent = nullptr);

    const DailyEvent& entry() const { return m_entry; }
    // Null when the entry has no attachments.
    QPushButton* mediaButton() const { return m_media; }

    // "Video" or "Foto" for one attachment, "n Allegati" for more; empty for none.
    static QString mediaButtonText(const DailyEvent& entry);
    // What a screen reader says for the card: the title, the time (not for a meal) and the text as shown,
    // e.g. "Bagno, 10:30, Normale - Regolare".
    static QString accessibleText(const DailyEvent& entry);

private:
    DailyEvent m_entry;
    QPushButton* m_media = nullptr;
};
