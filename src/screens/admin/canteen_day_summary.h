#pragma once

// The canteen page's day under its date: "Pasti da Preparare" with the day's total, "Aggiungi Pasto
// Extra", and "Riepilogo per Classe": a card per class with meals (each booked child, highlighted with
// its note for the kitchen when it has one), then the count of meals of children without a class. The
// cards and the rows of a card far down the page are made as they come into view; another reading of the
// day (`setMeals`) keeps the cards and rows of what did not change.

#include "services/rules/canteen_kitchen.h"
#include "widgets/searchable_list.h"

#include <QWidget>
#include <functional>

class ListTile;
class QLabel;
class QPushButton;

class CanteenDaySummary : public QWidget {
    Q_OBJECT

public:
    CanteenDaySummary(const canteen::MealsOfDay& meals, std::function<void()> addExtraMeal,
                      QWidget* parent = nullptr);

    const canteen::MealsOfDay& meals() const { return m_meals; }
    void setMeals(const canteen::MealsOfDay& meals);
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
    canteen::MealsOfDay m_meals;
    ListTile* m_totalCard = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_extra = nullptr;
    QLabel* m_nothingBooked = nullptr;
    SearchableList<canteen::ClassMeals>* m_classes = nullptr;
    ListTile* m_withoutClass = nullptr;
};
