#pragma once

// Second step of the family registration: the details the school's receipts are made out with.

#include <QWidget>

class TextField;

class BillingStep : public QWidget {
    Q_OBJECT

public:
    explicit BillingStep(QWidget* parent = nullptr);

    TextField* holder() const { return m_holder; }
    TextField* fiscalCode() const { return m_fiscalCode; }
    TextField* street() const { return m_street; }
    TextField* postCode() const { return m_postCode; }
    TextField* city() const { return m_city; }
    TextField* country() const { return m_country; }
    TextField* vatNumber() const { return m_vatNumber; }
    TextField* sdiCode() const { return m_sdiCode; }
    TextField* pec() const { return m_pec; }

    // Every field's rule, and a street and city that are not empty.
    bool validate();
    // "S, P C (N)" of the address fields.
    QString fullAddress() const;

private:
    TextField* m_holder;
    TextField* m_fiscalCode;
    TextField* m_street;
    TextField* m_postCode;
    TextField* m_city;
    TextField* m_country;
    TextField* m_vatNumber;
    TextField* m_sdiCode;
    TextField* m_pec;
};
