#pragma once

// The canteen page's day under its date: "Pasti da Preparare" with the day's total, "Aggiungi Pasto
// Extra", and "Riepilogo per Classe": a card per class with meals (each booked child, highlighted with
// its note for the kitchen when it has one), then the count of meals of children without a class. The
// rows of a card far down the page are made as it comes into view.

#include "services/rules/canteen_kitchen.h"

#include <QWidget>
#include <functional>

class QPushButton;

class CanteenDaySummary : public QWidget {
    Q_OBJECT

public:
    CanteenDaySummary(const canteen::MealsOfDay& meals, std::function<void()> addExtraMeal,
                      QWidget* parent = nullptr);

    const canteen::MealsOfDay& meals() const { return m_meals; }
    QString totalText() const;
    QPushButton* extraMealButton() const { return m_extra; }
    // The names of the classes with a card, in order.
    QStringList classTitles() const;
    // The children listed under a class, as shown ("Anna Rossi"), and the notes shown, in order (of the
    // cards whose rows are made: those far below make them as they come into view).
    QStringList childrenOf(const QString& className) const;
    QStringList notesOf(const QString& className) const;
    // The "Non assegnati a classe" count shown; none when the card is absent.
    std::optional<int> withoutClassShown() const;
    bool isNothingBookedShown() const;

private:
    QWidget* classCard(const canteen::ClassMeals& meals, bool rowsNow);

    canteen::MealsOfDay m_meals;
    int m_rowHeight = 48; // a child's row, as the rows made so far measure it
    QPushButton* m_extra = nullptr;
};
