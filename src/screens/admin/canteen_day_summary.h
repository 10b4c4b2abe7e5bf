#pragma once

// The canteen page's day under its date: "Pasti da Preparare" with the day's total, "Aggiungi Pasto
// Extra", and "Riepilogo per Classe": a card per class with meals (each booked child, highlighted with
// its note for the kitchen when it has one), then the count of meals of children without a class.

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
    // The children listed under a class, as shown ("Anna Rossi"), and the notes shown, in order.
    QStringList childrenOf(const QString& className) const;
    QStringList notesOf(const QString& className) const;
    // The "Non assegnati a classe" count shown; none when the card is absent.
    std::optional<int> withoutClassShown() const;
    bool isNothingBookedShown() const;

private:
    QWidget* classCard(const canteen::ClassMeals& meals);

    canteen::MealsOfDay m_meals;
    QPushButton* m_extra = nullptr;
};
