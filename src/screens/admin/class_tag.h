#pragma once

// A class named on a person's row: its icon and name in the class colour on a pale fill of that colour.

#include "models/school_class.h"

#include <QWidget>

class ClassTag : public QWidget {
    Q_OBJECT

public:
    explicit ClassTag(const SchoolClass& schoolClass, QWidget* parent = nullptr);

    QString classId() const { return m_classId; }
    QString text() const { return m_text; }

private:
    QString m_classId;
    QString m_text;
};
