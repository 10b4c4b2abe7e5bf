#pragma once

// The banner over the gallery's pages that counts down the days an attachment stays available.
// It only informs.

#include "services/rules/attachment_availability.h"

#include <QWidget>

class QLabel;
class UniversalIcon;

class AvailabilityBanner : public QWidget {
    Q_OBJECT

public:
    explicit AvailabilityBanner(QWidget* parent = nullptr);

    // Recomputed against the clock at each call.
    void setCreatedAt(const QDateTime& createdAt);
    AttachmentAvailability availability() const { return m_availability; }
    QString heading() const;
    QString line() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AttachmentAvailability m_availability;
    UniversalIcon* m_icon;
    QLabel* m_heading;
    QLabel* m_line;
};
