#pragma once

// One announcement on a board: the importance mark, the title, the text, the attachment button and
// who wrote it when. Staff get a delete icon; the administrator's board shows the audience as a pill
// and the date without the time beside the author.

#include "models/announcement.h"
#include "models/school_class.h"
#include "widgets/premium_card.h"

#include <QList>

class QPushButton;
class QToolButton;

class AnnouncementCard : public PremiumCard {
    Q_OBJECT

public:
    struct Look {
        bool deletable = false;
        bool administration = false;
        QList<SchoolClass> classes; // names the class of a class audience (administration)
    };

    AnnouncementCard(const Announcement& announcement, const Look& look, QWidget* parent = nullptr);

    const Announcement& announcement() const { return m_announcement; }
    // Null unless deletable.
    QToolButton* deleteButton() const { return m_delete; }
    // Null without an attachment.
    QPushButton* attachmentButton() const { return m_attachment; }

Q_SIGNALS:
    void deleteRequested();

private:
    Announcement m_announcement;
    QToolButton* m_delete = nullptr;
    QPushButton* m_attachment = nullptr;
};
