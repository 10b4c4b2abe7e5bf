#pragma once

// Where a long read answer goes when it is written as it is produced rather than built whole:
// the head first, once the answer is known to be long, then the body in pieces.

#include "core/api_types.h"

#include <stdexcept>

namespace server {

// An answer that outgrows this is written as it is produced, in pieces of about this size.
inline constexpr qsizetype kStreamFromBytes = 256 * 1024;

class AnswerSink {
public:
    virtual ~AnswerSink() = default;
    // The answer has turned long: called once, before the head is worked out and sent.
    virtual void begin() {}
    // Sends the status and headers; the body follows through write(). Called at most once.
    virtual void start(ApiResponse head) = 0;
    // False when the client has gone: the answer is not worth finishing.
    virtual bool write(QByteArray piece) = 0;
};

// Thrown by a producer whose client has gone, to stop the read where it stands.
class AnswerAbandoned : public std::runtime_error {
public:
    AnswerAbandoned()
        : std::runtime_error("the client left before the answer was complete") {}
};

} // namespace server
