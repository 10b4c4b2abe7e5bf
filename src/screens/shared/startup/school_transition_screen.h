#pragma once

// The short page between sign-in and the role's home: waits for the signed-in user's school, shows its
// logo and name over a slowly moving dark background, and 1.8 s after the school has arrived replaces
// itself with the home of the role it was opened for ("/admin", "/educator", "/parent", "/delegate";
// any other role goes back to "/login"). When the school cannot be read it offers "Riprova" and "Esci".

#include "models/school_tenant.h"
#include "widgets/screen_context.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class QVariantAnimation;

class SchoolTransitionScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int fadeDurationMs = 1200;
    static constexpr int leaveDelayMs = 1800;

    enum class Content { Loading, Error, NoSchool, School };

    SchoolTransitionScreen(QString role, const ScreenContext& context, QWidget* parent = nullptr);
    ~SchoolTransitionScreen() override;

    QString role() const { return m_role; }
    Content content() const;
    bool isLeaveScheduled() const { return m_leaveScheduled; }
    // Where the page goes once the school has loaded.
    QString destination() const;

private:
    QWidget* showSchool(const std::optional<SchoolTenant>& tenant);
    QWidget* buildSchool(const SchoolTenant& tenant);
    QWidget* buildMessage(const QString& text, const QColor& colour, bool withActions);
    void leave();
    void retry();
    void signOut();

    QString m_role;
    ScreenContext m_context;
    AsyncBody* m_body = nullptr;
    QVariantAnimation* m_fade = nullptr;
    bool m_hasSchool = false;
    bool m_leaveScheduled = false;
    bool m_signingOut = false;
};
