#pragma once

// The composers' "Visibile a:" drop-down and, while it reads "Specifica Classe" and there are classes to
// offer, the "Seleziona Classe" drop-down under it (the first class chosen at first).

#include "models/school_class.h"
#include "models/target_audience.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;

class AudienceChoice : public QWidget {
    Q_OBJECT

public:
    // "Solo Educatori" is offered only with `offerEducators` (the administrator's composers).
    AudienceChoice(bool offerEducators, QList<SchoolClass> classes, QWidget* parent = nullptr);

    TargetAudience audience() const;
    // The chosen class for a class audience with classes to choose from; none otherwise.
    std::optional<QString> classId() const;

    QComboBox* audienceCombo() const { return m_audience; }
    QComboBox* classCombo() const { return m_class; }

private:
    void showClassPicker();

    QList<SchoolClass> m_classes;
    QComboBox* m_audience = nullptr;
    QLabel* m_classLabel = nullptr;
    QComboBox* m_class = nullptr;
};
