#pragma once

// The new row a form's last send held when that send got no answer (the server may have stored it), kept
// while the form is open and shared with the save that runs. The form sends its row under the same id at
// every press, so insertOnce counts one already stored as written, or amends it. A row its author may
// not change once stored, only delete (a diary entry's words, a locker note's text), is taken back first
// when the form now holds other values in those columns, and sent again as it is now: stored once.
//
//   auto sending = insertTakingBack(m_unanswered, note, differs, withdraw, insert);
//   co_await std::move(sending);

#include "services/data/insert_once.h"

#include <QCoroTask>
#include <exception>
#include <memory>
#include <optional>

template <typename Row> using UnansweredRow = std::shared_ptr<std::optional<Row>>;

template <typename Row> UnansweredRow<Row> noUnansweredRow() {
    return std::make_shared<std::optional<Row>>();
}

// `differs(stored, row)`: whether the row, sent as `stored`, may not be brought to `row` by an update.
// `withdraw(stored)` deletes it (none there is no error); `insert(row)` inserts through insertOnce.
template <typename Row, typename Differs, typename Withdraw, typename Insert>
QCoro::Task<> insertTakingBack(UnansweredRow<Row> unanswered, Row row, Differs differs, Withdraw withdraw,
                               Insert insert) {
    if (*unanswered && differs(**unanswered, row)) {
        auto withdrawing = withdraw(**unanswered);
        co_await std::move(withdrawing);
        unanswered->reset();
    }
    std::exception_ptr failure;
    try {
        auto inserting = insert(row);
        co_await std::move(inserting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        unanswered->reset();
        co_return;
    }
    if (isUnanswered(failure)) *unanswered = row;
    std::rethrow_exception(failure);
}
