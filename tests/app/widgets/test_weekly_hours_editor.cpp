// The weekly-hours editor and its switches: what a day's switch does, the time buttons and the picker,
// and the week going in and out unchanged.

#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/modal_overlay.h"
#include "widgets/toggle_switch.h"
#include "widgets/weekly_hours_editor.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Each test function gets a new window and editor from init. The editor is created as a child of
// the window, so resetting the window in cleanup also destroys the editor.
class WeeklyHoursEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through Qt parenting; valid only between init and cleanup.
    WeeklyHoursEditor* m_editor = nullptr;

    // Text of a day's start button when `start` is true, otherwise of its end button. Days run
    // from 1 to 7: day 3 is named Mercoledì, day 6 is the Saturday switch and day 7 is Domenica.
    QString shown(int day, bool start) const { return m_editor->timeButton(day, start)->text(); }
    // Null while no overlay is open, so the tests use its null state to see the picker appear and
    // go away.
    ModalOverlay* picker() const { return AppUI::topmostOverlay(m_window.get()); }

private Q_SLOTS:
    // The window is shown because a widget inside a hidden parent always reports isVisible() as
    // false, and the tests read the time buttons' visibility.
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 900);
        m_editor = new WeeklyHoursEditor(m_window.get());
        m_editor->resize(420, 900);
        m_window->show();
    }
    void cleanup() { m_window.reset(); }

    // Each row gives Saturday's stored value, whether its start button should be visible, and the
    // day after one click on its switch.
    void switchingADay_data() {
        QTest::addColumn<DaySchedule>("stored");
        QTest::addColumn<bool>("hoursShown");
        QTest::addColumn<DaySchedule>("afterClick");
        const DaySchedule standard{true, QTime(8, 0), QTime(16, 0)};
        QTest::newRow("closed day opens at the standard hours") << DaySchedule{} << false << standard;
        // Closing drops both times, leaving the default DaySchedule rather than a closed day that
        // keeps 07:30 and 13:00.
        QTest::newRow("open day closes without times")
            << DaySchedule{true, QTime(7, 30), QTime(13, 0)} << true << DaySchedule{};
        // An open day with no times still counts as open: its switch is on and its time buttons
        // are shown.
        QTest::newRow("open day without times closes")
            << DaySchedule{true, std::nullopt, std::nullopt} << true << DaySchedule{};
    }
    void switchingADay() {
        QFETCH(DaySchedule, stored);
        QFETCH(bool, hoursShown);
        QFETCH(DaySchedule, afterClick);
        // Only Saturday is replaced. The final check relies on Monday in the default schedule
        // being open from 08:00 to 16:00.
        WeeklySchedule week = WeeklySchedule::defaultSchedule();
        week.days[6] = stored;
        m_editor->setValue(week);
        QCOMPARE(m_editor->daySwitch(6)->isChecked(), stored.isOpen);
        QCOMPARE(m_editor->timeButton(6, true)->isVisible(), hoursShown);
        // Created after setValue so that only signals from the click are counted; exactly one is
        // expected.
        QSignalSpy changed(m_editor, &WeeklyHoursEditor::scheduleChanged);
        QTest::mouseClick(m_editor->daySwitch(6), Qt::LeftButton);
        QCOMPARE(m_editor->value().days.value(6), afterClick);
        QCOMPARE(changed.size(), 1);
        // Switching on again always gives the standard hours, whatever the day had before.
        if (!afterClick.isOpen) {
            // Reopening the 07:30–13:00 row gives 08:00 and 16:00 again, not the times it had
            // before it was closed.
            QTest::mouseClick(m_editor->daySwitch(6), Qt::LeftButton);
            QCOMPARE(shown(6, true), u"08:00"_s);
            QCOMPARE(shown(6, false), u"16:00"_s);
        }
        // The other days are untouched.
        QCOMPARE(m_editor->value().days.value(1), (DaySchedule{true, QTime(8, 0), QTime(16, 0)}));
    }

    // Every way a person or an assistive technology moves a switch: the day follows the switch shown.
    void dayFollowsItsSwitch_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("mouse") << u"mouse"_s;
        QTest::newRow("space key") << u"space"_s;
        QTest::newRow("accessible toggle action") << u"toggleAction"_s;
        QTest::newRow("toggled in code") << u"code"_s;
    }
    // A fresh editor starts with Saturday off, so the first flip opens it and the second closes it
    // again.
    void dayFollowsItsSwitch() {
        QFETCH(QString, way);
        ToggleSwitch* saturday = m_editor->daySwitch(6);
        const auto flip = [&] {
            if (way == u"mouse"_s) {
                QTest::mouseClick(saturday, Qt::LeftButton);
            } else if (way == u"space"_s) {
                // The switch gets focus before the space key is sent to it.
                saturday->setFocus();
                QTest::keyClick(saturday, Qt::Key_Space);
            } else if (way == u"code"_s) {
                saturday->toggle();
            } else {
                // Goes through the accessibility layer. It first checks that the switch offers the
                // standard toggle action, then performs it.
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(saturday);
                QVERIFY(node && node->actionInterface());
                const QString action = QAccessibleActionInterface::toggleAction();
                QVERIFY2(node->actionInterface()->actionNames().contains(action), qPrintable(action));
                node->actionInterface()->doAction(action);
            }
        };
        flip();
        // QTRY_VERIFY keeps polling until its timeout, so a switch that changes state after flip()
        // returns still passes.
        QTRY_VERIFY(saturday->isChecked());
        QCOMPARE(m_editor->value().days.value(6), (DaySchedule{true, QTime(8, 0), QTime(16, 0)}));
        QVERIFY(m_editor->timeButton(6, true)->isVisible());
        flip();
        QTRY_VERIFY(!saturday->isChecked());
        QCOMPARE(m_editor->value().days.value(6), DaySchedule{});
        QVERIFY(!m_editor->timeButton(6, true)->isVisible());
    }

    // Wednesday is stored with no start time and a 12:30 end, so one button shows the placeholder
    // and the other shows a time.
    void timeButtonsUseThePicker() {
        WeeklySchedule week = WeeklySchedule::defaultSchedule();
        week.days[3] = DaySchedule{true, std::nullopt, QTime(12, 30)};
        m_editor->setValue(week);
        QCOMPARE(shown(3, true), u"--:--"_s);
        QCOMPARE(shown(3, false), u"12:30"_s);

        // A missing time opens the picker at 08:00; cancelling changes nothing.
        QTest::mouseClick(m_editor->timeButton(3, true), Qt::LeftButton);
        QTRY_VERIFY(picker());
        // The hour spin box shows a zero-padded "08" when there is no time to start from.
        QCOMPARE(picker()->findChild<QSpinBox*>(u"hourSpinBox"_s)->text(), u"08"_s);
        QTest::mouseClick(picker()->findChild<QPushButton*>(u"pickerCancelButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!picker());
        // After a cancel the stored day is unchanged, including its missing start time.
        QCOMPARE(m_editor->value().days.value(3), week.days.value(3));

        // A picked time replaces that end only, keeping the day open and its other time.
        QTest::mouseClick(m_editor->timeButton(3, true), Qt::LeftButton);
        QTRY_VERIFY(picker());
        picker()->findChild<QSpinBox*>(u"hourSpinBox"_s)->setValue(7);
        picker()->findChild<QSpinBox*>(u"minuteSpinBox"_s)->setValue(45);
        QTest::mouseClick(picker()->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(shown(3, true), u"07:45"_s);
        // Only the start changes to 07:45. The day stays open and its 12:30 end is kept.
        QCOMPARE(m_editor->value().days.value(3), (DaySchedule{true, QTime(7, 45), QTime(12, 30)}));
        QVERIFY(m_editor->timeButton(3, true)->accessibleName().contains(u"Mercoledì"_s));
    }

    // Day 2 is absent from the JSON and so must come out closed. Day 4 is open with null times,
    // and that must survive the round trip.
    void weekGoesInAndOutUnchanged() {
        // A stored week as the school row holds it comes back from the editor as it went in.
        const QJsonObject stored{
            {u"1"_s,
             QJsonObject{{u"is_open"_s, true}, {u"start_time"_s, u"07:30"_s}, {u"end_time"_s, u"18:00"_s}}},
            {u"4"_s, QJsonObject{{u"is_open"_s, true},
                                 {u"start_time"_s, QJsonValue::Null},
                                 {u"end_time"_s, QJsonValue::Null}}},
            {u"6"_s,
             QJsonObject{{u"is_open"_s, true}, {u"start_time"_s, u"09:00"_s}, {u"end_time"_s, u"12:00"_s}}}};
        const WeeklySchedule week = WeeklySchedule::fromJson(stored);
        m_editor->setValue(week);
        // The check is made twice, on the struct and on its JSON, so neither form can hide a
        // difference.
        QCOMPARE(m_editor->value(), week);
        QCOMPARE(m_editor->value().toJson(), week.toJson());
        QVERIFY(!m_editor->daySwitch(2)->isChecked());
        QCOMPARE(m_editor->daySwitch(7)->accessibleName(), u"Domenica"_s);
    }
};

PIMBROOK_TEST_CLASS(WeeklyHoursEditorTest)
#include "test_weekly_hours_editor.moc"
