#pragma once

// The band under a class page's bar: the class icon with "n Alunni iscritti", and today's three counts
// ("Presenti", "Assenti", "Pranzi"), all in the class's colour.

#include "models/school_class.h"
#include "services/rules/class_roster.h"

#include <QWidget>

class QLabel;
class UniversalIcon;

class ClassDayBand : public QWidget {
    Q_OBJECT

public:
    explicit ClassDayBand(const SchoolClass& schoolClass, QWidget* parent = nullptr);

    void setSchoolClass(const SchoolClass& schoolClass);
    void setCounts(const roster::DayCounts& counts);

    QString pupilsText() const;
    // The number shown above a count's label ("Presenti", "Assenti", "Pranzi").
    QString countText(const QString& label) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Stat {
        QLabel* value;
        QLabel* label;
        QRgb colour;
    };
    QWidget* buildStat(const QString& label, char32_t icon, QRgb colour);
    void applyColour();

    SchoolClass m_class;
    UniversalIcon* m_icon = nullptr;
    QLabel* m_pupils = nullptr;
    QList<Stat> m_stats;
};
