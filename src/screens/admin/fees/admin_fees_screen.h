#pragma once

// The administrator's fees ("/admin/fees"), following the school's fees live in three tabs: those whose
// transfer a parent reported ("Da Verificare"), those not paid ("Da Pagare") and a month-by-month overview
// ("Riepilogo Mensile"), under one search. Confirming a reported transfer makes the fee's invoice and
// stores its address in the fee. The fees and the children are the page's AsyncBody: loading, an error
// with a retry, then the tabs (FeeBoardView), kept through later reloads. A month of the overview
// older than the live list's window is read for itself. Opened with the tour
// request, it runs its tour, and following it to the end closes the page.

#include "models/child_profile.h"
#include "models/school_fee.h"
#include "services/rules/fee_board.h"
#include "widgets/screen_context.h"
#include "widgets/tabbed_search.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

class FeeBoardView;
class FloatingActionButton;
class QToolButton;
class TourHost;

class AdminFeesScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminFeesScreen(const ScreenContext& context, bool autoStartTutorial = false,
                             QWidget* parent = nullptr);

    bool autoStartTutorial() const { return m_autoStartTutorial; }
    CountTabBar* tabBar() const { return m_tabbed.tabBar(); }
    TextField* searchField() const { return m_tabbed.searchField(); }
    FloatingActionButton* newFeeButton() const { return m_newFee; }
    QToolButton* settingsButton() const { return m_settings; }
    // What the current tab shows now (the loading or error view before the lists arrive).
    QWidget* content() const;
    AsyncBody* body() const { return m_tabbed.body(); }
    TourHost* tour() const { return m_tour; }

    QDate selectedMonth() const { return m_month; }
    void showMonth(const QDate& anyDay);
    // The previous (-1) or next (+1) month of the overview.
    void stepMonth(int months);

    // "CONFERMA RICEZIONE BONIFICO": asks, makes the invoice behind a wait nobody can close, then marks
    // the fee confirmed with the invoice's address.
    QCoro::Task<> confirmPayment(QString feeId);
    // The delete icon of a card; `fromOverview` asks with the overview's wording.
    QCoro::Task<> deleteFee(SchoolFee fee, bool fromOverview);

private:
    // The tabs made once and then given each new pair of lists.
    QWidget* build(const QList<SchoolFee>& fees, const QList<ChildProfile>& children, FeeBoardView* shown);
    FeeBoardView* shownBoard() const;
    QList<SchoolFee> monthSource() const;
    void showOverview();
    // Before the start of the school year the live list holds only what is still to be paid or checked:
    // such a month is read for itself.
    bool isBeforeLiveList(const QDate& month) const;
    QCoro::Task<> readMonth(QDate month);
    void openReceipt(const QString& path);
    void openFeeGeneration();
    void openFeeSettings();
    void startTour();

    ScreenContext m_context;
    const bool m_autoStartTutorial;
    TabbedSearch m_tabbed;
    FloatingActionButton* m_newFee = nullptr;
    QToolButton* m_settings = nullptr;
    TourHost* m_tour = nullptr;

    QList<SchoolFee> m_fees;
    QList<ChildProfile> m_children;
    QDate m_month;
    QList<SchoolFee> m_olderFees; // the fees due in m_olderMonth, read for themselves
    QDate m_olderMonth;
    int m_monthReads = 0;
};
