#pragma once

// First-run set-up of the signed-in administrator's school ("/admin_onboarding"), in three pages that
// slide (300 ms): school details, weekly opening hours, canteen module. "Completa Configurazione"
// writes, in one update that marks the set-up as done, only what the pages changed since they were
// filled, each field guarded by the value the school held then (as the profile page): another
// administrator's save of a field left alone stays, and one of a field changed here is a conflict said in
// the pages' words. "Salta per ora" marks it done and keeps nothing typed. Either way the school record is
// reloaded and the wizard goes back to the page that pushed it, or, reached at sign-in, on to the school
// transition page.

#include "services/data/supabase_data_service.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class FormSave;
class OnboardingCanteenPage;
class OnboardingDetailsPage;
class PageBar;
class ProgressButton;
class QPushButton;
class SlidingStepStack;
class WeeklyHoursEditor;

class AdminOnboardingScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int slideMs = 300;

    explicit AdminOnboardingScreen(const ScreenContext& context, QWidget* parent = nullptr);

    int currentPage() const;
    bool isSaving() const;
    // True once the school record has filled the pages (or there was none to fill them).
    bool isLoaded() const { return m_loaded; }

    OnboardingDetailsPage* detailsPage() const { return m_details; }
    WeeklyHoursEditor* hoursEditor() const { return m_hours; }
    OnboardingCanteenPage* canteenPage() const { return m_canteen; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* backButton() const { return m_back; }
    ProgressButton* nextButton() const { return m_next; }

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHoursPage();
    QWidget* buildBottomBar();
    QCoro::Task<> load();
    void close();
    void next();
    void previous();
    void showPage(int index);
    SchoolSetup collect() const;
    QCoro::Task<> save(bool skipped);

    ScreenContext m_context;
    PageBar* m_bar = nullptr;
    SlidingStepStack* m_pages = nullptr;
    OnboardingDetailsPage* m_details = nullptr;
    WeeklyHoursEditor* m_hours = nullptr;
    OnboardingCanteenPage* m_canteen = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_back = nullptr;
    ProgressButton* m_next = nullptr;
    FormSave* m_save = nullptr;
    bool m_loaded = false;
    // The pages and the row as loaded; none when the school could not be read.
    std::optional<SupabaseDataService::SetupOpening> m_opening;
};
