#pragma once

// The register's live card "PRESENZE IN STRUTTURA ORA": how many children and educators are in the
// building now, out of all the school has. It always speaks of today, whatever day the page shows.

#include <QWidget>

class QLabel;

class AttendanceSummaryCard : public QWidget {
    Q_OBJECT

public:
    explicit AttendanceSummaryCard(QWidget* parent = nullptr);

    void setCounts(int presentChildren, int children, int presentEducators, int educators);

    // "3" and " / 12 iscritti"; "2" and " / 5 totali".
    QLabel* childrenCount() const { return m_childrenCount; }
    QLabel* childrenTotal() const { return m_childrenTotal; }
    QLabel* educatorsCount() const { return m_educatorsCount; }
    QLabel* educatorsTotal() const { return m_educatorsTotal; }

private:
    QWidget* tile(const QString& title, const QString& name, QLabel*& count, QLabel*& total);

    QLabel* m_childrenCount = nullptr;
    QLabel* m_childrenTotal = nullptr;
    QLabel* m_educatorsCount = nullptr;
    QLabel* m_educatorsTotal = nullptr;
};
