/*
 * Defines the class page's tour once, on first call, as a single step whose anchor and target are
 * both "alunno" and whose card sits below the target.
 */
#include "screens/educator/class_detail_tour.h"

using namespace Qt::StringLiterals;

const QList<TourStep>& classDetailTourSteps() {
    static const QList<TourStep> steps{
        {u"alunno"_s, u"alunno"_s, TourTarget::CardSide::Below, u"👦 Profilo Alunno"_s,
         u"Tocca il nome dell'alunno per gestire presenze, pasti e diario."_s,
         u"Entrando nella classe, vedi la lista degli alunni. Per ognuno di essi puoi gestire le "
         "attività giornaliere individuali. Entriamo nel profilo di un alunno per capire come "
         "funziona."_s}};
    return steps;
}
