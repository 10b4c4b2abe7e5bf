#pragma once

// The billing details the school's invoices are made out to ("Dati Fatturazione"): holder, fiscal code,
// VAT number, address, recipient code and PEC address of the signed-in parent's profile. Holder and
// address are required, and a fiscal code unless a VAT number is given. It works on the first profile it
// finds (waiting while there is none); later reloads leave the form as typed. A save writes the six
// fields trimmed (an emptied one as empty text), reloads the profile and closes the page.

#include "models/app_user.h"
#include "services/data/changed_columns_write.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class FormSave;
template <typename Record> class FormFields;
class PageBar;
class ProgressButton;
class QLabel;
class TextField;

class BillingInfoScreen : public QWidget {
    Q_OBJECT

public:
    // What the fields edit, as typed.
    struct Texts {
        QString billingName;
        QString fiscalCode;
        QString vatNumber;
        QString address;
        QString sdiCode;
        QString pec;
        static Texts from(const AppUser& profile);
    };

    explicit BillingInfoScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~BillingInfoScreen() override;

    // Validates, then writes the six fields to the loaded profile's row.
    QCoro::Task<> save();

    const std::optional<AppUser>& loadedProfile() const { return m_loaded; }
    bool isSaving() const;
    QLabel* titleLabel() const;
    // Once a profile is loaded.
    TextField* field(const QString& key) const;
    ProgressButton* saveButton() const { return m_save; }

private:
    QWidget* buildForm(const AppUser& loaded);

    ScreenContext m_context;
    PageBar* m_bar = nullptr;
    FormSave* m_saving = nullptr;
    std::unique_ptr<FormFields<Texts>> m_fields;
    ProgressButton* m_save = nullptr;
    std::optional<AppUser> m_loaded;
    OpenedColumns m_opened;
};
