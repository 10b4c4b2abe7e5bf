#pragma once

// How long an attachment stays available: the server cleans diary attachments up five days after
// they were made, and the gallery counts those days down for the parent.

#include <QDateTime>
#include <QString>

struct AttachmentAvailability {
    static constexpr int keptDays = 5;

    int daysLeft = keptDays;

    // Whole days elapsed (rounded toward zero) taken from the five.
    static AttachmentAvailability at(const QDateTime& createdAt, const QDateTime& now);

    bool isUrgent() const { return daysLeft < 2; }
    bool isExpiring() const { return daysLeft < 1; }
    QString heading() const;
    QString line() const;
};
