/*
 * Builds a class page only after the class list has loaded. AsyncBody watches the classes provider
 * and calls pageFor with each result. pageFor then does one of three things: keeps the shown page
 * and refreshes its class, builds a new page through the factory, or returns a not-found state.
 * m_page and m_class carry the page's identity across reloads. status() combines them with the
 * body's own state.
 */
#include "routes/class_page_host.h"

#include "services/providers/people_providers.h"
#include "theme/material_icons.h"
#include "widgets/async_body.h"
#include "widgets/empty_state.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClassPageHost::ClassPageHost(state::ProviderContainer& container, QString className, PageFactory factory,
                             QWidget* parent)
    : QWidget(parent)
    , m_className(std::move(className))
    , m_factory(std::move(factory)) {
    setObjectName(u"classPageHost"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A failed reload leaves a shown page alone: it may hold what the user is typing.
    m_body = new AsyncBody(
        ScreenContext(container), supabaseClassesProvider,
        [this](const QList<SchoolClass>& classes, QWidget* shown) { return pageFor(classes, shown); },
        {.errorPrefix = QString(), .keepContentOnError = true}, this);
    column->addWidget(m_body);
}

std::optional<SchoolClass> ClassPageHost::findByName(const QList<SchoolClass>& classes, const QString& name) {
    for (const auto& schoolClass : classes)
        if (schoolClass.name == name) return schoolClass;
    return std::nullopt;
}

QWidget* ClassPageHost::pageFor(const QList<SchoolClass>& classes, QWidget* shown) {
    // shown == m_page confirms the body still displays the page built here. Otherwise the lookup
    // by name below runs again.
    if (m_page && shown == m_page) {
        // Follow the class we were built for, by id, whatever its name has become.
        for (const auto& schoolClass : classes) {
            // Matched with sameClass, not by name, so a class renamed since the page was built is
            // still followed.
            if (!sameClass(schoolClass, *m_class)) continue;
            const bool changed = schoolClass != *m_class;
            m_class = schoolClass;
            // Only a page implementing SchoolClassView is told of the change; any other page keeps
            // the class it was built with.
            if (changed)
                if (auto* view = dynamic_cast<SchoolClassView*>(m_page.data()))
                    view->setSchoolClass(schoolClass);
            // When the loop finds no match, the class has left the list and control falls through
            // to the lookup by the path's name.
            return m_page;
        }
    }
    // Reached when no page is shown or the followed class is gone. The old page is forgotten and
    // the class looked up again by the path's name.
    m_page = nullptr;
    m_class = findByName(classes, m_className);
    if (!m_class) {
        auto* notFound =
            new EmptyState(IconData::material(MaterialIcons::search_off), u"Classe non trovata"_s,
                           u"Nessuna classe si chiama \"%1\"."_s.arg(m_className));
        notFound->setObjectName(u"classNotFound"_s);
        return notFound;
    }
    // The factory gets the class just found, and the page it returns is tracked in m_page for
    // later reloads.
    m_page = m_factory(*m_class);
    return m_page;
}

ClassPageHost::Status ClassPageHost::status() const {
    switch (m_body->state()) {
    case AsyncBody::State::loading:
        return Status::Loading;
    case AsyncBody::State::error:
        return Status::Failed;
    default:
        // Past loading and error, the host counts as Shown only if the body's view is the page
        // built here. The not-found state counts as NotFound.
        return m_page && m_body->view() == m_page ? Status::Shown : Status::NotFound;
    }
}
