#pragma once

// One token refresh in flight. Every caller that asks for a refresh while it
// runs waits on the same gate, so a refresh token is never sent twice
// (the server rotates it: a second use would revoke the session).

#include "supabase/session.h"

#include <QObject>
#include <exception>
#include <optional>

namespace supabase {

class RefreshGate : public QObject {
    Q_OBJECT

public:
    bool done = false;
    std::optional<Session> session;
    std::exception_ptr error;

Q_SIGNALS:
    void settled();
};

} // namespace supabase
