#pragma once

// The short page between sign-in and the role's home: waits for the signed-in user's school, shows its
// logo and name over a slowly moving dark background, and 1.8 s after the school has arrived replaces
// itself with the home of the role it was opened for ("/admin", "/educator", "/parent", "/delegate";
// any other role goes back to "/login"). When the school cannot be read it offers "Riprova" and "Esci".

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVariantAnimation;
class Router;
namespace state {
class ProviderContainer;
template <typename T> class AsyncValue;
} // namespace state

class SchoolTransitionScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int fadeDurationMs = 1200;
    static constexpr int leaveDelayMs = 1800;

    enum class Content { Loading, Error, NoSchool, School };

    SchoolTransitionScreen(QString role, state::ProviderContainer& container, Router& router,
                           QWidget* parent = nullptr);
    ~SchoolTransitionScreen() override;

    QString role() const { return m_role; }
    Content content() const { return m_content; }
    bool isLeaveScheduled() const { return m_leaveScheduled; }
    // Where the page goes once the school has loaded.
    QString destination() const;

private:
    void render(const state::AsyncValue<std::optional<QJsonObject>>& tenant);
    void setContent(Content content, QWidget* widget);
    QWidget* buildSchool(const QJsonObject& tenant);
    QWidget* buildMessage(const QString& text, const QColor& colour, bool withActions);
    void leave();
    void retry();
    void signOut();

    QString m_role;
    state::ProviderContainer& m_container;
    QPointer<Router> m_router;
    QWidget* m_contentHost = nullptr;
    QStackedLayout* m_stack = nullptr;
    QPointer<QWidget> m_current;
    QVariantAnimation* m_fade = nullptr;
    Content m_content = Content::Loading;
    bool m_leaveScheduled = false;
    bool m_signingOut = false;
};
