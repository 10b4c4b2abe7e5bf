#pragma once

// The bathroom sheet of the child page: the quantity ("Normale", "Abbondante") and the type ("Regolare",
// "Non regolare"), one of each, starting at the first. "Salva" closes it with the two choices.

#include "widgets/app_ui.h"

#include <QMetaType>
#include <QString>
#include <QWidget>

class ChipGroup;

struct BathroomChoice {
    QString quantity = QStringLiteral("Normale");
    QString type = QStringLiteral("Regolare");
};
Q_DECLARE_METATYPE(BathroomChoice)

class BathroomSheet : public QWidget {
    Q_OBJECT

public:
    // The choices on "Salva".
    using Result = BathroomChoice;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true}; }

    explicit BathroomSheet(QWidget* parent = nullptr);

    BathroomChoice choice() const;
    ChipGroup* quantities() const { return m_quantity; }
    ChipGroup* types() const { return m_type; }

private:
    ChipGroup* m_quantity = nullptr;
    ChipGroup* m_type = nullptr;
};
