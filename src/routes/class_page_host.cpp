#include "routes/class_page_host.h"

#include "services/people_providers.h"
#include "theme/material_icons.h"
#include "widgets/empty_state.h"
#include "widgets/school_ui_components.h"

#include <QStackedLayout>

using namespace Qt::StringLiterals;

ClassPageHost::ClassPageHost(state::ProviderContainer& container, QString className, PageFactory factory,
                             QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_className(std::move(className))
    , m_factory(std::move(factory)) {
    setObjectName(u"classPageHost"_s);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    showState(Status::Loading, asyncLoadingView(this));
    m_container.listen(supabaseClassesProvider, this,
                       [this](const state::AsyncValue<QList<SchoolClass>>& classes) { apply(classes); });
}

std::optional<SchoolClass> ClassPageHost::findByName(const QList<SchoolClass>& classes, const QString& name) {
    for (const auto& schoolClass : classes)
        if (schoolClass.name == name) return schoolClass;
    return std::nullopt;
}

void ClassPageHost::apply(const state::AsyncValue<QList<SchoolClass>>& classes) {
    const auto* list = classes.valueOrNull();
    if (!list) {
        if (classes.hasError() && m_status != Status::Shown)
            showState(Status::Failed, asyncErrorView(classes.error(), this));
        return; // still loading: keep what is shown
    }

    if (m_page) {
        // Follow the class we were built for, by id, whatever its name has become.
        for (const auto& schoolClass : *list) {
            if (schoolClass.id != m_class->id) continue;
            const bool changed = schoolClass.name != m_class->name || schoolClass.color != m_class->color ||
                                 schoolClass.icon != m_class->icon;
            m_class = schoolClass;
            if (changed)
                if (auto* view = dynamic_cast<SchoolClassView*>(m_page.data()))
                    view->setSchoolClass(schoolClass);
            return;
        }
        m_page->deleteLater();
        m_page = nullptr;
        m_class.reset();
    }

    m_class = findByName(*list, m_className);
    if (!m_class) {
        auto* notFound =
            new EmptyState(IconData::material(MaterialIcons::search_off), u"Classe non trovata"_s,
                           u"Nessuna classe si chiama \"%1\"."_s.arg(m_className), this);
        notFound->setObjectName(u"classNotFound"_s);
        showState(Status::NotFound, notFound);
        return;
    }
    m_page = m_factory(*m_class);
    showState(Status::Shown, m_page);
}

void ClassPageHost::showState(Status status, QWidget* widget) {
    if (m_stateWidget && m_stateWidget != widget) m_stateWidget->deleteLater();
    m_stateWidget = status == Status::Shown ? nullptr : widget;
    m_stack->addWidget(widget);
    m_stack->setCurrentWidget(widget);
    const bool changed = m_status != status;
    m_status = status;
    if (changed) Q_EMIT statusChanged(status);
}
