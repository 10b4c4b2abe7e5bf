#pragma once

// The dialog in which the administrator creates a fee template or edits one: a name, an amount, the
// description the fees will carry ("{Mese}" becomes the month), and the issue and due days of the month.
// A name and an amount above zero are required; the save runs once at a time and closes the dialog, a
// refused one is shown and leaves everything as typed.

#include "models/fee_template.h"
#include "services/data/changed_columns_write.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class FormSave;
class IconComboBox;
class ProgressButton;
class QPushButton;
class TextField;
template <typename Record> class FormFields;

class FeeTemplateDialog : public QWidget {
    Q_OBJECT

public:
    FeeTemplateDialog(const ScreenContext& context, std::optional<FeeTemplate> edited,
                      QWidget* parent = nullptr);
    ~FeeTemplateDialog() override;

    // Opens the dialog over the window of `over`; true once a template was saved.
    static QCoro::Task<bool> open(QWidget* over, const ScreenContext& context,
                                  std::optional<FeeTemplate> edited);

    TextField* nameField() const;
    TextField* amountField() const;
    TextField* descriptionField() const;
    IconComboBox* issueDayBox() const;
    IconComboBox* dueDayBox() const;
    ProgressButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    QCoro::Task<> save();

Q_SIGNALS:
    void saved();
    void cancelled();

private:
    ScreenContext m_context;
    std::optional<FeeTemplate> m_edited;
    OpenedColumns m_opened;
    // The id a new template is saved under, made once: a save pressed again after "non risponde" is the
    // same template, stored once.
    QString m_newId;
    std::unique_ptr<FormFields<FeeTemplate>> m_fields;
    ProgressButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    FormSave* m_saving = nullptr;
};
