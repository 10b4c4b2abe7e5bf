#include "widgets/gone_row.h"

#include "services/data/changed_columns_write.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

GoneRow::GoneRow(const QString& gone, const QString& copied, QString typed)
    : m_typed(std::move(typed))
    , m_gone(std::make_shared<bool>(false)) {
    m_text = m_typed.trimmed().isEmpty() ? gone + u"."_s : gone + u" e "_s + copied + u"."_s;
}

QCoro::Task<> GoneRow::guard(QCoro::Task<> update) const {
    // Not a coroutine of its own: the task holds copies, so a form closed meanwhile leaves nothing dangling.
    return updateOrOffer(std::move(update), m_gone, m_text);
}

bool GoneRow::keepTyped() const {
    if (!*m_gone) return false;
    if (!m_typed.trimmed().isEmpty()) QGuiApplication::clipboard()->setText(m_typed);
    return true;
}
