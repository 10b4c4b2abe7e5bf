#pragma once

// The child's card at the top of a tab of the parents' home: the photo (or a face), the full name, and a
// pill with the child's class in its own colour and icon, or "In attesa di classe" while the child has none
// (or while its class is not among those the family can see).

#include "models/child_profile.h"
#include "models/school_class.h"
#include "widgets/premium_card.h"

#include <QList>

class QLabel;

class ParentChildCard : public PremiumCard {
    Q_OBJECT

public:
    ParentChildCard(const ChildProfile& child, const QList<SchoolClass>& classes, QWidget* parent = nullptr);

    QString classText() const;

    // The class the pill shows: the first of `classes` with the child's class id; none without one.
    static const SchoolClass* classOf(const ChildProfile& child, const QList<SchoolClass>& classes);

private:
    QLabel* m_class = nullptr;
};
