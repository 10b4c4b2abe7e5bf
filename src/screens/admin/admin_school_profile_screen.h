#pragma once

// The signed-in administrator's school profile ("/admin_settings/school_profile"): the logo and sixteen
// identity, billing and authorising-act texts under three headings, saved in one update. A new logo
// is uploaded first and the old file removed only once the school names the new one; after a save the
// uploaded logo is the page's current one. The page keeps what was typed; the rest of the application
// sees the new data at the next refresh of the school record.

#include "models/school_profile.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <optional>

class LogoPicker;
class ProgressCircle;
class QStackedWidget;
class QToolButton;
class TextField;

class AdminSchoolProfileScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminSchoolProfileScreen(const ScreenContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    // By the tenant key it is loaded from and written to.
    TextField* field(const QString& key) const { return m_fields.value(key); }
    LogoPicker* logo() const { return m_logo; }
    QToolButton* saveButton() const { return m_save; }

    // What the save icon does.
    QCoro::Task<> save();

Q_SIGNALS:
    void loaded();
    void saved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildForm();
    QCoro::Task<> load();
    SchoolProfile collect() const;
    void setSaving(bool saving);

    ScreenContext m_context;
    QStackedWidget* m_body = nullptr;
    QToolButton* m_save = nullptr;
    ProgressCircle* m_progress = nullptr;
    LogoPicker* m_logo = nullptr;
    QHash<QString, TextField*> m_fields;
    QList<TextField*> m_required;
    QString m_schoolId;
    bool m_loading = true;
    bool m_saving = false;
    bool m_started = false;
};
