// A family reads of people outside it only their names, role and gender; the rest of the row is masked.
// Here every way of using a hidden column (each filter operator, or/and terms, order, the count header,
// HEAD) is tried by a parent and a pick-up delegate on another family's parent and on the administrator,
// in a school of 150 families: each answer must equal the same request worked out on the rows the caller
// reads (masked), so that no answer says anything about a stored value the caller cannot see.

#include "data_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace datatest;

namespace {

using RowCheck = std::function<bool(const QJsonObject&)>;

constexpr int kFamilies = 150;
const QString kSchool = u"S"_s;

QString parentId(int family) {
    return u"p%1"_s.arg(family, 3, 10, QChar(u'0'));
}
QString delegateId(int family) {
    return u"d%1"_s.arg(family, 3, 10, QChar(u'0'));
}

// Values alike in shape across the school, so that prefixes and ranges of one person's value match other
// people's too; every seventh person has no telephone (is.null has rows to find).
QJsonObject personRow(const QString& id, const QString& role, int n) {
    QJsonObject row{{u"id"_s, id},
                    {u"school_id"_s, kSchool},
                    {u"first_name"_s, u"Nome"_s + id},
                    {u"last_name"_s, u"Cognome"_s},
                    {u"email"_s, id + u"@famiglie.it"_s},
                    {u"role"_s, role},
                    {u"is_approved"_s, true},
                    {u"fiscal_code"_s, u"RSSMRA8%1A01H501U"_s.arg(n % 10) + QString::number(n)},
                    {u"address"_s, u"Via Roma %1"_s.arg(n)},
                    {u"document_id"_s, u"CA%1"_s.arg(100000 + n * 37)}};
    row.insert(u"phone_number"_s, n % 7 == 3 ? QJsonValue() : QJsonValue(u"34%1"_s.arg(7000000 + n * 131)));
    return row;
}

// SQL's reading of a comparison: a null never matches, whatever the operator (and so does its negation).
RowCheck onText(const QString& column, std::function<bool(const QString&)> test) {
    return [column, test](const QJsonObject& row) {
        const QJsonValue v = row.value(column);
        return v.isString() && test(v.toString());
    };
}
RowCheck negated(const QString& column, RowCheck inner) {
    return [column, inner](const QJsonObject& row) { return row.value(column).isString() && !inner(row); };
}
bool globMatch(const QString& value, const QString& prefix, Qt::CaseSensitivity cs) {
    return value.startsWith(prefix, cs);
}

const QStringList kHidden{u"fiscal_code"_s, u"phone_number"_s, u"address"_s, u"document_id"_s, u"email"_s};

} // namespace

Q_DECLARE_METATYPE(RowCheck)

class HiddenColumnsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;
    QHash<QString, QJsonObject> m_stored; // every profile as stored
    QHash<QString, QList<QJsonObject>> m_readable;

    // What the caller may read of every profile of the school, worked out here from the stored rows: the
    // staff read them whole, a family its own two people; of everyone else names, role and gender only.
    QList<QJsonObject> readableBy(const QString& caller) {
        auto it = m_readable.find(caller);
        if (it != m_readable.end()) return *it;
        static const QStringList shown{u"id"_s,   u"school_id"_s, u"first_name"_s,  u"last_name"_s,
                                       u"role"_s, u"gender"_s,    u"is_approved"_s, u"created_at"_s};
        const QString family = caller.mid(1);
        QList<QJsonObject> rows;
        for (const QJsonObject& stored : std::as_const(m_stored)) {
            const QString id = stored.value(u"id"_s).toString();
            if (caller == u"edu"_s || ((id.startsWith(u'p') || id.startsWith(u'd')) && id.mid(1) == family)) {
                rows.append(stored);
                continue;
            }
            QJsonObject masked;
            for (auto c = stored.begin(); c != stored.end(); ++c)
                masked.insert(c.key(), shown.contains(c.key()) ? c.value() : QJsonValue());
            masked.insert(u"email"_s, QString());
            masked.insert(u"requires_password_change"_s, false);
            rows.append(masked);
        }
        return m_readable.insert(caller, rows).value();
    }
    static QStringList idsOf(const QList<QJsonObject>& rows) {
        QStringList ids;
        for (const auto& r : rows)
            ids.append(r.value(u"id"_s).toString());
        return ids;
    }

