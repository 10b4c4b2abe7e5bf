#pragma once

// The feedback sheet of educators and parents: five stars and an optional comment for the school, stored
// as a school feedback the administrator reviews, and five stars for the app itself, which only lead to the
// app's store page. A sent feedback or any app star closes the sheet.
//
//   FeedbackScreen::open(this, m_container); // from a home page's button

#include "models/app_user.h"
#include "models/school_feedback.h"
#include "services/data/insert_once_kept.h"
#include "widgets/app_ui.h"

#include <QCoroTask>
#include <QWidget>

class FadeSlideEffect;
class FormSave;
class ProgressButton;
class QLabel;
class QPlainTextEdit;
class QVariantAnimation;
class StarRatingRow;
namespace state {
class ProviderContainer;
}

class FeedbackScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int openingDurationMs = 1200;
    static constexpr int commentRevealMs = 400;

    // True when a school feedback was sent, false when an app star closed the sheet.
    using Result = bool;
    static BottomSheetOptions sheetOptions() {
        return {.backgroundColor = QColor(Qt::transparent), .isScrollControlled = true};
    }

    explicit FeedbackScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Opens the sheet over the window of `context`; completes once the sheet has closed.
    static QCoro::Task<> showSheet(QWidget* context, state::ProviderContainer& container);
    // The same, for a button's handler: returns at once.
    static void open(QWidget* context, state::ProviderContainer& container);

    // The record stored for `profile`: a new id, the role as "GENITORE" or "EDUCATORE", the comment
    // trimmed and left out when blank. The backend assigns the time.
    static SchoolFeedback feedbackFrom(const AppUser& profile, int rating, const QString& comment);

    int schoolRating() const;
    int appRating() const;
    bool isSending() const;

    StarRatingRow* schoolStars() const { return m_schoolStars; }
    StarRatingRow* appStars() const { return m_appStars; }
    // Hidden until the first school star, shown from then on.
    QPlainTextEdit* commentEdit() const { return m_comment; }
    ProgressButton* sendButton() const { return m_sendButton; }
    QLabel* appNote() const { return m_appNote; }
    // Null once the opening has finished.
    QVariantAnimation* openingAnimation() const { return m_opening; }

    void setSchoolRating(int stars);
    // Any star: opens the store page when the system can, then closes the sheet.
    void onAppRating(int stars);
    // Sends the school rating with the comment; does nothing before the first star or while sending.
    QCoro::Task<> submitSchoolFeedback();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    void revealCommentBlock();
    void applyOpening(qreal progress);
    // False once the sheet holding this page is closing.
    bool isOpen() const;
    void closeSheet(bool sent);

    state::ProviderContainer& m_container;
    QWidget* m_panel = nullptr;
    StarRatingRow* m_schoolStars = nullptr;
    StarRatingRow* m_appStars = nullptr;
    QWidget* m_commentBlock = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    ProgressButton* m_sendButton = nullptr;
    QLabel* m_appNote = nullptr;
    QVariantAnimation* m_opening = nullptr;
    FadeSlideEffect* m_openingEffect = nullptr;
    FormSave* m_save = nullptr;
    // The feedback's id, from its first press until it is stored: pressed again after a send that got no
    // answer (and may have arrived), it is the same feedback.
    FormRowId m_feedbackId;
    bool m_opened = false;
};
