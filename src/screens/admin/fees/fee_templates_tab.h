#pragma once

// The fee settings' first tab: the school's fee templates, searched by name, each with its amount, its
// description, an edit and a delete button, under the button that creates one.

#include "models/fee_template.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class QPushButton;

class FeeTemplatesTab : public QWidget {
    Q_OBJECT

public:
    explicit FeeTemplatesTab(const ScreenContext& context, QWidget* parent = nullptr);

    // The sheet's search, trimmed.
    void setSearchText(const QString& text);

    QPushButton* createButton() const { return m_create; }
    SearchableList<FeeTemplate>* list() const { return m_list; }

    QCoro::Task<> openTemplate(std::optional<FeeTemplate> edited);
    QCoro::Task<> remove(FeeTemplate feeTemplate);

private:
    QWidget* makeRow(const FeeTemplate& feeTemplate);

    ScreenContext m_context;
    QPushButton* m_create = nullptr;
    SearchableList<FeeTemplate>* m_list = nullptr;
};