private Q_SLOTS:
    void initTestCase() {
        f = std::make_unique<DataFixture>();
        f->seed(u"school_tenants"_s, {QJsonObject{{u"id"_s, kSchool}, {u"name"_s, u"Girasoli"_s}}});
        QJsonArray people{personRow(u"admin"_s, u"ADMIN"_s, 9001), personRow(u"edu"_s, u"EDUCATOR"_s, 9002)};
        QJsonArray children;
        for (int i = 0; i < kFamilies; ++i) {
            people.append(personRow(parentId(i), u"PARENT"_s, 2 * i));
            people.append(personRow(delegateId(i), u"DELEGATE"_s, 2 * i + 1));
            children.append(QJsonObject{{u"id"_s, u"c%1"_s.arg(i)},
                                        {u"school_id"_s, kSchool},
                                        {u"parent_id"_s, parentId(i)},
                                        {u"guardian_ids"_s, QJsonArray{delegateId(i)}},
                                        {u"first_name"_s, u"Bimbo"_s}});
        }
        f->seed(u"profiles"_s, people);
        f->seed(u"children"_s, children);
        f->seed(u"announcements"_s, {QJsonObject{{u"id"_s, u"avviso"_s},
                                                 {u"school_id"_s, kSchool},
                                                 {u"title"_s, u"Gita"_s},
                                                 {u"content"_s, u"Domani"_s},
                                                 {u"author_id"_s, u"admin"_s},
                                                 {u"date"_s, u"2025-03-01T08:00:00"_s},
                                                 {u"target_audience"_s, u"all"_s}}});
        for (const auto& r : f->rows(u"profiles"_s))
            m_stored.insert(r.toObject().value(u"id"_s).toString(), r.toObject());
    }
    void cleanupTestCase() { f.reset(); }

    // The unfiltered read is the view the requests below are worked out on.
    void wholeReadIsTheMaskedView() {
        for (const QString& caller : {parentId(0), delegateId(0), u"edu"_s}) {
            QHash<QString, QJsonObject> expected;
            for (const auto& row : readableBy(caller))
                expected.insert(row.value(u"id"_s).toString(), row);
            const QJsonArray read = f->get(user(caller), u"profiles"_s, "select=*").rows();
            QCOMPARE(read.size(), expected.size());
            for (const auto& r : read)
                QCOMPARE(r.toObject(), expected.value(r.toObject().value(u"id"_s).toString()));
        }
    }

    void filtersMatchOnlyWhatTheCallerReads_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("query");
        QTest::addColumn<RowCheck>("expected");
        // The educator reads every row whole: the same requests then find the stored values, which shows
        // that each request does find the target when its value is readable.
        for (const QString& caller : {parentId(0), delegateId(0), u"edu"_s}) {
            for (const QString& target : {parentId(1), u"admin"_s}) {
                for (const QString& column : kHidden) {
                    const QString v =
                        personRow(target, {}, target == u"admin"_s ? 9001 : 2).value(column).toString();
                    const QString prefix = v.left(4);
                    const QString name = caller + u' ' + target + u' ' + column + u' ';
                    const auto add = [&](const QString& what, const QString& query,
                                         const RowCheck& expected) {
                        QTest::newRow(qPrintable(name + what)) << caller << query << expected;
                    };
                    const auto eq = onText(column, [v](const QString& s) { return s == v; });
                    add(u"eq"_s, column + u"=eq."_s + v, eq);
                    add(u"neq"_s, column + u"=neq."_s + v,
                        onText(column, [v](const QString& s) { return s != v; }));
                    add(u"gt"_s, column + u"=gt."_s + v,
                        onText(column, [v](const QString& s) { return s > v; }));
                    add(u"gte"_s, column + u"=gte."_s + v,
                        onText(column, [v](const QString& s) { return s >= v; }));
                    add(u"lt"_s, column + u"=lt."_s + v,
                        onText(column, [v](const QString& s) { return s < v; }));
                    add(u"lte"_s, column + u"=lte."_s + v,
                        onText(column, [v](const QString& s) { return s <= v; }));
                    const auto like = onText(column, [prefix](const QString& s) {
                        return globMatch(s, prefix, Qt::CaseSensitive);
                    });
                    add(u"like"_s, column + u"=like."_s + prefix + u'*', like);
                    add(u"ilike"_s, column + u"=ilike."_s + prefix.toLower() + u'*',
                        onText(column, [prefix](const QString& s) {
                            return globMatch(s, prefix, Qt::CaseInsensitive);
                        }));
                    add(u"in"_s, column + u"=in.("_s + v + u",nessuno)"_s, eq);
                    add(u"is null"_s, column + u"=is.null"_s,
                        [column](const QJsonObject& row) { return row.value(column).isNull(); });
                    add(u"not is null"_s, column + u"=not.is.null"_s,
                        [column](const QJsonObject& row) { return !row.value(column).isNull(); });
                    add(u"not eq"_s, column + u"=not.eq."_s + v, negated(column, eq));
                    add(u"not like"_s, column + u"=not.like."_s + prefix + u'*', negated(column, like));
                    // The probe that rebuilds a value digit by digit: one person, a growing prefix.
                    add(u"id and like"_s, u"id=eq."_s + target + u'&' + column + u"=like."_s + prefix + u'*',
                        [like, target](const QJsonObject& row) {
                            return row.value(u"id"_s) == target && like(row);
                        });
                    add(u"or"_s, u"or=("_s + column + u".eq."_s + v + u",id.eq.nessuno)"_s, eq);
                    add(u"and"_s, u"and=(id.eq."_s + target + u',' + column + u".like."_s + prefix + u"*)"_s,
                        [like, target](const QJsonObject& row) {
                            return row.value(u"id"_s) == target && like(row);
                        });
                }
            }
        }
    }
    void filtersMatchOnlyWhatTheCallerReads() {
        QFETCH(QString, caller);
        QFETCH(QString, query);
        QFETCH(RowCheck, expected);
        QStringList wanted;
        for (const auto& row : readableBy(caller))
            if (expected(row)) wanted.append(row.value(u"id"_s).toString());
        wanted.sort();
        const QByteArray encoded = QUrl::toPercentEncoding(query, "=&.,()*");
        const Reply answer = f->get(user(caller), u"profiles"_s, "select=id&order=id&" + encoded);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.ids(), wanted);

        // The count header says as much and no more, with or without rows, on GET and HEAD.
        const server::HeaderList counted{{"prefer", "count=exact"}};
        const QByteArray range = "*/" + QByteArray::number(wanted.size());
        QCOMPARE(f->get(user(caller), u"profiles"_s, "select=id&limit=0&" + encoded, counted)
                     .header("content-range"),
                 range);
        QCOMPARE(f->request(user(caller), "HEAD", u"profiles"_s, "select=id&limit=0&" + encoded, {}, counted)
                     .header("content-range"),
                 range);
    }

    void orderFollowsWhatTheCallerReads_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("descending");
        for (const QString& caller : {parentId(0), delegateId(0)})
            for (const QString& column : kHidden)
                for (const bool descending : {false, true})
                    QTest::newRow(qPrintable(caller + u' ' + column + (descending ? u" desc"_s : u" asc"_s)))
                        << caller << column << descending;
    }
    void orderFollowsWhatTheCallerReads() {
        QFETCH(QString, caller);
        QFETCH(QString, column);
        QFETCH(bool, descending);
        QList<QJsonObject> rows = readableBy(caller);
        // Nulls last ascending, first descending; ties by id.
        std::sort(rows.begin(), rows.end(), [&](const QJsonObject& a, const QJsonObject& b) {
            const QJsonValue x = a.value(column);
            const QJsonValue y = b.value(column);
            if (x.isNull() != y.isNull()) return descending ? x.isNull() : y.isNull();
            if (!x.isNull() && x.toString() != y.toString())
                return descending ? x.toString() > y.toString() : x.toString() < y.toString();
            return a.value(u"id"_s).toString() < b.value(u"id"_s).toString();
        });
        const QByteArray order = column.toLatin1() + (descending ? ".desc" : ".asc") + ",id.asc";
        const Reply answer = f->get(user(caller), u"profiles"_s, "select=id&order=" + order);
        QCOMPARE(answer.ids(), idsOf(rows));
        // A window of the order, as a list page would ask for it.
        const Reply window =
            f->get(user(caller), u"profiles"_s, "select=id&limit=5&offset=40&order=" + order);
        QCOMPARE(window.ids(), idsOf(rows).mid(40, 5));
    }

    // An embedded author comes masked, and an embedded resource's filter or order is refused outright.
    void embeddedPeopleAreMaskedAndNeverFiltered() {
        const QString me = parentId(0);
        const Reply embedded =
            f->get(user(me), u"announcements"_s, "select=id,profiles(first_name,fiscal_code,email)");
        QCOMPARE(embedded.status, 200);
        const QJsonObject author = embedded.rows().first().toObject().value(u"profiles"_s).toObject();
        QCOMPARE(author.value(u"first_name"_s).toString(), u"Nomeadmin"_s);
        QVERIFY(author.value(u"fiscal_code"_s).isNull());
        QCOMPARE(author.value(u"email"_s).toString(), QString());
        const QByteArray fiscal = m_stored.value(u"admin"_s).value(u"fiscal_code"_s).toString().toLatin1();
        for (const QByteArray& query : {"select=id,profiles(id)&profiles.fiscal_code=eq." + fiscal,
                                        "select=id,profiles(id)&order=profiles(fiscal_code).asc"_ba}) {
            const Reply refused = f->get(user(me), u"announcements"_s, query);
            QCOMPARE(refused.status, 400);
        }
    }

    // The rows a family reads whole are its own people's: the masking keeps every legitimate request of
    // the app's pages working (own profile by id, the family's people, everyone's names by school).
    void ownFamilyStaysWholeAndNamesStayReadable() {
        const QString me = parentId(0);
        const Reply family = f->get(user(me), u"profiles"_s,
                                    "select=id,fiscal_code,email&id=in.(" + me.toLatin1() + "," +
                                        delegateId(0).toLatin1() + ")&order=id");
        QCOMPARE(family.rows().size(), 2);
        for (const auto& r : family.rows())
            QCOMPARE(r.toObject().value(u"fiscal_code"_s),
                     m_stored.value(r.toObject().value(u"id"_s).toString()).value(u"fiscal_code"_s));
        const Reply mine = f->get(user(me), u"profiles"_s,
                                  "select=id&fiscal_code=eq." +
                                      m_stored.value(me).value(u"fiscal_code"_s).toString().toLatin1());
        QCOMPARE(mine.ids(), QStringList{me});
        const Reply names = f->get(user(me), u"profiles"_s, "select=id&school_id=eq.S&last_name=eq.Cognome");
        QCOMPARE(names.rows().size(), 2 * kFamilies + 2);
    }
};

PIMBROOK_TEST_CLASS(HiddenColumnsTest)
#include "test_hidden_columns.moc"
