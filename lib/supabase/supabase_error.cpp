/*
 * Builds an error's fields once; an empty code with a real status takes the status as text, so a
 * 404 without a code reads "404".
 */
#include "supabase/supabase_error.h"

namespace supabase {

Error::Error(Kind kind, int status, QString code, QString message, QString details, QString hint)
    : m_kind(kind)
    , m_status(status)
    , m_code(code.isEmpty() && status > 0 ? QString::number(status) : std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
    , m_what(m_message.toUtf8()) {}

} // namespace supabase
