/*
 * Checks reads on a server whose connections live on two I/O threads, with a fresh server and
 * school built before each test and destroyed after it. One test seeds a chain of rows from an
 * educator through a class and a child down to a diary event, reads the diary twice, then deletes
 * the educator's class link with the service key and expects the next read to be empty. Another
 * seeds 400 chat rows of 500 characters each and expects all of them back in order. The last
 * replaces the apikey header with a bad value and expects 401.
 */
#include "test_registry.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::TestServer;

namespace {

const QString kLaneReadsSchool = u"school-lane-reads"_s;

// Collects each row's id in array order, and a row without an id contributes an empty string.
QStringList rowIds(const QJsonArray& rows) {
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row.toObject().value(u"id"_s).toString());
    return ids;
}

} // namespace

// Short reads are answered on the threads that hold the connections, from connections of their
// own to the database: what they return must be what the event loop would have returned, after
// whatever the event loop has just written, and a read too long for them still arrives whole.
class LaneReadsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;

private Q_SLOTS:
    // QtTest calls init before every test function, so no test sees rows that another test seeded.
    void init() {
        server::ServerSettings settings;
        settings.logRequests = false;
        settings.ioThreads = 2;
        m_server = std::make_unique<TestServer>(settings);
        m_server->createSchool(u"Scuola Corsie"_s, kLaneReadsSchool);
    }
    void cleanup() { m_server.reset(); }

    // The educator can see ev1 only through the chain of the educator_classes link to k1, then
    // child c1 in k1, then the event for c1.
    void anAccessChangeHoldsForTheNextRead() {
        const auto educator = m_server->createUser(kLaneReadsSchool, u"EDUCATOR"_s, u"edu@example.it"_s);
        m_server->seed(u"school_classes"_s, {QJsonObject{{u"id"_s, u"k1"_s},
                                                         {u"school_id"_s, kLaneReadsSchool},
                                                         {u"name"_s, u"Girasoli"_s},
                                                         {u"color"_s, -11751600}}});
        m_server->seed(u"educator_classes"_s,
                       {QJsonObject{{u"educator_id"_s, educator.id}, {u"class_id"_s, u"k1"_s}}});
        m_server->seed(u"children"_s, {QJsonObject{{u"id"_s, u"c1"_s},
                                                   {u"school_id"_s, kLaneReadsSchool},
                                                   {u"first_name"_s, u"Ada"_s},
                                                   {u"assigned_class_id"_s, u"k1"_s}}});
        m_server->seed(u"daily_events"_s, {QJsonObject{{u"id"_s, u"ev1"_s},
                                                       {u"school_id"_s, kLaneReadsSchool},
                                                       {u"child_id"_s, u"c1"_s},
                                                       {u"title"_s, u"Pranzo"_s},
                                                       {u"description"_s, u"Tutto"_s},
                                                       {u"author_id"_s, educator.id},
                                                       {u"date"_s, u"2025-03-01T12:00:00"_s},
                                                       {u"type"_s, u"meal"_s}}});
        // Requests carry the educator's sign-in token, so the server filters rows by that
        // educator's access.
        const auto headers = m_server->headersFor(m_server->signIn(educator));
        const auto diary = [&] {
            return rowIds(m_server->send("GET", u"/rest/v1/daily_events?select=id"_s, headers).array());
        };
        QCOMPARE(diary(), QStringList{u"ev1"_s});
        QCOMPARE(diary(), QStringList{u"ev1"_s}); // judged by a context kept from the first read

        // The deletion is sent with the service key, not the educator's headers.
        const auto removed = m_server->send("DELETE", u"/rest/v1/educator_classes?class_id=eq.k1"_s,
                                            m_server->headersFor(m_server->serviceKey()));
        QCOMPARE(removed.status, 204);
        // The very next read must already reflect the removed link and return no rows.
        QCOMPARE(diary(), QStringList());
    }

    void aLongReadStillArrivesWhole() {
        QJsonArray rows;
        // Ids are zero-padded to three digits so that order=id sorts them numerically, for example
        // chat-007 before chat-010, which makes chat-399 the last row; the content alone comes to
        // 400 × 500 = 200000 characters.
        for (int i = 0; i < 400; ++i)
            rows.append(QJsonObject{{u"id"_s, u"chat-%1"_s.arg(i, 3, 10, QChar(u'0'))},
                                    {u"school_id"_s, kLaneReadsSchool},
                                    {u"sender_id"_s, u"someone"_s},
                                    {u"content"_s, QString(500, u'x')},
                                    {u"scope"_s, u"GLOBAL"_s}});
        m_server->seed(u"chat_messages"_s, rows);
        const auto reply = m_server->send("GET", u"/rest/v1/chat_messages?select=*&order=id"_s,
                                          m_server->headersFor(m_server->serviceKey()));
        QCOMPARE(reply.status, 200);
        const QJsonArray read = reply.array();
        QCOMPARE(read.size(), 400);
        QCOMPARE(read.last().toObject().value(u"id"_s).toString(), u"chat-399"_s);
    }

    void aBadKeyIsRefused() {
        auto headers = m_server->headersFor();
        // The structured binding refers to the headers themselves, so only the apikey value
        // changes and every other header is sent unchanged.
        for (auto& [name, value] : headers)
            if (name == "apikey") value = "not-a-key";
        QCOMPARE(m_server->send("GET", u"/rest/v1/chat_messages?select=id"_s, headers).status, 401);
    }
};

PIMBROOK_TEST_CLASS(LaneReadsTest)
#include "test_lane_reads.moc"
