#pragma once

// Hosts a page that works on one class named in its path (/educator/class/:className and its /bulk
// sub-page). It waits for the class list, looks the class up by its exact name and only then builds
// the page; when no class bears that name it says so ("Classe non trovata") instead of picking another
// class, so nothing meant for one class can be written for another.
//
// Once built, the page follows its class by id through later reloads of the list: a page that
// implements SchoolClassView gets the fresh record; if the class disappears the page is removed and the
// not-found state shown.

#include "models/school_class.h"
#include "state/provider_container.h"
#include "widgets/school_class_view.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AsyncBody;

class ClassPageHost : public QWidget {
    Q_OBJECT

public:
    enum class Status { Loading, Failed, NotFound, Shown };
    using PageFactory = std::function<QWidget*(const SchoolClass& schoolClass)>;

    ClassPageHost(state::ProviderContainer& container, QString className, PageFactory factory,
                  QWidget* parent = nullptr);

    Status status() const;
    QString className() const { return m_className; }
    // The hosted page once the class is found, else nullptr.
    QWidget* page() const { return status() == Status::Shown ? m_page.data() : nullptr; }
    std::optional<SchoolClass> schoolClass() const { return m_class; }

    // The class a path names: the first whose name equals `name` exactly, or none.
    static std::optional<SchoolClass> findByName(const QList<SchoolClass>& classes, const QString& name);

private:
    QWidget* pageFor(const QList<SchoolClass>& classes, QWidget* shown);

    QString m_className;
    PageFactory m_factory;
    AsyncBody* m_body = nullptr;
    QPointer<QWidget> m_page;
    std::optional<SchoolClass> m_class;
};
