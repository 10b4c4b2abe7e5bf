#pragma once

// Waiting before a check that something did NOT happen. Where something happens instead (a body loaded,
// a snackbar shown, a sheet closed) a test waits for that with QTRY_*; these two are for the rest.
//
//   QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);    // an empty name: nothing may be written
//   testsupport::settle(*m_server);
//   QCOMPARE(classesNamed(u""_s).size(), 0);

#include "test_server.h"

#include <QDeadlineTimer>
#include <QTest>

namespace testsupport {

// Waits until the server has answered every request the app had in flight: its count of answers has
// stood still for a loopback round trip and the page's next step (a page's chained reads and writes
// follow each other within it), at most a few seconds.
inline void settle(TestServer& server) {
    constexpr int quietMs = 100;
    const QDeadlineTimer giveUp(5000);
    int seen = server.answered();
    QDeadlineTimer quiet(quietMs);
    while (!quiet.hasExpired() && !giveUp.hasExpired()) {
        QTest::qWait(5);
        if (server.answered() != seen) {
            seen = server.answered();
            quiet.setRemainingTime(quietMs);
        }
    }
}

// Lets the event loop run while nothing should happen: no request and no signal marks that a page did
// not react (no tour opened, no second dialog, a sheet kept), so the only proof is time passing. Long
// enough for a reaction the page posts to itself (a zero timer, a queued call, a loopback answer).
inline void letNothingHappen() {
    QTest::qWait(150);
}

} // namespace testsupport
