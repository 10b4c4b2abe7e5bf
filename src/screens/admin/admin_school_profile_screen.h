#pragma once

// The signed-in administrator's school profile ("/admin_settings/school_profile"): the logo and sixteen
// identity, billing and authorising-act texts under three headings, saved in one update of the fields
// changed since the page opened (a field another administrator changed meanwhile is not overwritten). A new
// logo is uploaded first and the old file removed only once the school names the new one; after a save the
// uploaded logo is the page's current one. The page keeps what was typed; the rest of the application
// sees the new data at the next refresh of the school record.

#include "models/school_tenant.h"
#include "services/data/changed_columns_write.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

template <typename Record> class FormFields;
class FormSave;
class QPushButton;

class ImagePicker;
class ProgressCircle;
class QStackedWidget;
class QToolButton;
class TextField;

class AdminSchoolProfileScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminSchoolProfileScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~AdminSchoolProfileScreen() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const;
    // By the tenant key it is loaded from and written to.
    TextField* field(const QString& key) const;
    ImagePicker* logo() const { return m_logo; }
    QToolButton* saveButton() const { return m_save; }

    // What the save icon does.
    QCoro::Task<> save();

Q_SIGNALS:
    void loaded();
    void saved();

private:
    QWidget* buildForm();
    QCoro::Task<> load();

    ScreenContext m_context;
    QStackedWidget* m_body = nullptr;
    QToolButton* m_save = nullptr;
    ProgressCircle* m_progress = nullptr;
    ImagePicker* m_logo = nullptr;
    QPushButton* m_changeLogo = nullptr;
    std::unique_ptr<FormFields<SchoolTenant>> m_fields;
    FormSave* m_saving = nullptr;
    QString m_schoolId;
    // The school's columns as the form opened with them: a save sends only what was changed since.
    OpenedColumns m_opened;
    bool m_loading = true;
};
