#pragma once

// The fee settings' first tab: the school's fee templates, searched by name, each with its amount, its
// description, an edit and a delete button, under the button that creates one. While they load, and when
// they cannot be read (an error card with its retry), no list is shown.

#include "models/fee_template.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class QPushButton;

class FeeTemplatesTab : public QWidget {
    Q_OBJECT

public:
    explicit FeeTemplatesTab(const ScreenContext& context, QWidget* parent = nullptr);

    // The sheet's search, trimmed.
    void setSearchText(const QString& text);

    QPushButton* createButton() const { return m_create; }
    AsyncBody* body() const { return m_body; }
    // The list once the templates are read; none while they load or after a failed read.
    SearchableList<FeeTemplate>* list() const { return m_list; }

    QCoro::Task<> openTemplate(std::optional<FeeTemplate> edited);
    QCoro::Task<> remove(FeeTemplate feeTemplate);

private:
    QWidget* build(const QList<FeeTemplate>& templates, QWidget* shown);
    QWidget* makeRow(const FeeTemplate& feeTemplate);

    ScreenContext m_context;
    QPushButton* m_create = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<FeeTemplate>> m_list; // kept across reloads
    QString m_search;
};
