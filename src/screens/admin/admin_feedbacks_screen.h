#pragma once

// The ratings the families and the staff gave the school ("/admin/feedbacks"): the average and the count
// of the current school year (the card says so) above one card per rating of it, newest first; earlier
// school years are read one at a time on request, each with its own average and count. "Valuta App"
// opens the application's store page.

#include "models/school_feedback.h"
#include "widgets/older_items.h"
#include "widgets/screen_context.h"

#include <QWidget>

class AsyncBody;
class QPushButton;
class QVBoxLayout;

class AdminFeedbacksScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminFeedbacksScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~AdminFeedbacksScreen() override;

    static inline const QString storeFailure =
        QStringLiteral("Impossibile aprire lo store in questo momento.");

    AsyncBody* body() const { return m_body; }
    QPushButton* rateAppButton() const { return m_rateApp; }

private:
    QWidget* build(const QList<SchoolFeedback>& feedbacks);
    void addOlderYears(QVBoxLayout* column, QWidget* content) const;
    void openStorePage();

    ScreenContext m_context;
    OlderItems<SchoolFeedback>* m_older = nullptr;
    AsyncBody* m_body = nullptr;
    QPushButton* m_rateApp = nullptr;
};
